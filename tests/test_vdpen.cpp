// vdpen's batch course, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/drawings.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::RunResult;
using testing_support::ScratchDir;

const std::string kVdpen = testing_support::BuiltProgram("converter/vdpen");
const std::string kAbnormal = "Abnormal program termination\r\n";

using test_drawings::FourCommands;

// A drawing whose plot file is larger than one disk buffer.
vdwrite::Drawing ManyLines() {
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 0, "T", "");
  vdwrite::Colour(d, 1);
  for (int i = 0; i < 4000; ++i) vdwrite::Line(d, (i * 37) % 32000, (i * 53) % 24000);
  return d;
}

class Vdpen : public ::testing::Test {
 protected:
  RunResult Vd(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), kVdpen);
    return testing_support::Run(args, dir.path(), env);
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
  EXPECT_EQ(Read("house.plt"), "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 80,90\r\nPA 80,30\r\n");
  r = Vd({"HOUSE.VD", "/o", "Optimal"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Read("optimal.plt"), "SC .03937,.03937\r\nSP 2\r\nMA 80,30\r\nPA 80,90\r\nPA 40,90\r\n");
  r = Vd({"house", "/L:320", "/B", "big.plt"});
  EXPECT_EQ(Read("big.plt"), "SC .03937,.03937\r\nSP 2\r\nMA 80,180\r\nPA 160,180\r\nPA 160,60\r\n");
}

