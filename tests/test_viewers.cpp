// vdshow and vdquick: their shared reading and drawing, and the programs as run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <cstring>

#include "dosgraphics/keyabort.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "pc/machine/video.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::RunResult;
using testing_support::ScratchDir;

// The file being read in this process, and the fatal error it gave.
std::vector<uint8_t> bytes;
// Index in `bytes` of the next unread byte. ReadBytes and TookBytes move it on; HeldBytes looks
// ahead without moving it.
size_t position = 0;
std::vector<std::pair<int, uint8_t>> names;

// All or nothing: when fewer than `n` bytes are left it copies nothing and leaves `position` where
// it was.
bool ReadBytes(void* dest, int n) {
  if (position + n > bytes.size()) return false;
  std::memcpy(dest, bytes.data() + position, static_cast<size_t>(n));
  position += static_cast<size_t>(n);
  return true;
}
// The code is widened because Show catches `int`, and a handler for `int` does not match a thrown
// `int16_t`.
[[noreturn]] void Throw(int16_t code) { throw static_cast<int>(code); }
void NoteName(int name, uint8_t b) { names.emplace_back(name, b); }

// The reader's buffer as the viewer sees it: the bytes up to the next
// multiple of `held_size` (0: the reader offers none).
size_t held_size = 0;
// Offers the rest of the block that `position` lies in. With `held_size` 7 and `position` 9 the
// block ends at (9 / 7 + 1) * 7 = 14, so 5 bytes are offered; at the end of the file the count is
// 0. `held_size` must not be 0 here, which is why Show installs this function only when it is
// positive.
const uint8_t* HeldBytes(int* count) {
  size_t end = std::min(bytes.size(), (position / held_size + 1) * held_size);
  *count = static_cast<int>(end - position);
  return bytes.data() + position;
}
// Pairs with HeldBytes: the viewer reports how much of the offered block it used, so that the next
// offer or plain read starts right after it.
void TookBytes(int count) { position += static_cast<size_t>(count); }

// Reads and draws `d` on a VGA screen; the fatal code, or 0.
int Show(const vdwrite::Drawing& d) {
  // These globals outlive a call, so each run sets them again; otherwise the read position, the
  // noted names or a pending abort of the previous drawing would carry over.
  bytes = d.bytes;
  position = 0;
  names.clear();
  pc::SetAdapter(pc::Adapter::kVga);
  KeyAbort = 0;
  ViewerFile file{ReadBytes, Throw, NoteName, static_cast<int32_t>(bytes.size())};
  if (held_size > 0) {
    file.held = HeldBytes;
    file.took = TookBytes;
  }
  // A fatal error leaves the viewer as an exception instead of ending the test process. What was
  // drawn before it stays in display memory, where PixelAt can still look at it after a non-zero
  // return.
  try {
    ViewerHeader h = ReadViewerHeader(file);
    // The order matters: the mode depends on `f_ymax` from the header, and the driver's line
    // function is fetched only once the mode has been chosen.
    int32_t lines = SetDrawingMode(h.f_ymax, 0);
    DrawViewerCommands(file, lines, VideoDriver.DrawLine, ChooseRasterFont(lines, h.f_nsym, h.f_ymax));
  } catch (int code) {
    return code;
  }
  return 0;
}

// Gives -1 when there is no graphics picture to render, a value that no 8-bit colour can equal.
// The point must lie inside the picture, since the index is not checked.
int PixelAt(int x, int y) {
  std::vector<uint8_t> colours;
  int w, h;
  if (!pc::RenderColours(colours, &w, &h)) return -1;
  return colours[static_cast<size_t>(y) * w + x];
}

// A valid new-form header to which tests append commands. SYS and PIC are the names that
// HeaderRules and the information page test expect back.
vdwrite::Drawing Header(int ymax = 479) {
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, ymax, 2, "SYS", "PIC");
  return d;
}

