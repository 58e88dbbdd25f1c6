// vdpen's batch course, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pc/base/seal.h"
#include "tests/drawings.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::RunResult;
using testing_support::ScratchDir;

const std::string kVdpen = testing_support::BuiltProgram("converter/vdpen");
const std::string kAbnormal = "Abnormal program termination\r\n";

// What a refused batch run writes on the standard error.
std::string Refusal(const std::string& file, const std::string& message) {
  // An empty `file` leaves out the name together with its colon, as for a run that was given no
  // drawing. The message line ends in LF and the closing line in CR LF; the tests compare both
  // byte for byte.
  return "vdpen: " + (file.empty() ? "" : file + ": ") + message + "\n" + kAbnormal;
}

using test_drawings::FourCommands;

// A drawing whose plot file is larger than one disk buffer.
vdwrite::Drawing ManyLines() {
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 0, "T", "");
  vdwrite::Colour(d, 1);
  // The remainders keep x below 32000 and y below 24000, while the strides of 37 and 53 make each
  // point differ from the one before it, so no line has zero length.
  for (int i = 0; i < 4000; ++i) vdwrite::Line(d, (i * 37) % 32000, (i * 53) % 24000);
  return d;
}

class Vdpen : public ::testing::Test {
 protected:
  // The program's path goes in front of the arguments and the run takes place in the scratch
  // folder, so the relative names in the tests mean files there. `env` adds to or overrides
  // variables for this run.
  RunResult Vd(std::vector<std::string> args, std::vector<std::string> env = {}) {
    std::vector<std::string> command{kVdpen};
    for (std::string& arg : args) command.push_back(std::move(arg));
    return testing_support::Run(command, dir.path(), env);
  }
  void Write(const vdwrite::Drawing& d, const std::string& name) { vdwrite::WriteFile(d, dir / name); }
  std::string Read(const std::string& name) { return testing_support::ReadFile(dir / name); }
  ScratchDir dir;
};

