// The settings that take one of a few values, as every program reads them.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace {

using testing_support::RunResult;
using testing_support::ScratchDir;

// An absolute path, because the programs run inside a scratch folder.
const std::string kHouse = std::string(VD_SOURCE_DIR) + "/samples/house.vd";
// Set apart from the status 1 of a window that cannot load its module, so a caller can tell a
// mistyped setting from other failures.
constexpr int kUnknownSetting = 78;

// Runs a built program in `dir` with the given settings, putting its full path in front of the
// arguments.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const ScratchDir& dir) {
  std::vector<std::string> argv = {testing_support::BuiltProgram(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing_support::Run(argv, dir.path(), env);
}

struct Program {
  const char* path;
  std::vector<std::string> args;
};
// Each program with arguments for a run that needs nobody at the keyboard. The tests pick out
// vdshower by its path, since it reads other settings and values than the three DOS programs.
const Program kPrograms[] = {
    {"converter/vdpen", {kHouse, "/D", "/P"}},
    {"vdshow/vdshow", {kHouse, "/P", "/S"}},
    {"vdquick/vdquick", {kHouse}},
    {"winviewer/vdshower", {kHouse}},
};

TEST(Settings, AnUnknownValueIsNamedAndEndsWithItsOwnStatus) {
  struct { const char* setting; const char* message; bool vdshower; } cases[] = {
      {"VD_ADAPTER=herc", "VD_ADAPTER=herc: unknown value; allowed: vga, ega, ega64, cga, mono, mcga, vga-mono\n",
       false},
      {"VD_SCREEN=windwo", "VD_SCREEN=windwo: unknown value; allowed: terminal, window, none\n", false},
      {"VD_CODEPAGE=1251", "VD_CODEPAGE=1251: unknown value; allowed: 866\n", false},
      {"VD_TERMINAL_IMAGES=pictures",
       "VD_TERMINAL_IMAGES=pictures: unknown value; allowed: auto, sixel, kitty, blocks\n", false},
      {"VD_SOUND=quiet", "VD_SOUND=quiet: unknown value; allowed: on, off\n", false},
      {"VD_SCREEN=windwo", "VD_SCREEN=windwo: unknown value; allowed: terminal, window, none\n", true},
      {"VD_ASPECT=4", "VD_ASPECT=4: unknown value; allowed: x:y, each a whole number from 1 to 1000\n", true},
      {"VD_ASPECT=0:3", "VD_ASPECT=0:3: unknown value; allowed: x:y, each a whole number from 1 to 1000\n", true},
  };
  ScratchDir dir;
  for (const Program& p : kPrograms) {
    const bool vdshower = std::string(p.path) == "winviewer/vdshower";
    for (const auto& c : cases) {
      // A case runs only on the programs it is meant for: five settings on three DOS programs and
      // three on vdshower make 18 runs.
      if (c.vdshower != vdshower) continue;
      RunResult r = RunProgram(p.path, p.args, {c.setting, "VD_SNAPSHOT=" + (dir / "shot.png")}, dir);
      EXPECT_EQ(r.status, kUnknownSetting) << p.path << " " << c.setting;
      // Compared in full, so the message must come once and alone, and the refusal must happen
      // before anything is printed.
      EXPECT_EQ(r.err, c.message) << p.path;
      EXPECT_EQ(r.out, "") << p.path;
    }
  }
}

TEST(Settings, KnownValuesAreTakenInAnyLetterCase) {
  // The height of the snapshot shows which adapter was really taken: 350 lines for EGA and 200 for
  // CGA.
  struct { const char* adapter; int height; } cases[] = {{"VD_ADAPTER=EGA", 350}, {"VD_ADAPTER=Cga", 200}};
  ScratchDir dir;
  for (const Program& p : kPrograms) {
    if (std::string(p.path) == "winviewer/vdshower") continue;
    for (const auto& c : cases) {
      RunResult r = RunProgram(p.path, p.args, {c.adapter, "VD_SCREEN=NONE", "VD_SNAPSHOT=" + (dir / "s.png")}, dir);
      EXPECT_EQ(r.status, 0) << p.path << " " << c.adapter << r.err;
      testing_support::Picture shot;
      // Stops the test if there is no readable picture, as the height below would mean nothing.
      ASSERT_TRUE(testing_support::ReadPng(dir / "s.png", &shot)) << p.path;
      EXPECT_EQ(shot.height, c.height) << p.path << " " << c.adapter;
    }
  }
  RunResult r = RunProgram("winviewer/vdshower", {kHouse}, {"VD_SCREEN=None", "VD_SNAPSHOT=" + (dir / "w.png")}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // A VD_SCREEN=terminal meant for the DOS programs leaves vdshower to its window.
  r = RunProgram("winviewer/vdshower", {kHouse}, {"VD_SCREEN=terminal", "DISPLAY=", "WAYLAND_DISPLAY="}, dir);
  // The run still fails for want of a display, but not with the status of a refused value, so the
  // setting itself was accepted.
  EXPECT_NE(r.status, kUnknownSetting);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  r = RunProgram("converter/vdpen", {kHouse, "/B", dir / "h.plt"}, {"VD_CODEPAGE=", "VD_ADAPTER="}, dir);
  EXPECT_EQ(r.status, 0) << r.err;  // empty is unset
}

// FLTK comes with the window: its module missing is said plainly, and the
// module found beside the program resolves against it, so that only the
// display it cannot reach stops it.
TEST(Settings, TheWindowLoadsFltkWhenItOpens) {
  ScratchDir dir;
  // No X server is expected at this display number, so the window cannot open even on a desktop
  // machine.
  const std::vector<std::string> no_server = {"VD_SCREEN=window", "DISPLAY=:93517"};
  std::vector<std::string> missing = no_server;
  // Points the loader at a module that does not exist, and the message must name that path.
  missing.push_back("VD_FLTK_SCREEN=" + (dir / "none.so"));
  RunResult r = RunProgram("winviewer/vdshower", {kHouse}, missing, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("FLTK cannot be loaded"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("none.so"), std::string::npos) << r.err;
  // The same run without the override. It has to get past loading, so the failure left is the
  // display's, named by its number.
  r = RunProgram("winviewer/vdshower", {kHouse}, no_server, dir);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err.find("cannot be loaded"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(":93517"), std::string::npos) << r.err;  // FLTK's own word on the display
}

}  // namespace