TEST(Viewer, StopsAtTheFirstInvalidCommandWithThePictureSoFar) {
  using namespace vdwrite;
  struct { const char* what; void (*tail)(Drawing&); } cases[] = {
      {"colour 32017", [](Drawing& d) { Word(d, 32017); }},
      {"W = 0", [](Drawing& d) { Word(d, 0); Word(d, 5); }},
      {"W = -32002", [](Drawing& d) { Word(d, -32002); Word(d, 5); }},
      {"Y = 0", [](Drawing& d) { Word(d, 5); Word(d, 0); }},
      {"Y = 24002", [](Drawing& d) { Word(d, 5); Word(d, 24002); }},
      {"line with negative Y", [](Drawing& d) { Word(d, 5); Word(d, -5); }},
      {"character 31", [](Drawing& d) { Word(d, -5); Word(d, -5); Byte(d, 31); }},
      {"cut short", [](Drawing& d) { Word(d, -5); Word(d, -5); }},
      {"a byte left over", [](Drawing& d) { Byte(d, 1); }},
  };
  for (const auto& c : cases) {
    Drawing d = Header();
    Line(d, 31999, 0);  // no colour yet: white, from (0, 0)
    c.tail(d);
    Line(d, 0, 23999);  // never drawn
    // The code alone would not show where drawing stopped. The pixel at (639, 0) proves that the
    // line before the bad command was kept, and the black one at (0, 479) that the line after it
    // was not reached.
    EXPECT_EQ(Show(d), 2) << c.what;
    EXPECT_EQ(PixelAt(639, 0), 15) << c.what;
    EXPECT_EQ(PixelAt(0, 479), 0) << c.what;
  }
}

// Commands taken from the reader's buffer, words split across its end
// included, draw and fail as commands read one by one.
TEST(Viewer, TheReadersBufferGivesWhatReadsGive) {
  using namespace vdwrite;
  Drawing d = Header();
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same drawing on
  // every run. The shifts below also clear the top bits, so the casts to int cannot turn negative.
  uint32_t r = 7;
  for (int i = 0; i < 400; ++i) {
    r = r * 1103515245u + 12345u;
    int x = static_cast<int>(r >> 8) % 31999, y = static_cast<int>(r >> 4) % 23999;
    // A colour change comes in addition to the command chosen below. The tests of `i` overlap, so
    // their order decides: 55 is a multiple of both 11 and 5 and gives a character, not a move.
    if (i % 37 == 0) Colour(d, i % 16);
    if (i % 11 == 0) Character(d, x, y, 33 + i % 200);
    else if (i % 5 == 0) Move(d, x, y);
    else Line(d, x, y);
  }
  Drawing broken = d;
  Word(broken, 5);
  Word(broken, 0);  // y = 0: invalid
  Line(broken, 100, 100);
  // The last command, i = 399, is a multiple of neither 11 nor 5 and so is a line; dropping one
  // byte therefore cuts its Y word.
  Drawing cut = d;
  cut.bytes.pop_back();  // the last word half there
  for (const Drawing* drawing : {&d, &broken, &cut}) {
    // Plain reads give the reference code and picture for this drawing; the runs below are
    // compared with them rather than with fixed values.
    held_size = 0;
    int code = Show(*drawing);
    std::vector<uint8_t> read_one_by_one;
    int w, h;
    ASSERT_TRUE(pc::RenderColours(read_one_by_one, &w, &h));
    // Size 1 never offers a whole word, the small odd sizes split words at changing places, and
    // 8192 exceeds the whole drawing, so it is offered in one piece.
    for (size_t size : {1, 2, 3, 7, 64, 8192}) {
      SCOPED_TRACE(size);
      held_size = size;
      EXPECT_EQ(Show(*drawing), code);
      std::vector<uint8_t> from_buffer;
      ASSERT_TRUE(pc::RenderColours(from_buffer, &w, &h));
      EXPECT_TRUE(from_buffer == read_one_by_one);
    }
  }
  // The setting is shared by all tests in this process, and the others expect plain reads.
  held_size = 0;
}

