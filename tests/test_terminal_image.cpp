// Graphics modes as terminal images: the sixel and kitty encoders read back
// by decoders of their own (libsixel's sixel2png, coreutils' base64 and
// libpng), the reading of the terminal's answers, the place of the picture,
// and whole programs in a pseudo-terminal that answers as a terminal with
// images would.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pc/base/png.h"
#include "pc/host/terminal_image.h"
#include "pc/host/terminal_screen.h"
#include "pc/machine/video.h"
#include "tests/drawings.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::Picture;
using testing_support::ReadPng;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// The shell's exit status tells whether the program is on the PATH; tests that need a missing
// decoder are skipped, not failed.
bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A picture of the 16 colours: stripes, single pixels and long runs.
std::vector<uint8_t> Fixture(int width, int height) {
  std::vector<uint8_t> colours(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The rules are applied in turn and the last that fits wins: the diagonal crosses the black
      // rows, and the long run covers both. At 1 x 1 the only pixel lies on the diagonal and is
      // colour 15.
      uint8_t c = static_cast<uint8_t>((x / 7 + y / 3) % 16);
      if (y % 5 == 0) c = 0;                  // a black row now and then
      if (x == y % width) c = 15;             // a diagonal line one pixel thin
      if (x > width / 2 && y == height / 2) c = 4;  // a long run
      colours[static_cast<std::size_t>(y) * width + x] = c;
    }
  return colours;
}

// The colours as RGB through the palette.
std::vector<uint8_t> Rgb(const std::vector<uint8_t>& colours) {
  std::vector<uint8_t> rgb;
  for (uint8_t c : colours) rgb.insert(rgb.end(), pc::kPalette[c], pc::kPalette[c] + 3);
  return rgb;
}

// Sixel gives colours in percent: each channel within one percent step.
void ExpectSamePicture(const Picture& p, const std::vector<uint8_t>& colours, int width, int height,
                       int tolerance, const std::string& what) {
  // The sizes are checked first and fatally, because the loop below indexes the picture by the
  // length of the wanted data.
  ASSERT_EQ(p.width, width) << what;
  ASSERT_EQ(p.height, height) << what;
  const std::vector<uint8_t> want = Rgb(colours);
  int wrong = 0;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (std::abs(int{p.rgb[i]} - int{want[i]}) > tolerance && wrong++ < 5)
      ADD_FAILURE() << what << ": pixel " << i / 3 % width << "," << i / 3 / width << " channel " << i % 3
                    << " is " << int{p.rgb[i]} << ", not " << int{want[i]};
  EXPECT_EQ(wrong, 0) << what;
}

TEST(SixelImage, LibsixelReadsBackEveryPixel) {
  if (!HaveProgram("sixel2png")) GTEST_SKIP() << "sixel2png (Debian's libsixel-bin) is not installed";
  ScratchDir dir;
  // Sixel data comes in bands six pixels high. The sizes take in exactly one band (6 rows), last
  // bands that are partly filled (23 = 3 * 6 + 5, 481 = 80 * 6 + 1) and a single pixel.
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {37, 23}, {640, 6}, {5, 481}, {640, 480}};
  for (const auto& s : sizes) {
    const std::string what = std::to_string(s.width) + "x" + std::to_string(s.height);
    const std::vector<uint8_t> colours = Fixture(s.width, s.height);
    WriteFile(dir / "in.six", pc::EncodeSixel(colours, s.width, s.height));
    const std::string command = "sixel2png -i " + (dir / "in.six") + " -o " + (dir / "out.png");
    ASSERT_EQ(std::system(command.c_str()), 0) << what;
    Picture p;
    ASSERT_TRUE(ReadPng(dir / "out.png", &p)) << what;
    ExpectSamePicture(p, colours, s.width, s.height, 3, what);
  }
}

TEST(SixelImage, RepeatsAreCountedAndNothingIsPaintedPastTheLastPixel) {
  std::vector<uint8_t> colours(100 * 6, 0);
  for (int x = 0; x < 10; ++x) colours[x] = 1;  // colour 1 in the top row of the first ten
  const std::string six = pc::EncodeSixel(colours, 100, 6);
  // A sixel character is 63 plus one bit for each row, the top row lowest. In the first ten
  // columns colour 0 has the lower five rows, 63 + 62 = '}', and in the other ninety all six, 63 +
  // 63 = '~'. After $ goes back to the left edge, colour 1 has the top row, 63 + 1 = '@', and
  // stops after ten columns without a run of blanks.
  EXPECT_NE(six.find("#0!10}!90~$#1!10@\x1B"), std::string::npos) << six;
  EXPECT_EQ(six.find('-'), std::string::npos) << "one band, no next line";
  EXPECT_EQ(six.substr(six.size() - 2), "\x1B\\");
}