TEST_F(Vdpen, FindsFilesWhateverTheirCase) {
  mkdir((dir / "Pics").c_str(), 0755);
  Write(FourCommands(), "Pics/House.VD");
  RunResult r = Vd({"Pics/House.VD", "/B"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Read("Pics/house.plt").empty());
  // The scratch folder's name holds a point, so no extension is added to these.
  r = Vd({dir.path() + "/pics/HOUSE.vd", "/B", dir.path() + "/PICS/abs.plt"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Read("Pics/abs.plt").empty());
}

TEST_F(Vdpen, RefusedDrawingsEndWithTheirMessageAndStatus3) {
  testing_support::WriteFile(dir / "short.vd", std::string("\0\0", 2));
  mkdir((dir / "folder.vd").c_str(), 0755);
  Write(FourCommands(), "good.vd");
  struct { std::vector<std::string> args; const char* message; } cases[] = {
      {{"short", "/B"}, "Неверный формат файла с данными"},
      {{"missing", "/O"}, "Не могу открыть файл"},
      {{"folder.vd", "/B"}, "Не могу открыть файл"},
      {{"/B"}, "Нет проверенного файла!"},
      {{"good", "/L:.1", "/B"}, "Заданы некорректные размеры изображения"},
      {{"good", "/O", "no/such/dir/out"}, "Не могу открыть файл для записи"},
  };
  for (const auto& c : cases) {
    RunResult r = Vd(c.args);
    EXPECT_EQ(r.status, 3) << c.args[0];
    EXPECT_EQ(r.out, std::string("\n *** ") + c.message + " ***\n");
    EXPECT_EQ(r.err, kAbnormal);
  }
}

TEST_F(Vdpen, MessagesCanLeaveAsCp866) {
  RunResult r = Vd({"/B"}, {"VD_CODEPAGE=866"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "\n *** \x8D\xA5\xE2 \xAF\xE0\xAE\xA2\xA5\xE0\xA5\xAD\xAD\xAE\xA3\xAE \xE4\xA0\xA9\xAB\xA0! ***\n");
}

TEST_F(Vdpen, FullDiskIsAWriteError) {
  Write(ManyLines(), "many.vd");
  Write(FourCommands(), "few.vd");
  ASSERT_EQ(symlink("/dev/full", (dir / "full.plt").c_str()), 0);
  for (const char* mode : {"/B", "/O"}) {
    RunResult r = Vd({"many", "full.plt", mode});
    EXPECT_EQ(r.status, 3) << mode;
    EXPECT_EQ(r.out, "\n *** Ошибка записи ***\n") << mode;
    // Everything fits in the buffer, so the failure comes with the close.
    r = Vd({"few", "full.plt", mode});
    EXPECT_EQ(r.status, 3) << mode;
    EXPECT_EQ(r.out, "\n *** Ошибка при дисковой операции ***\n") << mode;
  }
}

TEST_F(Vdpen, TooLittleMemory) {
  Write(FourCommands(), "house.vd");
  struct { const char* heap; const char* mode; const char* message; } cases[] = {
      {"VD_FARHEAP=30000", "/B", "Мало памяти для буфеpа диска"},
      {"VD_FARHEAP=100000", "/O", "Мало памяти для оптимизации"},
      {"VD_FARHEAP=120000", "/O", "Не могу открыть файл для записи"},
      {"VD_FARHEAP=50000", "/B", "Не могу открыть файл для записи"},
  };
  for (const auto& c : cases) {
    RunResult r = Vd({"house", c.mode}, {c.heap});
    EXPECT_EQ(r.status, 3) << c.heap;
    EXPECT_EQ(r.out, std::string("\n *** ") + c.message + " ***\n") << c.heap;
  }
  EXPECT_EQ(Vd({"house", "/O"}, {"VD_FARHEAP=180000"}).status, 0);
}

TEST_F(Vdpen, PrintsItsUsage) {
  RunResult r = Vd({"/?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Command string:"), std::string::npos);
  EXPECT_NE(r.out.find("Преобразование"), std::string::npos) << "the banner leaves in UTF-8";
  for (const char* option : {"/X", "/L250", "/"}) {
    r = Vd({"house", option, "/B"});
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_NE(r.out.find("Command string:"), std::string::npos);
    EXPECT_FALSE(std::ifstream(dir / "house.plt").good());
  }
}

TEST_F(Vdpen, RefusesToRunWhenItsFileIsDamaged) {
  std::string image = testing_support::ReadFile(kVdpen);
  ASSERT_GT(image.size(), 10000u);
  std::string copy = dir / "vdpen";
  testing_support::WriteFile(copy, image);
  chmod(copy.c_str(), 0755);
  Write(FourCommands(), "house.vd");
  EXPECT_EQ(testing_support::Run({copy, "house", "/B"}, dir.path()).status, 0) << "an intact copy runs";
  image[image.size() / 2] ^= 0x01;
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
  bool LoadsSdl(const RunResult& r) { return r.err.find("libSDL2") != std::string::npos; }
};

TEST_F(VdpenAndSdl, BatchAndHeadlessRunsNeverLoadIt) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"d", "/B"}, {"d", "/O"}, {"d", "/D", "/P"}}) {
    RunResult r = Vd(args, {"LD_DEBUG=libs", "VD_SCREEN=none"});
    EXPECT_EQ(r.status, 0) << args[1];
    EXPECT_FALSE(LoadsSdl(r)) << args[1];
  }
  RunResult shown = Vd({"d", "/D", "/P"}, {"LD_DEBUG=libs", "VD_SCREEN=window", "SDL_VIDEODRIVER=dummy",
                                          "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_TRUE(LoadsSdl(shown));
}

TEST_F(VdpenAndSdl, AMissingLibraryIsNoWindow) {
  const std::string missing = "VD_SDL_LIBRARY=/nonexistent/libSDL2-2.0.so.0";
  RunResult asked = Vd({"d", "/D", "/P"}, {missing, "VD_SCREEN=window", "VD_SNAPSHOT=asked.png"});
  EXPECT_EQ(asked.status, 0);
  EXPECT_NE(asked.err.find("VD_SCREEN: the window cannot be opened: SDL2 cannot be loaded"), std::string::npos)
      << asked.err;
  testing_support::Picture picture;
  EXPECT_TRUE(testing_support::ReadPng(dir / "asked.png", &picture));
  // Without a choice and without a terminal the picture goes nowhere, silently.
  RunResult chosen = Vd({"d", "/D", "/P"}, {missing, "DISPLAY=:99", "VD_SNAPSHOT=chosen.png"});
  EXPECT_EQ(chosen.status, 0);
  EXPECT_EQ(chosen.err, "");
  EXPECT_EQ(Read("asked.png"), Read("chosen.png"));
}