TEST(Viewer, HeaderRules) {
  using namespace vdwrite;
  // The old form is a low-byte-first ymax and one nsym byte: 0xDF, 0x01 is 479, 0xC7 is 199. A
  // leading zero word marks the new form, where the same three bytes are followed by two
  // zero-terminated names. The last two cases fix the limit of the first name at 9 characters.
  struct { const char* what; std::vector<uint8_t> file; int code; } cases[] = {
      {"2 bytes", {0, 0}, 2},
      {"old form of 3 bytes", {0xDF, 0x01, 0}, 0},
      {"ymax 200", {200, 0, 0}, 2},
      {"nsym 3", {0xC7, 0, 3}, 2},
      {"end inside a name", {0, 0, 0xDF, 1, 0, 'a'}, 2},
      {"program of 10", {0, 0, 0xDF, 1, 0, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0, 0}, 2},
      {"program of 9", {0, 0, 0xDF, 1, 0, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0, 0}, 0},
  };
  for (const auto& c : cases) {
    Drawing d;
    d.bytes = c.file;
    EXPECT_EQ(Show(d), c.code) << c.what;
  }
  EXPECT_EQ(Show(Header()), 0);
  // The terminating zero of each name is passed on too, under the same index, so the receiver can
  // tell where a name ends. Show clears the list first, so it holds the last drawing's names
  // alone.
  std::vector<std::pair<int, uint8_t>> expected = {{0, 'S'}, {0, 'Y'}, {0, 'S'}, {0, 0}, {1, 'P'}, {1, 'I'}, {1, 'C'}, {1, 0}};
  EXPECT_EQ(names, expected);
}

// Coordinates run over 32000 by 24000 units whatever the mode. On 640 by 350 pixels, x 3200
// becomes 3200 * 640 / 32000 = 64, y 2400 becomes 2400 * 350 / 24000 = 35, and (16000, 12000)
// becomes (320, 175). Had the character moved the current point, (64, 35) would stay black. The
// blank drawn over the 'A' must leave its pixels lit.
TEST(Viewer, CharactersAndTheCurrentPoint) {
  vdwrite::Drawing d = Header(349);
  vdwrite::Colour(d, 2);
  vdwrite::Move(d, 3200, 2400);
  vdwrite::Character(d, 16000, 12000, 'A');
  vdwrite::Character(d, 16000, 12000, ' ');
  vdwrite::Line(d, 3200, 4800);  // from the move, not from the character
  EXPECT_EQ(Show(d), 0);
  EXPECT_EQ(pc::VideoMode(), EGAHI);
  EXPECT_EQ(PixelAt(64, 35), 2);
  EXPECT_EQ(PixelAt(64, 70), 2);
  EXPECT_EQ(PixelAt(320 + 3, 175 + 2), 2);  // the top of 'A' in font2
}

class Program : public ::testing::Test {
 protected:
  // Runs a built program inside the scratch directory, so the bare file names used by the tests
  // resolve there. `args` is a copy, so putting the program path in front does not affect the
  // caller's list.
  RunResult Vd(const std::string& program, std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), testing_support::BuiltProgram(program));
    return testing_support::Run(args, dir.path(), env);
  }
  void Write(const vdwrite::Drawing& d, const std::string& name) { vdwrite::WriteFile(d, dir / name); }
  ScratchDir dir;
};

const char kVdshow[] = "vdshow/vdshow";
const char kVdquick[] = "vdquick/vdquick";
const std::string kAbnormal = "Abnormal program termination\r\n";

// What a refused drawing writes on the standard error.
std::string Refusal(const std::string& program, const std::string& file, const std::string& text) {
  // Drops the folder from the program path and, when no file is given, the file part:
  // "vdshow/vdshow" with "house.vd" gives "vdshow: house.vd: " and the text, then the termination
  // line.
  return program.substr(program.find('/') + 1) + ": " + (file.empty() ? "" : file + ": ") + text + "\n" + kAbnormal;
}