TEST(KittyImage, Base64) {
  const struct {
    std::string in;
    const char* out;
  } cases[] = {{"", ""},          {"f", "Zg=="},          {"fo", "Zm8="},
               {"foo", "Zm9v"},   {"foob", "Zm9vYg=="},   {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"}};
  for (const auto& c : cases) EXPECT_EQ(pc::Base64(c.in), c.out) << c.in;
}

// The pieces of a kitty image, in order, each "keys;data".
std::vector<std::string> KittyPieces(const std::string& out) {
  // Cuts out what stands between ESC _ G and ESC \, three bytes after the start of the one up to
  // the start of the other. A piece without its end stops the search and is left out, so output
  // that was broken off gives fewer pieces.
  std::vector<std::string> pieces;
  for (std::size_t at = 0; (at = out.find("\x1B_G", at)) != std::string::npos;) {
    const std::size_t end = out.find("\x1B\\", at);
    if (end == std::string::npos) break;
    pieces.push_back(out.substr(at + 3, end - at - 3));
    at = end + 2;
  }
  return pieces;
}

// The PNG carried by the pieces, decoded by coreutils' base64 and libpng.
bool KittyPicture(const std::vector<std::string>& pieces, ScratchDir& dir, Picture* p) {
  std::string data;
  // The data begins after the first semicolon. A piece without one would be added whole, as npos +
  // 1 is 0, so only pieces of an image belong here, not commands without data.
  for (const std::string& piece : pieces) data += piece.substr(piece.find(';') + 1);
  WriteFile(dir / "png.b64", data);
  const std::string command = "base64 -d " + (dir / "png.b64") + " > " + (dir / "kitty.png");
  // The picture is read only if base64 accepted the joined data, so a bad split between pieces
  // shows up as false.
  return std::system(command.c_str()) == 0 && ReadPng(dir / "kitty.png", p);
}

TEST(KittyImage, PiecesCarryThePngWhole) {
  ScratchDir dir;
  const int width = 641, height = 480;  // an odd width: the last byte of a row holds one pixel
  const std::vector<uint8_t> colours = Fixture(width, height);
  std::string png;
  ASSERT_TRUE(pc::EncodePalettePng(width, height, colours, pc::kPalette, &png));
  const std::vector<std::string> pieces = KittyPieces(pc::EncodeKitty(png, 7, false));
  ASSERT_GT(pieces.size(), 1u) << "more than one piece of 4096";
  EXPECT_EQ(pieces[0].substr(0, pieces[0].find(';')), "a=T,f=100,i=7,p=1,q=2,C=1,m=1");
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    // Later pieces carry nothing but the mark whether more follow, 1 until the last and 0 there; a
    // terminal that never saw the 0 would go on waiting. The mark with its semicolon is the four
    // characters taken off below.
    EXPECT_EQ(pieces[i].substr(0, 4), i + 1 < pieces.size() ? "m=1;" : "m=0;") << i;
    EXPECT_LE(pieces[i].size() - 4, 4096u);
  }
  Picture p;
  ASSERT_TRUE(KittyPicture(pieces, dir, &p));
  ExpectSamePicture(p, colours, width, height, 0, "kitty");
}

TEST(ImageAnswers, TheAnswersDecideAndTheKeysPassThrough) {
  // The cell report gives the height before the width: 6;13;6t is a cell 6 wide and 13 high. A 4
  // in the attributes means sixel after 62, 63 or 64 but not after 1, and kitty's OK outranks it.
  // The attributes set done, and from then on even bytes that look like answers are keys, as the
  // case with keys typed meanwhile shows.
  const struct {
    const char* what;
    std::string bytes;
    pc::ImageProtocol protocol;
    int cell_width, cell_height;
    std::string keys;
    bool done;
  } cases[] = {
      {"xterm -ti vt340", "\x1B[6;13;6t\x1B[?63;1;2;4;6;9;15;22c", pc::ImageProtocol::kSixel, 6, 13, "", true},
      {"kitty", "\x1B_Gi=31;OK\x1B\\\x1B[6;20;10t\x1B[?62;c", pc::ImageProtocol::kKitty, 10, 20, "", true},
      {"kitty says no", "\x1B_Gi=31;ENOTSUPPORTED:no\x1B\\\x1B[?62;4c", pc::ImageProtocol::kSixel, 0, 0, "", true},
      {"tmux", "\x1B[?1;2c", pc::ImageProtocol::kBlocks, 0, 0, "", true},
      {"a VT100 whose 4 is no sixel", "\x1B[?1;4c", pc::ImageProtocol::kBlocks, 0, 0, "", true},
      {"keys typed meanwhile", "a\x1B[A\x1B[6;16;8tb\x1B[?64;4c\x1B[?62;c\x1B_Gi=31;OK\x1B\\",
       pc::ImageProtocol::kSixel, 8, 16, "a\x1B[Ab\x1B[?62;c\x1B_Gi=31;OK\x1B\\", true},
      {"Alt+_ and Alt+x are keys", "\x1B_x\x1Bx", pc::ImageProtocol::kBlocks, 0, 0, "\x1B_x\x1Bx", false},
      {"an APC that breaks off", "\x1B_Gi=31;OK\r", pc::ImageProtocol::kBlocks, 0, 0, "\x1B_Gi=31;OK\r", false},
      {"a cell too large to be true", "\x1B[6;99999;99999t\x1B[?62;4c", pc::ImageProtocol::kSixel, 0, 0, "", true},
      {"other window reports", "\x1B[4;480;640t", pc::ImageProtocol::kBlocks, 0, 0, "\x1B[4;480;640t", false},
  };
  for (const auto& c : cases) {
    // A terminal's answer may arrive split anywhere, so every case is also fed one byte at a time
    // and must end the same. Each view covers a loop variable that is gone after the call, so an
    // unfinished sequence has to be held in answers itself.
    for (bool bytewise : {false, true}) {
      pc::ImageAnswers answers;
      std::string keys;
      if (bytewise) {
        for (char ch : c.bytes) pc::ReadImageAnswers(answers, std::string_view(&ch, 1), keys);
      } else {
        pc::ReadImageAnswers(answers, c.bytes, keys);
      }
      const std::string what = std::string(c.what) + (bytewise ? ", byte by byte" : "");
      EXPECT_EQ(pc::ProtocolOf(answers), c.protocol) << what;
      EXPECT_EQ(answers.cell_width, c.cell_width) << what;
      EXPECT_EQ(answers.cell_height, c.cell_height) << what;
      EXPECT_EQ(keys, c.keys) << what;
      EXPECT_EQ(answers.done, c.done) << what;
    }
  }
}

TEST(ImageAnswers, ABegunSequenceWaitsUntilTheInputEnds) {
  pc::ImageAnswers answers;
  std::string keys;
  // The x is passed on at once, but Esc may be the start of an answer and is held in partial. Only
  // the last argument, true, says that nothing more will come and lets it out as a key.
  pc::ReadImageAnswers(answers, "x\x1B", keys);
  EXPECT_EQ(keys, "x");
  pc::ReadImageAnswers(answers, "", keys, true);
  EXPECT_EQ(keys, "x\x1B") << "a lone Esc is a key once nothing more comes";
  EXPECT_TRUE(answers.partial.empty());
}

TEST(ImageAnswers, TheQueryAsksForKittyTheCellAndTheAttributesLast) {
  const std::string q = pc::ImageQuery();
  EXPECT_EQ(q.find("\x1B_Gi=31,"), 0u) << q;
  EXPECT_NE(q.find("\x1B[16t"), std::string::npos);
  EXPECT_EQ(q.substr(q.size() - 3), "\x1B[c") << "the answer every terminal gives comes last";
}

TEST(ImagePlace, AsTheWindowPlacesItCentredToTheCell) {
  // The picture is centred in pixels and the corner then rounded down to a cell. With 80 x 24
  // cells of 10 x 20 there are 800 - 640 = 160 pixels to spare across, half of that is 80, which
  // is column 8. With 100 x 39 of 6 x 13 the height leaves 507 - 450 = 57, half is 28, and 28 / 13
  // gives row 2. A screen or cell with no extent gives an empty place.
  const struct {
    int picture_width, picture_height, columns, rows, cell_width, cell_height;
    pc::ImagePlace place;
  } cases[] = {
      {640, 480, 80, 30, 8, 16, {0, 0, 640, 480}},
      {640, 480, 80, 24, 10, 20, {8, 0, 640, 480}},
      {640, 480, 100, 39, 6, 13, {0, 2, 600, 450}},  // shrunk into the largest 4:3 area
      {640, 480, 200, 60, 9, 18, {28, 3, 1280, 960}},  // twice
      {640, 350, 200, 60, 9, 18, {28, 0, 1280, 1050}},  // twice across, three times down
      {640, 480, 1, 1, 7, 15, {0, 0, 7, 5}},
      {640, 480, 65535, 65535, 512, 512, {32763, 32764, 3840, 2880}},  // within 4096 x 3072
      {640, 480, 0, 24, 8, 16, {0, 0, 0, 0}},
      {640, 480, 80, 24, 0, 16, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const pc::ImagePlace p =
        pc::PlaceImage(c.picture_width, c.picture_height, c.columns, c.rows, c.cell_width, c.cell_height);
    const std::string what = std::to_string(c.picture_height) + " in " + std::to_string(c.columns) + "x" +
                             std::to_string(c.rows) + " of " + std::to_string(c.cell_width) + "x" +
                             std::to_string(c.cell_height);
    EXPECT_EQ(p.column, c.place.column) << what;
    EXPECT_EQ(p.row, c.place.row) << what;
    EXPECT_EQ(p.width, c.place.width) << what;
    EXPECT_EQ(p.height, c.place.height) << what;
  }
}

// The part above a caption, placed as the whole picture would be, keeps its
// proportions: 640 x 448 of 480 is shown 640 : 448 at whole factors, and
// 600 : 420 in the largest 4:3 area.
TEST(ImagePlace, ThePartAboveACaptionKeepsItsShape) {
  // The scale is that of the whole picture, and the part kept is then centred by itself. In the
  // second case 480 rows would become 450, so 448 become 420; of 507 pixels 87 are left, half is
  // 43, and 43 / 13 gives row 3. Keeping nothing, or more rows than the picture has, gives an
  // empty place.
  const struct {
    int kept, columns, rows, cell_width, cell_height;
    pc::ImagePlace place;
  } cases[] = {
      {448, 80, 30, 8, 16, {0, 1, 640, 448}},
      {448, 100, 39, 6, 13, {0, 3, 600, 420}},
      {480, 80, 30, 8, 16, {0, 0, 640, 480}},  // all of it
      {0, 80, 30, 8, 16, {0, 0, 0, 0}},
      {481, 80, 30, 8, 16, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const pc::ImagePlace p = pc::PlaceImageTop(640, 480, c.kept, c.columns, c.rows, c.cell_width, c.cell_height);
    const std::string what = std::to_string(c.kept) + " in " + std::to_string(c.columns) + "x" + std::to_string(c.rows);
    EXPECT_EQ(p.column, c.place.column) << what;
    EXPECT_EQ(p.row, c.place.row) << what;
    EXPECT_EQ(p.width, c.place.width) << what;
    EXPECT_EQ(p.height, c.place.height) << what;
  }
}

TEST(ImageChoice, TheSetting) {
  // A missing setting and an empty one both mean asking the terminal, and case does not matter.
  // Other words are refused, even a valid name with a space after it.
  const struct {
    const char* setting;
    bool valid;
    pc::ImageChoice choice;
  } cases[] = {{nullptr, true, pc::ImageChoice::kAsk},     {"", true, pc::ImageChoice::kAsk},
               {"auto", true, pc::ImageChoice::kAsk},      {"blocks", true, pc::ImageChoice::kBlocks},
               {"sixel", true, pc::ImageChoice::kSixel},   {"kitty", true, pc::ImageChoice::kKitty},
               {"Sixel", true, pc::ImageChoice::kSixel},   {"KITTY", true, pc::ImageChoice::kKitty},
               {"images", false, pc::ImageChoice::kAsk},   {"sixel ", false, pc::ImageChoice::kAsk}};
  for (const auto& c : cases) {
    pc::ImageChoice choice = pc::ImageChoice::kAsk;
    EXPECT_EQ(pc::ParseImageChoice(c.setting, &choice), c.valid) << (c.setting ? c.setting : "(none)");
    // For a refused setting only the return value is checked; what the choice then holds is left
    // open.
    if (c.valid) {
      EXPECT_EQ(choice, c.choice) << c.setting;
    }
  }
}

// ---- A program in a pseudo-terminal that answers as a terminal does ----

struct TerminalRun {
  std::string out;  // everything the program sent
  // Stays -1 if no terminal could be opened or the program was ended by a signal instead of
  // exiting.
  int status = -1;
};

// A program on a terminal of 80 x 32 cells of 8 x 16 pixels. `answer` is
// sent once the query has come (nothing: the terminal keeps silent); `keys`
// once `ready` holds for what came; `env` holds settings "NAME=value".
TerminalRun OnTerminal(std::vector<std::string> args, const std::string& dir, const std::string& answer,
                       const std::string& setting, const std::vector<std::string>& env = {},
                       const std::string& keys = "",
                       const std::function<bool(const std::string&)>& ready = nullptr) {
  TerminalRun run;
  // The pixel size has to agree with the cells: 640 / 80 = 8 and 512 / 32 = 16.
  winsize size = {};
  size.ws_col = 80;
  size.ws_row = 32;
  size.ws_xpixel = 640;
  size.ws_ypixel = 512;
  int master = -1;
  // The child gets the new terminal as its standard input, output and error, so its error messages
  // arrive in run.out as well.
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return run;
  if (child == 0) {
    // The child leaves by _exit, so it runs none of the test program's exit handlers and does not
    // flush its copied buffers. Status 126 means the directory could not be entered, and 127
    // further down that the program could not be started.
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("VD_SCREEN", "terminal", 1);
    setenv("VD_SNAPSHOT", "shot.png", 1);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("VD_SOUND");
    if (setting.empty()) unsetenv("VD_TERMINAL_IMAGES");
    else setenv("VD_TERMINAL_IMAGES", setting.c_str(), 1);
    // Applied after the settings above, so a test can replace them, for example TERM or VD_SCREEN;
    // XDG_CONFIG_HOME is set afterwards and cannot be replaced this way. putenv keeps the pointer
    // itself, which is good here because env lives until execv.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::vector<char*> argv;
    // The pointers lead into args, which this function holds by value, and execv needs the null
    // after them. It does not search the PATH, so args[0] must be a path to the program.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  bool answered = false, typed = false;
  char buffer[65536];
  for (;;) {
    pollfd p = {master, POLLIN, 0};
    // Ten seconds without any output end the loop, so a program that hangs cannot hold the test
    // for ever.
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The usual way out: on Linux, reading the master fails once the program has ended and its
    // side of the terminal is closed.
    if (n <= 0) break;
    run.out.append(buffer, static_cast<std::size_t>(n));
    // The search covers all output so far, not just this read, so a query cut in two by the buffer
    // is still found. The flag keeps the answer from being sent again each time more output comes.
    if (!answered && run.out.find("\x1B[c") != std::string::npos) {
      answered = true;
      if (!answer.empty() && write(master, answer.data(), answer.size()) < 0) break;
    }
    if (!typed && ready && ready(run.out)) {
      typed = true;
      if (write(master, keys.data(), keys.size()) < 0) break;
    }
  }
  // Closed before the wait: a program still running then loses its terminal and gets a hangup,
  // instead of blocking on output that nobody reads while waitpid waits for it.
  close(master);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// vdpen, by default drawing its picture and ending (/D /P): the picture
// printed at the end fills 80 x 30 cells at 640 x 480, pixel for pixel.
TerminalRun VdpenOnTerminal(const std::string& dir, const std::string& answer, const std::string& setting = "",
                            std::vector<std::string> args = {"house", "/D", "/P"},
                            const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), testing_support::BuiltProgram("converter/vdpen"));
  return OnTerminal(args, dir, answer, setting, env);
}

// What was printed after the alternate screen was left.
std::string AfterTheAlternateScreen(const std::string& out) {
  // The search runs from the end, for the last time the screen was left. The result begins with
  // that sequence, or is empty if it never came, so later searches in it simply find nothing.
  const std::size_t left = out.rfind("\x1B[?1049l");
  return left == std::string::npos ? std::string() : out.substr(left);
}

class ProgramOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override { vdwrite::WriteFile(test_drawings::FourCommands(), dir / "house.vd"); }
  // The snapshot, the screen as the program left it, as palette indices.
  std::vector<uint8_t> Screen() {
    Picture shot;
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
    // nothing.
    EXPECT_TRUE(ReadPng(dir / "shot.png", &shot));
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    std::vector<uint8_t> colours;
    for (int i = 0; i < shot.width * shot.height; ++i)
      for (uint8_t c = 0; c < 16; ++c)
        if (shot.At(i % shot.width, i / shot.width) ==
            (uint32_t{pc::kPalette[c][0]} << 16 | uint32_t{pc::kPalette[c][1]} << 8 | pc::kPalette[c][2])) {
          // A pixel whose colour is not in the palette adds no entry, so the list comes out short
          // and the count after the loop reports it.
          colours.push_back(c);
          break;
        }
    EXPECT_EQ(colours.size(), 640u * 480u);
    return colours;
  }
  ScratchDir dir;
};

TEST_F(ProgramOnTerminal, ASixelTerminalGetsThePicturePixelForPixel) {
  if (!HaveProgram("sixel2png")) GTEST_SKIP() << "sixel2png (Debian's libsixel-bin) is not installed";
  const TerminalRun run = VdpenOnTerminal(dir.path(), "\x1B[?63;1;2;4;6;9;15;22c");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\x1BP9;1;0q"), std::string::npos) << "the picture on the alternate screen";
  const std::string after = AfterTheAlternateScreen(run.out);
  const std::size_t start = after.find("\x1BP");
  const std::size_t end = after.find("\x1B\\", start);
  // One check covers both ends: if the start was not found, the search for the end begins at npos
  // and fails too.
  ASSERT_NE(end, std::string::npos) << "the picture left on the normal screen";
  WriteFile(dir / "left.six", after.substr(start, end + 2 - start));
  const std::string command = "sixel2png -i " + (dir / "left.six") + " -o " + (dir / "left.png");
  ASSERT_EQ(std::system(command.c_str()), 0);
  Picture p;
  ASSERT_TRUE(ReadPng(dir / "left.png", &p));
  // The wanted pixels come from the snapshot of the same run, so the test compares what the
  // terminal got with what the program had on its screen, whatever the drawing looks like. One
  // percent of 255 is 2.55, hence the tolerance of 3.
  ExpectSamePicture(p, Screen(), 640, 480, 3, "sixel");
}

TEST_F(ProgramOnTerminal, AKittyTerminalGetsThePicturePixelForPixel) {
  const TerminalRun run = VdpenOnTerminal(dir.path(), "\x1B_Gi=31;OK\x1B\\\x1B[?62;c");
  ASSERT_EQ(run.status, 0) << run.out;
  // The last removal is looked up, as a picture may be taken away and sent again while the program
  // draws. It has to stand before the alternate screen is left.
  const std::size_t removed = run.out.rfind("\x1B_Ga=d,d=I,i=1,");
  ASSERT_NE(removed, std::string::npos);
  EXPECT_LT(removed, run.out.rfind("\x1B[?1049l")) << "the alternate screen's image removed as it is left";
  const std::vector<std::string> image = KittyPieces(AfterTheAlternateScreen(run.out));
  ASSERT_FALSE(image.empty()) << "the picture left on the normal screen";
  EXPECT_EQ(image[0].find("a=T,f=100,i=1,p=1,q=2,m="), 0u) << image[0].substr(0, 40);
  Picture p;
  ASSERT_TRUE(KittyPicture(image, dir, &p));
  // The tolerance is 0 because PNG carries the palette's colours exactly, unlike sixel's
  // percentages.
  ExpectSamePicture(p, Screen(), 640, 480, 0, "kitty");
}

TEST_F(ProgramOnTerminal, OtherTerminalsGetBlocks) {
  // The field asked tells whether the query must appear in the output. The silent terminal gets
  // its query but sends nothing back, so the program has to go on by itself. In the last case the
  // answer would offer sixel, but with blocks set the question is not put and the answer is never
  // sent.
  const struct {
    const char* what;
    std::string answer, setting;
    bool asked;
  } cases[] = {
      {"no images", "\x1B[?62;1;6c", "", true},
      {"silent", "", "", true},
      {"blocks asked for", "\x1B[?63;4c", "blocks", false},
  };
  for (const auto& c : cases) {
    const TerminalRun run = VdpenOnTerminal(dir.path(), c.answer, c.setting);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out.find("\x1B[c") != std::string::npos, c.asked) << c.what;
    EXPECT_EQ(run.out.find("\x1BP"), std::string::npos) << c.what;
    EXPECT_EQ(run.out.find("\x1B_Ga=T"), std::string::npos) << c.what;
    EXPECT_NE(AfterTheAlternateScreen(run.out).find("\u2580"), std::string::npos) << c.what << ": half blocks";
  }
}

TEST_F(ProgramOnTerminal, ASettingForcesSixelOnASilentTerminal) {
  const TerminalRun run = VdpenOnTerminal(dir.path(), "", "sixel");
  EXPECT_EQ(run.status, 0);
  // The numbers after the quote are sixel's pixel shape, 1 to 1, and the picture's size, so this
  // also shows that the picture is not scaled although no cell size was reported.
  EXPECT_NE(AfterTheAlternateScreen(run.out).find("\x1BP9;1;0q\"1;1;640;480"), std::string::npos);
}

// The Linux console is not asked about images (it would echo the query):
// pictures come in half blocks; under TERM=dumb the terminal is refused,
// saying why, and with no display either a program that needs a screen ends
// with status 1.
TEST_F(ProgramOnTerminal, TheLinuxConsoleGetsBlocksUnaskedAndADumbTerminalIsRefused) {
  // TERM=linux replaces the default set by OnTerminal. The answer given here offers sixel but is
  // only sent after a query, so half blocks show that none was made.
  const TerminalRun linux_console = VdpenOnTerminal(dir.path(), "\x1B[?63;4c", "", {"house", "/D", "/P"}, {"TERM=linux"});
  EXPECT_EQ(linux_console.status, 0);
  EXPECT_EQ(linux_console.out.find("\x1B[c"), std::string::npos) << "no query";
  EXPECT_EQ(linux_console.out.find("\x1B_G"), std::string::npos);
  EXPECT_NE(AfterTheAlternateScreen(linux_console.out).find("\u2580"), std::string::npos) << "half blocks";

  const TerminalRun dumb =
      VdpenOnTerminal(dir.path(), "", "", {"house"}, {"TERM=dumb", "VD_SCREEN=", "DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_EQ(dumb.status, 1);
  // The sequence that enters the alternate screen must be missing: the refusal has to come before
  // anything is changed on the terminal.
  EXPECT_EQ(dumb.out.find("\x1B[?1049h"), std::string::npos) << "the terminal left alone";
  EXPECT_NE(dumb.out.find("vdpen: no screen to show: TERM=dumb cannot show the screen, and no display is set "
                          "(DISPLAY, WAYLAND_DISPLAY); VD_SCREEN=none runs without one"),
            std::string::npos)
      << dumb.out;
}

// With NO_COLOR the text screen has attributes instead of colours (the
// menus' bright text bold, the selected line reversed); the picture keeps
// its colours.
TEST_F(ProgramOnTerminal, NoColorShowsTheTextScreenInAttributes) {
  const TerminalRun plain = VdpenOnTerminal(dir.path(), "\x1B[?62;c", "", {"house"}, {"NO_COLOR=1", "VD_KEYS=F10"});
  EXPECT_EQ(plain.status, 0);
  // Cut where the alternate screen is last left, so that nothing printed afterwards can count for
  // or against the text screen.
  const std::string text = plain.out.substr(0, plain.out.rfind("\x1B[?1049l"));
  EXPECT_EQ(text.find("\x1B[38;"), std::string::npos) << "no foreground colour";
  EXPECT_EQ(text.find("\x1B[48;"), std::string::npos) << "no background colour";
  EXPECT_NE(text.find("\x1B[0;1m"), std::string::npos) << "bold";
  EXPECT_NE(text.find("\x1B[0;7m"), std::string::npos) << "reverse";
  // An empty NO_COLOR is no request, and a picture keeps its colours anyway.
  const TerminalRun coloured = VdpenOnTerminal(dir.path(), "\x1B[?62;c", "", {"house"}, {"NO_COLOR=", "VD_KEYS=F10"});
  EXPECT_NE(coloured.out.find("\x1B[38;5;"), std::string::npos);
  const TerminalRun picture = VdpenOnTerminal(dir.path(), "\x1B[?62;c", "", {"house", "/D", "/P"}, {"NO_COLOR=1"});
  EXPECT_NE(AfterTheAlternateScreen(picture.out).find("\x1B[38;5;"), std::string::npos) << "half blocks in colour";
}

// The bell rings once for a signal of many tones (the closing sweep of a
// drawing), and not at all with the sound off.
TEST_F(ProgramOnTerminal, TheClosingSignalRingsTheBellOnce) {
  const struct {
    const char* sound;
    std::size_t bells;
  } cases[] = {{"VD_SOUND=on", 1}, {"VD_SOUND=off", 0}};
  for (const auto& c : cases) {
    // OnTerminal removes VD_SOUND and then applies the case's own value, so the setting of whoever
    // runs the tests cannot change the count. The check takes in every BEL byte of the run,
    // wherever it was sent.
    const TerminalRun run = VdpenOnTerminal(dir.path(), "\x1B[?1;2c", "", {"house", "/D"}, {c.sound, "VD_KEYS=Space"});
    EXPECT_EQ(run.status, 0) << c.sound;
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\a')), c.bells) << c.sound;
  }
}

// ---- A caption under the picture: vdplot view's status lines ----

const char kViewPlot[] = "SC .03937,.03937\r\nSP 2\r\nMA 10,10\r\nPA 150,10\r\nPA 150,110\r\n";

// The view of a small plot, ended by q once its status has come and then
// each of `markers` in turn (the image after it).
TerminalRun ViewOnTerminal(const std::string& dir, const std::string& answer,
                           const std::vector<std::string>& markers) {
  WriteFile(dir + "/p.plt", kViewPlot);
  // Each marker is sought from where the last was found, so they must come in order after the
  // status text. For sixel that is the picture's start and then its end; a q sent earlier could
  // end the view with the picture half sent. With no markers the status alone is enough.
  auto ready = [markers](const std::string& out) {
    std::size_t at = out.find("q: end");
    for (const std::string& marker : markers)
      if (at != std::string::npos) at = out.find(marker, at);
    return at != std::string::npos;
  };
  return OnTerminal({testing_support::BuiltProgram("vdplot/vdplot"), "view", "p.plt"}, dir, answer, "", {}, "q",
                    ready);
}

// What the alternate screen got before it was left.
std::string OnTheAlternateScreen(const std::string& out) {
  return out.substr(0, out.rfind("\x1B[?1049l"));
}

// The two status lines as text rows at the terminal's bottom rows, in their
// colours, 256 of them on this terminal: yellow keys on blue.
void ExpectStatusRows(const std::string& screen, const std::string& what) {
  // The last drawing of the status counts, since the view may have been drawn more than once. The
  // second line is then sought after the first.
  const std::size_t first = screen.rfind("down ");
  ASSERT_NE(first, std::string::npos) << what;
  const std::size_t second = screen.find("Space: show pen-up  q: end", first);
  ASSERT_NE(second, std::string::npos) << what;
  // Searched backwards from the text, because the cursor is placed before it is written. On a
  // terminal of 32 rows the two lines take rows 31 and 32.
  EXPECT_NE(screen.rfind("\x1B[31;1H", first), std::string::npos) << what << ": the first on row 31";
  const std::string yellow = "\x1B[38;5;" + std::to_string(pc::Nearest256(14)) + "m";
  const std::string blue = "48;5;" + std::to_string(pc::Nearest256(1)) + "m";
  // The yellow must lie between the starts of the two lines, so it belongs to the first of them;
  // the blue paper is set before the text and is looked for backwards.
  EXPECT_NE(screen.substr(first, second - first).find(yellow), std::string::npos) << what;
  EXPECT_NE(screen.rfind(blue, first), std::string::npos) << what;
}

// Within sixel's percent steps.
bool Near(uint32_t rgb, uint32_t want) {
  // Compares red, green and blue one byte at a time. AAh is 170, or 66.7 percent; sent as 67 it
  // comes back as about 171, which is still near.
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((rgb >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 3) return false;
  return true;
}

// No pixel of the picture's own status rows (their blue paper); the sheet's
// lower edge (grey) in its last rows.
void ExpectPictureAboveTheStatus(const Picture& p, const std::string& what) {
  EXPECT_EQ(p.width, 640) << what;
  EXPECT_EQ(p.height, 448) << what << ": 480 less two rows of 16";
  int blue = 0, edge = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (Near(p.At(x, y), 0x0000AA)) ++blue;
      // The last 16 rows are 432 to 447. More than 400 grey pixels there show that the picture was
      // cut below the sheet and not through it.
      if (y >= p.height - 16 && Near(p.At(x, y), 0xAAAAAA)) ++edge;
    }
  EXPECT_EQ(blue, 0) << what;
  EXPECT_GT(edge, 400) << what;
}

TEST_F(ProgramOnTerminal, TheViewsStatusIsTextUnderASixelPicture) {
  if (!HaveProgram("sixel2png")) GTEST_SKIP() << "sixel2png (Debian's libsixel-bin) is not installed";
  const TerminalRun run = ViewOnTerminal(dir.path(), "\x1B[?63;1;2;4;6;9;15;22c", {"\x1BP", "\x1B\\"});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string screen = OnTheAlternateScreen(run.out);
  ExpectStatusRows(screen, "sixel");
  const std::size_t start = screen.rfind("\x1BP");
  const std::size_t end = screen.find("\x1B\\", start);
  ASSERT_NE(end, std::string::npos);
  // Both searches must stop at the same quote: the first one after the picture's start has to be
  // the one that opens the size 640 x 448.
  EXPECT_EQ(screen.find("\"1;1;640;448", start), screen.find('"', start)) << "the picture without its status";
  WriteFile(dir / "view.six", screen.substr(start, end + 2 - start));
  ASSERT_EQ(std::system(("sixel2png -i " + (dir / "view.six") + " -o " + (dir / "view.png")).c_str()), 0);
  Picture p;
  ASSERT_TRUE(ReadPng(dir / "view.png", &p));
  ExpectPictureAboveTheStatus(p, "sixel");
}

TEST_F(ProgramOnTerminal, TheViewsStatusIsTextUnderAKittyPicture) {
  // The markers wait for the first piece, then for the piece marked as the last, then for its end,
  // so q is typed once the whole image is out.
  const TerminalRun run = ViewOnTerminal(dir.path(), "\x1B_Gi=31;OK\x1B\\\x1B[?62;c", {"\x1B_Ga=T", "m=0;", "\x1B\\"});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string screen = OnTheAlternateScreen(run.out);
  ExpectStatusRows(screen, "kitty");
  std::vector<std::string> image = KittyPieces(screen.substr(screen.rfind("\x1B_Ga=T")));
  const auto last = std::find_if(image.begin(), image.end(),
                                 [](const std::string& piece) { return piece.find("m=0") != std::string::npos; });
  // Fatal, because the next line steps one past this piece, which must not be done from the end of
  // the list.
  ASSERT_NE(last, image.end());
  image.erase(last + 1, image.end());  // the removal of the image as the view ends
  Picture p;
  ASSERT_TRUE(KittyPicture(image, dir, &p));
  ExpectPictureAboveTheStatus(p, "kitty");
}

TEST_F(ProgramOnTerminal, TheViewsStatusIsTextUnderHalfBlocks) {
  const TerminalRun run = ViewOnTerminal(dir.path(), "\x1B[?62;1;6c", {});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string screen = OnTheAlternateScreen(run.out);
  ExpectStatusRows(screen, "blocks");
  // The last half block before the final move to row 31 must also be the last on the whole screen.
  // One drawn later would make the positions differ, and the picture would then run into the
  // status rows.
  EXPECT_EQ(screen.rfind("\u2580", screen.rfind("\x1B[31;1H")), screen.rfind("\u2580"))
      << "the picture's last half blocks come before the status rows";
}

}  // namespace
