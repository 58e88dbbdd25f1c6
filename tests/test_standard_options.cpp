// --help, --version and an unknown --option, the same in every program, and
// answered before a screen, a terminal or the command line's files are looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/drawings.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::RunResult;
using testing_support::ScratchDir;

struct Program {
  const char* name;
  const char* built;
  const char* help_says;  // a piece of its --help
};

const Program kPrograms[] = {
    {"vdpen", "converter/vdpen", "/L:nnn.n - screen width"},
    {"vdshow", "vdshow/vdshow", "/C:nn - circle brush"},
    {"vdquick", "vdquick/vdquick", "VDQUICK filename"},
    {"vdshower", "winviewer/vdshower", "Usage: vdshower"},
    {"vdplot", "vdplot/vdplot", "Usage: vdplot COMMAND"},
};

class StandardOptions : public ::testing::Test {
 protected:
  // Runs a program with no screen chosen, no display and no terminal.
  RunResult Run(const Program& p, std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "VD_SCREEN", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                     testing_support::BuiltProgram(p.built)};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing_support::Run(argv, dir.path());
  }
  bool Built(const Program& p) { return access(testing_support::BuiltProgram(p.built).c_str(), X_OK) == 0; }
  ScratchDir dir;
};

TEST_F(StandardOptions, HelpVersionAndUnknownOptions) {
  for (const Program& p : kPrograms) {
    if (!Built(p)) continue;
    RunResult r = Run(p, {"--help"});
    EXPECT_EQ(r.status, 0) << p.name;
    EXPECT_NE(r.out.find(p.help_says), std::string::npos) << p.name << ": " << r.out;
    EXPECT_NE(r.out.find("--version"), std::string::npos) << p.name;
    EXPECT_EQ(r.err, "") << p.name;

    r = Run(p, {"--version"});
    EXPECT_EQ(r.status, 0) << p.name;
    EXPECT_EQ(r.out, std::string(p.name) + " (VD tools) " VD_VERSION "\n");
    EXPECT_EQ(r.err, "") << p.name;

    r = Run(p, {"--bogus", "--help"});
    EXPECT_EQ(r.status, 1) << p.name;
    EXPECT_EQ(r.out, "") << p.name;
    EXPECT_EQ(r.err, std::string(p.name) + ": unknown option \"--bogus\" (" + p.name + " --help lists the options)\n");

    // A control code typed into an option does not reach the terminal.
    r = Run(p, {"--\x1b[2J"});
    EXPECT_EQ(r.status, 1) << p.name;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << p.name;
  }
}

// The DOS programs and vdshower look at the whole command line, up to a "--";
// vdplot's commands answer their own options.
TEST_F(StandardOptions, WhereTheyAreLookedFor) {
  vdwrite::WriteFile(test_drawings::FourCommands(), dir / "house.vd");
  const Program& vdpen = kPrograms[0];
  RunResult r = Run(vdpen, {"house", "/B", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Command string:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "house.plt")) << "nothing else was done";
  EXPECT_EQ(Run(vdpen, {"house", "/B", "--", "--help"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "--help.plt")) << "after --, a name";

  const Program& vdplot = kPrograms[4];
  if (!Built(vdplot)) return;
  r = Run(vdplot, {"stats", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("stats"), std::string::npos);
  EXPECT_EQ(r.out.find("Commands:"), std::string::npos) << "the command's own help";
}

TEST_F(StandardOptions, ANameBeginningWithDashesFollowsTheEndOfOptions) {
  vdwrite::WriteFile(test_drawings::FourCommands(), dir / "--house.vd");
  const Program& vdpen = kPrograms[0];
  RunResult r = Run(vdpen, {"--", "--house", "/B"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "--house.plt"));
  std::filesystem::remove(dir / "--house.plt");
  EXPECT_EQ(Run(vdpen, {"./--house.vd", "/O"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "--house.plt"));
  // A single dash is still ignored before "--", as it always was.
  r = Run(vdpen, {"-house", "/B"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "vdpen: Нет проверенного файла!\nAbnormal program termination\r\n");
}

}  // namespace