TEST_F(Program, VdshowCommandLine) {
  vdwrite::Drawing d = Header();
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 100, 100);
  Write(d, "house.vd");
  Write(d, "house.drw");
  struct { std::vector<std::string> args; int status; const char* out; } cases[] = {
      {{"house"}, 0, ""},
      {{"--", "house"}, 0, ""},
      {{"--", "-x", "/S", "house"}, 0, ""},
      {{"HOUSE.DRW"}, 0, ""},
      {{"missing", "house"}, 0, ""},
      {{"-x", "house"}, 0, ""},
      {{"?", "house"}, 0, ""},
      {{"house", "/C:12", "/R:12x", "/R", "/C:", "/S"}, 0, ""},
      {{}, 3, "Нет имени файла (см. vdshow --help)"},
      {{"house", "missing"}, 3, "Не могу открыть файл"},
      {{"--", "--house"}, 3, "Не могу открыть файл"},
      {{"/X", "house"}, 1, "Command string:"},
      {{"/", "house"}, 1, "Command string:"},
  };
  for (const auto& c : cases) {
    RunResult r = Vd(kVdshow, c.args);
    EXPECT_EQ(r.status, c.status) << (c.args.empty() ? "" : c.args[0]);
    // `out` is read in two ways: for status 3 it is the message expected on the standard error,
    // with nothing on the standard output; otherwise it is looked for in the standard output. The
    // last argument is the name reported, because a later file name replaces an earlier one, as
    // "missing", "house" succeeding also shows.
    if (c.status == 3) {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, Refusal(kVdshow, c.args.empty() ? "" : c.args.back() + ".vd", c.out));
    } else {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
  }
  // A refused option is named before the usage, in the texts' language.
  for (const auto& [word, env, said] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"/X", "VD_LANGUAGE=ru", "vdshow: неизвестный ключ /X\n"},
           {"/Q", "VD_LANGUAGE=en", "vdshow: unknown option /Q\n"},
           {"/", "VD_LANGUAGE=en", "vdshow: unknown option /\n"},
           {"/?", "VD_LANGUAGE=en", ""}}) {
    RunResult r = Vd(kVdshow, {word, "house"}, {env});
    EXPECT_EQ(r.err, said) << word;
  }
}