TEST_F(Vdpen, ConvertsInBatchMode) {
  Write(FourCommands(), "house.vd");
  RunResult r = Vd({"house", "/B"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // A name without an extension gets .vd for the drawing and .plt for the plot file. /B keeps the
  // drawing's own order: two lines starting from 40,90.
  EXPECT_EQ(Read("house.plt"), "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 80,90\r\nPA 80,30\r\n");
  r = Vd({"HOUSE.VD", "/o", "Optimal"});
  EXPECT_EQ(r.status, 0);
  // The optimised plot draws the same two lines from the other end. It starts at 80,30, about 85
  // units from the origin, where the direct one starts about 98 away.
  EXPECT_EQ(Read("optimal.plt"), "SC .03937,.03937\r\nSP 2\r\nMA 80,30\r\nPA 80,90\r\nPA 40,90\r\n");
  r = Vd({"house", "/L:320", "/B", "big.plt"});
  // Twice the coordinates of the first run: 40,90 becomes 80,180. The pen and the scale line stay
  // as they were.
  EXPECT_EQ(Read("big.plt"), "SC .03937,.03937\r\nSP 2\r\nMA 80,180\r\nPA 160,180\r\nPA 160,60\r\n");
}

TEST_F(Vdpen, FindsFilesWhateverTheirCase) {
  mkdir((dir / "Pics").c_str(), 0755);
  Write(FourCommands(), "Pics/House.VD");
  RunResult r = Vd({"Pics/House.VD", "/B"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The plot file takes its name from the drawing, in lower case and with the new extension, while
  // the folder keeps its spelling: Pics/House.VD gives Pics/house.plt.
  EXPECT_FALSE(Read("Pics/house.plt").empty());
  // The scratch folder's name holds a point, so no extension is added to these.
  r = Vd({dir.path() + "/pics/HOUSE.vd", "/B", dir.path() + "/PICS/abs.plt"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Read("Pics/abs.plt").empty());
}

// Long names, names in another case beside the one written, and names that
// are not UTF-8 name the files they are written as.
TEST_F(Vdpen, NamesReachTheFileSystemAsWritten) {
  const std::string plot = "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 80,90\r\nPA 80,30\r\n";
  const std::string deep(100, 'd'), stem(68, 'p');
  for (const std::string& folder : {deep, std::string("CaseA"), std::string("casea")})
    ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
  Write(FourCommands(), deep + "/house.vd");
  Write(FourCommands(), "CaseA/house.vd");
  // The folder that differs in case holds another drawing, so picking the wrong one of the two
  // shows in the plot's contents as well as in its place.
  Write(ManyLines(), "casea/house.vd");
  Write(FourCommands(), "house.vd");
  Write(FourCommands(), "caf\xE9.vd");
  Write(FourCommands(), "Upper.VD");
  Write(ManyLines(), "upper.vd");
  // This file's name is the beginning of a longer plot name asked for below. Cutting the long name
  // to 68 characters would overwrite it, which the check after the loop would find.
  testing_support::WriteFile(dir / stem, "unrelated");
  struct { std::vector<std::string> args; std::string made; } cases[] = {
      {{deep + "/house.vd", "/B"}, deep + "/house.plt"},
      {{"house.vd", stem + "-final.plt", "/B"}, stem + "-final.plt"},
      {{"CaseA/house.vd", "/B"}, "CaseA/house.plt"},
      {{"Upper.VD", "/B"}, "upper.plt"},
      {{"house.vd", "o\xE9.plt", "/B"}, "o\xE9.plt"},
      {{"caf\xE9.vd", "/B"}, "caf\xE9.plt"},
      {{"caf\xE9", "caf\xE9-\xD0\xB4\xFF", "/B"}, "caf\xE9-\xD0\xB4\xFF.plt"},
  };
  for (const auto& c : cases) {
    RunResult r = Vd(c.args);
    EXPECT_EQ(r.status, 0) << c.made << r.out;
    EXPECT_EQ(Read(c.made), plot) << c.made;
    // Takes the plot away so that the listing at the end holds just the files that were put there
    // before the runs.
    std::filesystem::remove(dir / c.made);
  }
  EXPECT_EQ(Read(stem), "unrelated");
  EXPECT_FALSE(std::filesystem::exists(dir / "casea/house.plt"));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
  // A folder is listed in no fixed order. Sorting by byte puts the capitals first, as in the
  // expected list.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"CaseA", "Upper.VD", "caf\xE9.vd", "casea", deep, "house.vd", stem,
                                             "upper.vd"}));
}

// The message carries the name as the program completed it: "short" is reported as short.vd and an
// output "out" as out.plt. A control byte in the name comes out as a visible character.
TEST_F(Vdpen, RefusedDrawingsEndWithTheirMessageAndStatus3) {
  // The length is given because a string made from the literal alone would end at its first zero
  // byte and leave the file empty.
  testing_support::WriteFile(dir / "short.vd", std::string("\0\0", 2));
  mkdir((dir / "folder.vd").c_str(), 0755);
  Write(FourCommands(), "good.vd");
  // The refusal names the file it is about: the drawing, or the plot file
  // for the plot file's own failures.
  struct { std::vector<std::string> args; const char* file; const char* message; } cases[] = {
      {{"short", "/B"}, "short.vd", "Неверный формат файла с данными"},
      {{"missing", "/O"}, "missing.vd", "Не могу открыть файл"},
      {{"folder.vd", "/B"}, "folder.vd", "Не могу открыть файл"},
      {{"/B"}, "", "Нет проверенного файла!"},
      {{"good", "/L:.1", "/B"}, "good.vd", "Заданы некорректные размеры изображения"},
      {{"good", "/O", "no/such/dir/out"}, "no/such/dir/out.plt", "Не могу открыть файл для записи"},
      {{"caf\xC3\xA9-\xD0\xB4.vd", "/D"}, "caf\xC3\xA9-\xD0\xB4.vd", "Не могу открыть файл"},
      {{"caf\xE9", "/B"}, "caf\xE9.vd", "Не могу открыть файл"},
      {{"a\x1b[2Jb", "/B"}, "a\xE2\x86\x90[2Jb.vd", "Не могу открыть файл"},
  };
  for (const auto& c : cases) {
    RunResult r = Vd(c.args);
    EXPECT_EQ(r.status, 3) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, Refusal(c.file, c.message)) << c.args[0];
  }
}

TEST_F(Vdpen, MessagesCanLeaveAsCp866) {
  RunResult r = Vd({"/B"}, {"VD_CODEPAGE=866"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "vdpen: \x8D\xA5\xE2 \xAF\xE0\xAE\xA2\xA5\xE0\xA5\xAD\xAD\xAE\xA3\xAE \xE4\xA0\xA9\xAB\xA0!\n" +
                       kAbnormal);
  // The name as the program holds it: CP866 bytes.
  r = Vd({"\xD0\xB4\xD0\xBE\xD0\xBC", "/B"}, {"VD_CODEPAGE=866"});
  // The name goes in as UTF-8 with two bytes a letter and comes back with one byte a letter, so it
  // passes through the same conversion as the message.
  EXPECT_EQ(r.err, "vdpen: \xA4\xAE\xAC.vd: \x8D\xA5 \xAC\xAE\xA3\xE3 \xAE\xE2\xAA\xE0\xEB\xE2\xEC \xE4\xA0\xA9\xAB\n" +
                       kAbnormal);
}

// Whether the failure comes with a full buffer (many) or at the close (few),
// and whether the device is named or reached through a link, it is a write
// error, and the device stays.
TEST_F(Vdpen, FullDiskIsAWriteError) {
  Write(ManyLines(), "many.vd");
  Write(FourCommands(), "few.vd");
  // Linux refuses each write to /dev/full with "no space left", which gives a full disk without
  // filling one.
  ASSERT_EQ(symlink("/dev/full", (dir / "full.plt").c_str()), 0);
  for (const char* mode : {"/B", "/O"}) {
    for (const char* drawing : {"many", "few"}) {
      // A path with a point in it gets no extension added, so the second spelling still names the
      // device itself.
      for (const char* plot : {"full.plt", "/dev/./full"}) {
        RunResult r = Vd({drawing, plot, mode});
        EXPECT_EQ(r.status, 3) << mode << drawing << plot;
        EXPECT_EQ(r.err, Refusal(plot, "Ошибка записи")) << mode << drawing << plot;
      }
    }
  }
  struct stat st;
  // lstat looks at the link and not at what it points to; stat would follow it and could not tell
  // whether the link had been replaced by a file.
  ASSERT_EQ(lstat((dir / "full.plt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // The two drawings and the link: nothing else may be left by the twelve failed runs.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST_F(Vdpen, ThePlotFileIsNeverTheDrawingItself) {
  Write(FourCommands(), "same.vd");
  Write(FourCommands(), "h.plt");
  Write(FourCommands(), "hard.vd");
  ASSERT_EQ(link((dir / "hard.vd").c_str(), (dir / "hard-link.plt").c_str()), 0);
  Write(FourCommands(), "soft.vd");
  ASSERT_EQ(symlink("soft.vd", (dir / "soft-link.plt").c_str()), 0);
  // The drawings here have the same contents, so one copy serves to check whichever of them a case
  // uses.
  const std::string drawing = Read("same.vd");
  struct { std::vector<std::string> args; const char* drawing; const char* plot; } cases[] = {
      {{"same.vd", "same.vd", "/B"}, "same.vd", "same.vd"},
      {{"same.vd", "SAME.VD", "/O"}, "same.vd", "SAME.VD"},
      {{"h.plt", "/B"}, "h.plt", "h.plt"},
      {{"hard.vd", "hard-link.plt", "/B"}, "hard.vd", "hard-link.plt"},
      {{"soft.vd", "soft-link.plt", "/O"}, "soft.vd", "soft-link.plt"},
  };
  // The hard link and the symbolic link have names unlike their drawings', and h.plt collides
  // without an output being named at all. Comparing the two names as text would miss them; the
  // files themselves have to be compared.
  for (const auto& c : cases) {
    RunResult r = Vd(c.args);
    EXPECT_EQ(r.status, 3) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, Refusal(c.plot, "Не могу открыть файл для записи")) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(Read(c.drawing), drawing) << c.args[0] << " " << c.args[1];
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left.size(), 6u);  // no temporary file stays behind
}

TEST_F(Vdpen, APlotFileIsReplacedWholeKeepingItsPermissionsAndLinks) {
  Write(FourCommands(), "house.vd");
  const std::string plot = "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 80,90\r\nPA 80,30\r\n";
  // The old file is far longer than the new plot, so writing over it without cutting it short
  // would leave a tail of x behind the new lines.
  testing_support::WriteFile(dir / "kept.plt", std::string(100000, 'x'));
  ASSERT_EQ(chmod((dir / "kept.plt").c_str(), 0640), 0);
  ASSERT_EQ(symlink("kept.plt", (dir / "link.plt").c_str()), 0);
  for (const char* name : {"kept.plt", "link.plt"}) {
    // On the second pass the output is the link. Replacing the name itself would turn it into a
    // plain file, so the link has to be followed to kept.plt before anything is replaced.
    RunResult r = Vd({"house", name, "/B"});
    EXPECT_EQ(r.status, 0) << name << r.out;
    EXPECT_EQ(Read("kept.plt"), plot) << name;
    struct stat st;
    ASSERT_EQ(stat((dir / "kept.plt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    ASSERT_EQ(lstat((dir / "link.plt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

// A write that fails part way (the file-size limit of 8 KB stops the big
// plot in its second buffer, that of 1 KB the smaller one at its close)
// leaves no partial plot file, and the plot file that was there stays.
TEST_F(Vdpen, AFailedWriteKeepsThePlotFileThatWasThere) {
  Write(ManyLines(), "many.vd");
  vdwrite::Drawing some;  // a plot file of one buffer
  vdwrite::NewHeader(some, 479, 0, "T", "");
  vdwrite::Colour(some, 1);
  vdwrite::Move(some, 50, 50);
  for (int i = 1; i <= 300; ++i) vdwrite::Line(some, i * 100, i * 70);
  Write(some, "some.vd");
  struct { const char* drawing; const char* blocks; } cases[] = {{"many", "8"}, {"some", "1"}};
  for (const auto& c : cases) {
    RunResult whole = Vd({c.drawing, "/B"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // Makes sure that the unlimited plot is larger than the limit. A smaller one would be written
    // in full under the limit, and the failure expected below would not come.
    ASSERT_GT(Read(std::string(c.drawing) + ".plt").size(), 1024u * std::stoul(c.blocks));
    for (const char* mode : {"/B", "/O"}) {
      const std::string plot = std::string(c.drawing) + ".plt";
      for (const char* before : {"", "an older plot\r\n"}) {
        // Clears the plot left by the unlimited run. An empty `before` then stands for a target
        // that does not exist yet.
        std::filesystem::remove(dir / plot);
        if (*before) testing_support::WriteFile(dir / plot, before);
        // After the command string sh takes its words as $0, $1 and so on: the program, the
        // drawing, the limit and the mode. exec puts the program in the shell's place, so it keeps
        // the limit and its own status is the one returned.
        RunResult r = testing_support::Run(
            {"/bin/sh", "-c", "ulimit -f $2; exec \"$0\" $1 $3", kVdpen, c.drawing, c.blocks, mode}, dir.path());
        // Passing the size limit raises SIGXFSZ, which ends a process by default. Status 3
        // therefore also requires that the program outlives that signal and sees the failed write.
        EXPECT_EQ(r.status, 3) << plot << mode;
        EXPECT_EQ(r.err, Refusal(plot, "Ошибка записи")) << plot << mode;
        if (*before) {
          EXPECT_EQ(Read(plot), before) << plot << mode;
        } else {
          EXPECT_FALSE(std::filesystem::exists(dir / plot)) << plot << mode;
        }
        // No temporary file is left either.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), *before ? 3 : 2) << plot;
        std::filesystem::remove(dir / plot);
      }
    }
  }
}

TEST_F(Vdpen, TooLittleMemory) {
  Write(FourCommands(), "house.vd");
  struct { const char* heap; const char* mode; const char* file; const char* message; } cases[] = {
      {"VD_FARHEAP=30000", "/B", "house.vd", "Мало памяти для буфеpа диска"},
      {"VD_FARHEAP=100000", "/O", "house.vd", "Мало памяти для оптимизации"},
      {"VD_FARHEAP=120000", "/O", "house.plt", "Не могу открыть файл для записи"},
      {"VD_FARHEAP=50000", "/B", "house.plt", "Не могу открыть файл для записи"},
  };
  // More memory moves the failure to a later step. With /B, 30000 stops at the disk buffer and
  // names the drawing, while 50000 gets as far as opening the plot file and names that. With /O
  // the same happens at 100000 and 120000, and 180000 is enough.
  for (const auto& c : cases) {
    RunResult r = Vd({"house", c.mode}, {c.heap});
    EXPECT_EQ(r.status, 3) << c.heap;
    EXPECT_EQ(r.err, Refusal(c.file, c.message)) << c.heap;
  }
  EXPECT_EQ(Vd({"house", "/O"}, {"VD_FARHEAP=180000"}).status, 0);
}

TEST_F(Vdpen, PrintsItsUsage) {
  RunResult r = Vd({"/?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Command string:"), std::string::npos);
  EXPECT_NE(r.out.find("Преобразование"), std::string::npos) << "the banner leaves in UTF-8";
  // An unknown letter, /L without its colon and a bare slash are mistakes in the command line:
  // they print the usage with status 1, where a drawing that fails ends with 3.
  for (const char* option : {"/X", "/L250", "/"}) {
    r = Vd({"house", option, "/B"});
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_NE(r.out.find("Command string:"), std::string::npos);
    EXPECT_FALSE(std::ifstream(dir / "house.plt").good());
  }
}

TEST_F(Vdpen, RefusesToRunWhenItsFileIsDamaged) {
  std::string image = testing_support::ReadFile(kVdpen);
  // Stops here if the program could not be read; the position computed below counts back from the
  // end of the image and needs one.
  ASSERT_GT(image.size(), 10000u);
  std::string copy = dir / "vdpen";
  testing_support::WriteFile(copy, image);
  chmod(copy.c_str(), 0755);
  Write(FourCommands(), "house.vd");
  // Shows that a copy under another path runs. The refusal further down then comes from the
  // changed byte and not from the copying.
  EXPECT_EQ(testing_support::Run({copy, "house", "/B"}, dir.path()).status, 0) << "an intact copy runs";
  // A byte that the loader never reads, so that the program surely starts: the
  // image ends with its section headers, just before the seal.
  image[image.size() - pc::kSealSize - 1] ^= 0x01;
  // The damaged image becomes a new file, which does not take over the old one's mode, so the
  // permission to execute is set again.
  unlink(copy.c_str());
  testing_support::WriteFile(copy, image);
  chmod(copy.c_str(), 0755);
  RunResult r = testing_support::Run({copy, "house", "/B"}, dir.path());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "\n *** Файл программы поврежден! ***\n");
  EXPECT_EQ(r.err, kAbnormal);
}

}  // namespace

// SDL2 is loaded only when a window opens: batch work and headless runs never
// load it, and a library that cannot be loaded counts as no display.
class VdpenAndSdl : public Vdpen {
 protected:
  void SetUp() override { Write(FourCommands(), "d.vd"); }
  // Works for runs with LD_DEBUG=libs: the dynamic loader then reports on the standard error which
  // libraries it looks for. Without that variable the name would be missing whether SDL was loaded
  // or not.
  bool LoadsSdl(const RunResult& r) { return r.err.find("libSDL2") != std::string::npos; }
};

TEST_F(VdpenAndSdl, BatchAndHeadlessRunsNeverLoadIt) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"d", "/B"}, {"d", "/O"}, {"d", "/D", "/P"}}) {
    RunResult r = Vd(args, {"LD_DEBUG=libs", "VD_SCREEN=none"});
    EXPECT_EQ(r.status, 0) << args[1];
    EXPECT_FALSE(LoadsSdl(r)) << args[1];
  }
  // The counterpart to the loop: here the same search does find the library, which gives its
  // absence above a meaning. The dummy drivers let SDL open its window without a display or sound.
  RunResult shown = Vd({"d", "/D", "/P"}, {"LD_DEBUG=libs", "VD_SCREEN=window", "SDL_VIDEODRIVER=dummy",
                                          "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_TRUE(LoadsSdl(shown));
}

// Without a terminal and without a display the menus say what is missing
// and end with status 1; batch work needs no screen, and a script of keys
// runs as with VD_SCREEN=none.
TEST_F(VdpenAndSdl, WithoutAnyScreenTheMenusSayWhatIsMissing) {
  const std::string missing = "VD_SDL_LIBRARY=/nonexistent/libSDL2-2.0.so.0";
  const std::string tail = "; VD_SCREEN=none runs without one\n";
  const struct {
    const char* what;
    std::vector<std::string> args, env;
    int status;
    std::string err;
  } cases[] = {
      {"nothing", {"d"}, {"VD_SCREEN=", "DISPLAY=", "WAYLAND_DISPLAY="}, 1,
       "vdpen: no screen to show: the standard input and output are not a terminal, and no display is set "
       "(DISPLAY, WAYLAND_DISPLAY)" + tail},
      {"no window", {"d"}, {"VD_SCREEN=", "DISPLAY=:99", missing}, 1,
       "vdpen: no screen to show: the standard input and output are not a terminal, and the window cannot be "
       "opened: SDL2 cannot be loaded"},
      {"terminal asked for", {"d"}, {"VD_SCREEN=terminal"}, 1,
       "vdpen: VD_SCREEN=terminal: the terminal cannot be opened: the standard input and output are not a terminal\n"},
      {"batch", {"d", "/B"}, {"VD_SCREEN=", "DISPLAY=", "WAYLAND_DISPLAY="}, 0, ""},
      {"keys", {"d"}, {"VD_SCREEN=", "DISPLAY=", "WAYLAND_DISPLAY=", "VD_KEYS=F2"}, 0, ""},
  };
  for (const auto& c : cases) {
    RunResult r = Vd(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.what;
    // Compares just the beginning, since the reason why a library did not load may follow.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.what;
    // An empty text is the beginning of any output, so silence has to be checked on its own.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.what;
    }
  }
}

TEST_F(VdpenAndSdl, AMissingLibraryIsNoWindow) {
  const std::string missing = "VD_SDL_LIBRARY=/nonexistent/libSDL2-2.0.so.0";
  RunResult asked = Vd({"d", "/D", "/P"}, {missing, "VD_SCREEN=window", "VD_SNAPSHOT=asked.png"});
  EXPECT_EQ(asked.status, 0);
  EXPECT_NE(asked.err.find("vdpen: VD_SCREEN=window: the window cannot be opened: SDL2 cannot be loaded"), std::string::npos)
      << asked.err;
  testing_support::Picture picture;
  EXPECT_TRUE(testing_support::ReadPng(dir / "asked.png", &picture));
  // Without a choice and without a terminal the picture goes nowhere, silently.
  RunResult chosen = Vd({"d", "/D", "/P"}, {missing, "DISPLAY=:99", "VD_SNAPSHOT=chosen.png"});
  EXPECT_EQ(chosen.status, 0);
  EXPECT_EQ(chosen.err, "");
  // Both runs fall back to drawing without a window and must give the same picture. They differ in
  // what they say: a window asked for by name is worth a message, one that was merely tried is
  // not.
  EXPECT_EQ(Read("asked.png"), Read("chosen.png"));
}