TEST_F(Program, VdshowInformationPage) {
  vdwrite::Drawing d = Header();
  vdwrite::Colour(d, 1);
  Write(d, "new.vd");
  vdwrite::Drawing old;
  vdwrite::OldHeader(old, 349, 1);
  Write(old, "old.vd");
  RunResult r = Vd(kVdshow, {"old", "/I"}, {"VD_KEYS=Space Space"});
  EXPECT_EQ(r.status, 0);
  // The usage text is cut off at the first line about the file, so its wording is not repeated
  // here. Its length then serves for the second run as well, which prints the same usage first.
  std::string usage = r.out.substr(0, r.out.find(" Open file"));
  EXPECT_NE(usage.find("VDSHOW filename[.vd]"), std::string::npos);
  EXPECT_EQ(r.out.substr(usage.size()), " Open file old.vd\n\n\n\n Press any key to continue...\n");
  r = Vd(kVdshow, {"new", "/i", "/p"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(usage.size()),
            " Open file new.vd\n\n System name: SYS\n\n Picture name: PIC");
}

TEST_F(Program, ControlBytesOfTheNamesReachTheTerminalAsThePcShowsThem) {
  struct { const char* name; const char* shown; } cases[] = {
      {"\x1B]52;c;aGk=\x07", "←]52;c;aGk=\x07"},  // the clipboard: no escape left
      {"\x1B[2J\x1B]0;title\x9C", "←[2J←]0;titleЬ"},
      {"\x01\x1F\x7F\x0C\x0E", "☺▼⌂♀♫"},
      {"a\tb\bc\rd", "a\tb\bc\rd"},  // console meanings kept
  };
  for (const auto& c : cases) {
    vdwrite::Drawing d;
    vdwrite::NewHeader(d, 479, 2, "SYS", c.name);
    vdwrite::Colour(d, 1);
    Write(d, "names.vd");
    RunResult r = Vd(kVdshow, {"names", "/I", "/P"});
    EXPECT_EQ(r.status, 0);
    // The comparison runs to the end of the output, so anything printed after the picture name
    // would fail it too.
    EXPECT_EQ(r.out.substr(r.out.find(" Open file")),
              std::string(" Open file names.vd\n\n System name: SYS\n\n Picture name: ") + c.shown)
        << c.name;
  }
}

// Starts `argv` in `dir` without a screen, interrupts it after `ms`, and
// gives its exit status and standard output.
RunResult InterruptAfter(int ms, const std::vector<std::string>& argv, const std::string& dir,
                         const std::string& snapshot) {
  RunResult result;
  const std::string out = dir + "/interrupted.out";
  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves with `_exit`, so it does not run the test process's exit handlers or flush
    // its copied output buffers.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    setenv("VD_SCREEN", "none", 1);
    setenv("VD_SNAPSHOT", snapshot.c_str(), 1);
    // `execv` wants a null-terminated array of non-const pointers. They point into the strings of
    // `argv`, which stay alive until the program image is replaced.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The delay counts from the fork, so it includes the program's start-up.
  usleep(static_cast<useconds_t>(ms) * 1000);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by the signal gives -1, which separates a program that handled the interrupt
  // and exited from one that died of it. The output is read after the wait, when it is complete.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = testing_support::ReadFile(out);
  return result;
}

// The line coordinates are computed in `int64_t` because 99999 * 104729 is about 10.5 thousand
// million, beyond a 32-bit int.
TEST_F(Program, AnInterruptWithoutAScreenIsCtrlBreak) {
  vdwrite::Drawing d = Header();
  vdwrite::Colour(d, 1);
  // Long enough to be still drawing when the signal comes, however fast the brushes.
  for (int64_t i = 0; i < 100000; ++i)
    vdwrite::Line(d, static_cast<int>(i * 7919 % 32000 + 1), static_cast<int>(i * 104729 % 24000 + 1));
  Write(d, "slow.vd");
  struct { const char* program; std::vector<std::string> args; } cases[] = {
      {kVdshow, {"slow", "/C:60", "/P", "/S"}},
      {"converter/vdpen", {"slow", "/D++++++++++++++++++++++++++++++", "/P"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {testing_support::BuiltProgram(c.program)};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Without this, a picture left by the previous program would pass for one written by this run.
    std::remove((dir / "shot.png").c_str());
    RunResult r = InterruptAfter(300, argv, dir.path(), dir / "shot.png");
    EXPECT_EQ(r.status, 0) << c.program;
    EXPECT_EQ(r.out, "^C\r\n") << c.program;
    testing_support::Picture shot;
    EXPECT_TRUE(testing_support::ReadPng(dir / "shot.png", &shot)) << c.program;
  }
}

TEST_F(Program, BrokenDrawingsEndWithStatus3) {
  testing_support::WriteFile(dir / "two.vd", std::string(2, '\0'));
  testing_support::WriteFile(dir / "one.vd", std::string(1, '\0'));
  testing_support::WriteFile(dir / "zero.vd", "");
  // A directory under a drawing's name must be reported as a file that cannot be opened, not as
  // one with a bad format.
  mkdir((dir / "folder.vd").c_str(), 0755);
  vdwrite::Drawing d = Header();
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 100, 100);
  // This drawing is valid up to its last word, so the error comes after drawing has begun; the
  // output must be the same as for a file refused at its header.
  vdwrite::Word(d, 32017);
  Write(d, "broken.vd");
  struct { const char* name; const char* message; } cases[] = {
      {"two.vd", "Неверный формат файла с данными"}, {"one.vd", "Неверный формат файла с данными"},
      {"zero.vd", "Неверный формат файла с данными"}, {"folder.vd", "Не могу открыть файл"},
      {"broken.vd", "Неверный формат файла с данными"}, {"missing.vd", "Не могу открыть файл"},
  };
  for (const char* program : {kVdshow, kVdquick}) {
    for (const auto& c : cases) {
      RunResult r = Vd(program, {c.name});
      EXPECT_EQ(r.status, 3) << program << " " << c.name;
      EXPECT_EQ(r.out, "") << program << " " << c.name;
      EXPECT_EQ(r.err, Refusal(program, c.name, c.message)) << program << " " << c.name;
    }
  }
}

TEST_F(Program, AFormatErrorIsPrintedOverThePicture) {
  vdwrite::Drawing d = Header();
  vdwrite::Colour(d, 2);
  vdwrite::Move(d, 0, 23999);
  vdwrite::Line(d, 31999, 23999);  // the bottom row, green
  vdwrite::Word(d, 32017);
  Write(d, "broken.vd");
  for (const char* program : {kVdshow, kVdquick}) {
    std::string png = dir / "shot.png";
    RunResult r = Vd(program, {"broken.vd"}, {"VD_SNAPSHOT=" + png});
    ASSERT_EQ(r.status, 3) << program;
    testing_support::Picture p;
    ASSERT_TRUE(testing_support::ReadPng(png, &p)) << program;
    ASSERT_EQ(p.height, 480);
    EXPECT_EQ(p.At(320, 479), 0x00AA00u) << "the picture stays";
    // The message in light grey on the top text row, in the adapter's 8x16
    // characters, from where the mode switch left the cursor.
    int grey = 0;
    // Counts pixels of exactly the text colour in the top 16 rows. The limit below is a loose one,
    // so the check does not depend on the exact glyphs.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 640; ++x) grey += p.At(x, y) == 0xAAAAAAu;
    EXPECT_GT(grey, 200) << program;
  }
}

TEST_F(Program, VdquickTakesTheNameAsGiven) {
  vdwrite::Drawing d = Header();
  vdwrite::Colour(d, 1);
  // Both spellings exist, so success with "house" shows that no extension is needed. Unlike
  // vdshow, vdquick treats "/?" as a file name and ignores a second argument.
  Write(d, "house");
  Write(d, "House.vd");
  EXPECT_EQ(Vd(kVdquick, {"house"}).status, 0);
  Write(d, "--house");
  EXPECT_EQ(Vd(kVdquick, {"/?"}).err, Refusal(kVdquick, "/?", "Не могу открыть файл"));
  EXPECT_EQ(Vd(kVdquick, {}).err, Refusal(kVdquick, "", "Не могу открыть файл"));
  EXPECT_EQ(Vd(kVdquick, {"House.vd", "ignored"}).status, 0);
  EXPECT_EQ(Vd(kVdquick, {"--", "--house"}).status, 0);
  EXPECT_EQ(Vd(kVdquick, {"./--house"}).status, 0);
}

TEST_F(Program, NamesReachTheFileSystemAsWritten) {
  vdwrite::Drawing d = Header();
  vdwrite::Colour(d, 1);
  const std::string deep(100, 'd'), long_name = std::string(90, 'p') + ".vd";
  // "CaseA" and "casea" must be two directories, so the test needs a file system that tells case
  // apart; elsewhere the second mkdir fails and the test stops here.
  for (const std::string& folder : {deep, std::string("CaseA"), std::string("casea")})
    ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
  for (const std::string& name : {deep + "/house.vd", long_name, std::string("CaseA/house.vd"),
                                  std::string("Upper.VD"), std::string("caf\xE9.vd")})
    Write(d, name);
  // Decoys under the names a program would reach if it folded case, cut the name short, or turned
  // byte 0xE9 into the UTF-8 form of its code page 866 letter. Each holds just two zero bytes,
  // which the viewers refuse, so opening one by mistake gives status 3 instead of 0.
  for (const std::string& broken : {std::string("casea/house.vd"), std::string("upper.vd"), long_name.substr(0, 68),
                                    long_name.substr(0, 77), std::string("caf\xD1\x89.vd")})
    testing_support::WriteFile(dir / broken, std::string("\0\0", 2));
  for (const char* program : {kVdshow, kVdquick}) {
    for (const std::string& name : {deep + "/house.vd", long_name, std::string("CaseA/house.vd"),
                                    std::string("Upper.VD"), std::string("caf\xE9.vd")}) {
      RunResult r = Vd(program, {name});
      EXPECT_EQ(r.status, 0) << program << " " << name << r.out;
    }
  }
}

TEST_F(Program, NoGraphicsAdapterIsMessage13) {
  vdwrite::Drawing d = Header();
  vdwrite::Colour(d, 1);
  Write(d, "house.vd");
  for (const char* program : {kVdshow, kVdquick}) {
    // The drawing itself is valid, so the failure can come only from the adapter: a mono one has
    // no graphics mode to offer.
    RunResult r = Vd(program, {"house.vd"}, {"VD_ADAPTER=mono"});
    EXPECT_EQ(r.status, 3) << program;
    EXPECT_EQ(r.err, Refusal(program, "house.vd", "Не могу идентифицировать установленный графический адаптер"));
  }
}

}  // namespace
