// The outside programs and the command interpreter, run for real: small
// stand-in scripts on the search path record what reaches them.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/bios.h"
#include "converter/settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "converter/programs.h"
#include "converter/startup.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/machine/dos.h"
#include "pc/machine/frontend.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/registers.h"
#include "pc/host/devices.h"
#include "pc/host/program.h"
#include "pc/machine/video.h"
#include "tests/kit_harness.h"
#include "tests/support.h"

namespace {

using kit_harness::AllAttributes;
using kit_harness::FillScreen;
using kit_harness::hand;
using kit_harness::Screen;
using kit_harness::TextAt;
using kit_harness::Type;
using kit_harness::WholeScreen;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// Writes a script that logs its name, its argument count and each argument
// in brackets, then ends with $VD_TEST_STATUS (0 when unset).
void WriteStandIn(const std::string& path, const std::string& name) {
  WriteFile(path, "#!/bin/sh\n{ printf '%s %d\\n' '" + name +
                      "' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >> \"$VD_TEST_LOG\"\n"
                      "exit ${VD_TEST_STATUS:-0}\n");
  chmod(path.c_str(), 0755);
}

// The text of message `code` where the error window writes it.
std::string MessageShown(const Screen& s, int16_t code) {
  const std::string_view text = MessageText(code);
  const int x = 40 - (static_cast<int>(text.size()) + 4) / 2 + 2;
  return TextAt(s, x, 11, static_cast<int>(text.size()));
}

class Programs : public kit_harness::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ConverterSettings.BatchMode = 0;
    mkdir(bin.c_str(), 0755);
    mkdir(empty.c_str(), 0755);
    for (const char* name : {"VIEW", "PLOT", "RV-17", "fakeshell", "othershell"}) WriteStandIn(bin + "/" + name, name);
    Keep("PATH");
    Keep("COMSPEC");
    Keep("SHELL");
    for (const char* setting : {"VD_VIEW", "VD_PLOT", "VD_RV17"}) {
      Keep(setting);
      unsetenv(setting);
    }
    saved_program_path = ProgramPath;
    ProgramPath = scratch / "self/vdpen";
    setenv("PATH", (bin + ":" + saved[0].second).c_str(), 1);
    unsetenv("COMSPEC");
    setenv("SHELL", (bin + "/fakeshell").c_str(), 1);
    setenv("VD_TEST_LOG", log.c_str(), 1);
    unsetenv("VD_TEST_STATUS");
    ConverterSettings.DrawingChecked = true;
    ConverterSettings.PlotWritten = true;
    ConverterSettings.PlotName = "house.plt";
    FirstScreenFontResult = kFontNotOpened;
    FillScreen();
    before = WholeScreen();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    unsetenv("VD_TEST_STATUS");
    ProgramPath = saved_program_path;
    KitTest::TearDown();
  }
  void Keep(const char* name) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? value : "");
  }
  std::string Log() { return access(log.c_str(), F_OK) == 0 ? ReadFile(log) : ""; }
  void ClearLog() { unlink(log.c_str()); }

 public:
  ScratchDir scratch;
  const std::string bin = scratch / "bin";
  const std::string empty = scratch / "empty";
  const std::string log = scratch / "log";
  std::vector<std::pair<std::string, std::string>> saved;
  std::string saved_program_path;
  Screen before;
};

TEST_F(Programs, EachProgramGetsThePlotFileAsItsOneArgument) {
  const struct {
    const char* prefix;
    const char* logged;
  } cases[] = {
      {"VIEW ", "VIEW 1\n[house.plt]\n"},
      {"PLOT ", "PLOT 1\n[house.plt]\n"},
      {"RV-17 ", "RV-17 1\n[house.plt]\n"},
      {"VIEW", "VIEW 1\n[house.plt]\n"},
  };
  for (const auto& c : cases) {
    ClearLog();
    RunWithPlotFile(c.prefix);
    EXPECT_EQ(Log(), c.logged) << c.prefix;
    EXPECT_EQ(WholeScreen(), before) << c.prefix << ": the screen comes back exactly";
    EXPECT_FALSE(pc::CursorVisible()) << c.prefix;
    EXPECT_EQ(pc::VideoMode(), 3) << c.prefix;
  }
}

// No character of the name is read by a command interpreter.
TEST_F(Programs, AHostileNameReachesTheProgramUnchanged) {
  const std::string trap = scratch / "trap";
  const std::string names[] = {
      "my plot 'one' \"two\"; $(touch " + trap + ") && touch " + trap + " | x `touch " + trap + "` > " + trap +
          ".plt",
      "-n.plt",
      "a\\b c.plt",
  };
  for (const std::string& name : names) {
    ClearLog();
    ConverterSettings.PlotName = name;
    RunWithPlotFile("PLOT ");
    EXPECT_EQ(Log(), "PLOT 1\n[" + name + "]\n");
    EXPECT_NE(access(trap.c_str(), F_OK), 0) << "something ran the name as a command";
    EXPECT_EQ(WholeScreen(), before);
  }
  // A CP866 name leaves as UTF-8.
  ClearLog();
  std::string cp866;
  ASSERT_TRUE(pc::Utf8ToCp866("дом.plt", cp866));
  ConverterSettings.PlotName = cp866;
  RunWithPlotFile("VIEW ");
  EXPECT_EQ(Log(), "VIEW 1\n[дом.plt]\n");
}

TEST_F(Programs, ConfiguringPlotNeedsNoDrawing) {
  ConverterSettings.DrawingChecked = false;
  ConverterSettings.PlotWritten = false;
  ConfigurePlot();
  EXPECT_EQ(Log(), "PLOT 1\n[/I]\n");
  EXPECT_EQ(WholeScreen(), before);
}

TEST_F(Programs, RefusedBeforeADrawingOrAPlotFile) {
  const struct {
    bool checked, written;
    int16_t message;
  } cases[] = {{false, false, 14}, {false, true, 14}, {true, false, 9}};
  for (const auto& c : cases) {
    ConverterSettings.DrawingChecked = c.checked;
    ConverterSettings.PlotWritten = c.written;
    Type({"", "Esc"});
    RunWithPlotFile("VIEW ");
    ASSERT_EQ(hand.pictures.size(), 1u);
    EXPECT_EQ(MessageShown(hand.pictures[0].screen, c.message), MessageText(c.message)) << c.message;
    EXPECT_EQ(Log(), "") << "nothing runs";
    EXPECT_EQ(WholeScreen(), before);
  }
}

// A failure shows over the cleared screen the program left, before the
// converter's screen comes back.
TEST_F(Programs, AFailedRunGivesMessage5) {
  struct Case {
    const char* why;
    void (*prepare)(Programs&);
    void (*run)();
  } cases[] = {
      {"status 3", [](Programs&) { setenv("VD_TEST_STATUS", "3", 1); }, [] { RunWithPlotFile("RV-17 "); }},
      {"PLOT /I status 3", [](Programs&) { setenv("VD_TEST_STATUS", "3", 1); }, [] { ConfigurePlot(); }},
      // It ran: an ending of 127 is its own, not a program that was not found.
      {"status 127", [](Programs&) { setenv("VD_TEST_STATUS", "127", 1); }, [] { RunWithPlotFile("VIEW "); }},
  };
  for (const Case& c : cases) {
    c.prepare(*this);
    Type({"", "Esc"});
    c.run();
    ASSERT_EQ(hand.pictures.size(), 1u) << c.why;
    const Screen& shown = hand.pictures[0].screen;
    EXPECT_EQ(MessageShown(shown, 5), MessageText(5)) << c.why;
    EXPECT_EQ(TextAt(shown, 1, 2, 80), std::string(80, ' ')) << c.why << ": the cleared screen";
    EXPECT_TRUE(AllAttributes(shown, 1, 2, 80, 0x07)) << c.why;
    EXPECT_EQ(WholeScreen(), before) << c.why;
    EXPECT_FALSE(pc::CursorVisible()) << c.why;
    unsetenv("VD_TEST_STATUS");
  }
}

std::string Cp866(const char* utf8) {
  std::string s;
  EXPECT_TRUE(pc::Utf8ToCp866(utf8, s)) << utf8;
  return s;
}

// A program that cannot be started: its name and why stand on the cleared
// screen, as a command interpreter would say it, until a key; then message 5.
TEST_F(Programs, AProgramThatCannotStartSaysWhyUntilAKey) {
  struct Case {
    const char* why;
    void (*prepare)(Programs&);
    void (*run)();
    int row;  // where the cursor stood when it was said
    std::string said;
  } cases[] = {
      {"not runnable", [](Programs& t) { WriteFile(t.bin + "/PLOT", "#!/etc/passwd\n"); }, [] { ConfigurePlot(); },
       2, "PLOT: Permission denied"},
      {"no shell", [](Programs& t) { setenv("COMSPEC", (t.empty + "/noshell").c_str(), 1); }, [] { RunShell(); },
       5, ""},
  };
  for (Case& c : cases) {
    if (c.said.empty()) c.said = empty + "/noshell: No such file or directory";
    c.prepare(*this);
    Type({"", "F1", "Esc"});  // an extended key is used up whole
    c.run();
    ASSERT_EQ(hand.pictures.size(), 2u) << c.why;
    const Screen& waiting = hand.pictures[0].screen;
    EXPECT_EQ(TextAt(waiting, 1, c.row, static_cast<int>(c.said.size())), c.said) << c.why;
    const std::string key = Cp866("Нажмите любую клавишу для продолжения");
    EXPECT_EQ(TextAt(waiting, 1, c.row + 1, static_cast<int>(key.size())), key) << c.why;
    EXPECT_EQ(TextAt(waiting, 1, 1, 80), std::string(80, ' ')) << c.why;
    const Screen& message = hand.pictures[1].screen;
    EXPECT_EQ(MessageShown(message, 5), MessageText(5)) << c.why;
    EXPECT_EQ(TextAt(message, 1, c.row, static_cast<int>(c.said.size())), c.said) << c.why << ": under the message";
    for (int y = 1; y <= 24; ++y) EXPECT_EQ(TextAt(WholeScreen(), 1, y, 80), TextAt(before, 1, y, 80)) << c.why;
    RestoreRect(1, 25, 80, 25, before.data() + 24 * 160);
    setenv("PATH", (bin + ":" + saved[0].second).c_str(), 1);
    WriteStandIn(bin + "/PLOT", "PLOT");
    unsetenv("COMSPEC");
  }
  EXPECT_EQ(Log(), "");
}

// Without VIEW and PLOT on the search path, vdplot takes their place: found
// on the search path, else beside the running program.
TEST_F(Programs, VdplotStandsInForViewAndPlot) {
  const std::string only = scratch / "only";
  const std::string self = scratch / "self";
  mkdir(only.c_str(), 0755);
  mkdir(self.c_str(), 0755);
  WriteStandIn(only + "/vdplot", "vdplot");
  WriteStandIn(self + "/vdplot", "vdplot beside");
  WriteStandIn(bin + "/vdplot", "vdplot");
  const struct {
    const char* path;  // "bin": VIEW, PLOT and vdplot there
    void (*run)();
    const char* logged;
  } cases[] = {
      {"only", [] { RunWithPlotFile("VIEW "); }, "vdplot 2\n[view]\n[house.plt]\n"},
      {"only", [] { RunWithPlotFile("PLOT "); }, "vdplot 2\n[send]\n[house.plt]\n"},
      {"only", [] { ConfigurePlot(); }, "vdplot 1\n[setup]\n"},
      {"empty", [] { RunWithPlotFile("VIEW "); }, "vdplot beside 2\n[view]\n[house.plt]\n"},
      {"empty", [] { ConfigurePlot(); }, "vdplot beside 1\n[setup]\n"},
      {"bin", [] { RunWithPlotFile("VIEW "); }, "VIEW 1\n[house.plt]\n"},
      {"bin", [] { ConfigurePlot(); }, "PLOT 1\n[/I]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    ClearLog();
    setenv("PATH", (scratch / c.path).c_str(), 1);
    c.run();
    EXPECT_EQ(Log(), c.logged);
    EXPECT_EQ(WholeScreen(), before);
  }
  // RV-17 has no stand-in: it is looked for on the search path and beside
  // vdpen.
  WriteStandIn(self + "/RV-17", "RV-17 beside");
  setenv("PATH", only.c_str(), 1);
  ClearLog();
  RunWithPlotFile("RV-17 ");
  EXPECT_EQ(Log(), "RV-17 beside 1\n[house.plt]\n");
}

// In the build tree vdpen is build/converter/vdpen and vdplot
// build/vdplot/vdplot: found there too.
TEST_F(Programs, VdplotIsFoundInTheBuildTree) {
  const std::string build = scratch / "build";
  std::filesystem::create_directories(build + "/converter");
  std::filesystem::create_directories(build + "/vdplot");
  WriteStandIn(build + "/vdplot/vdplot", "built vdplot");
  ProgramPath = build + "/converter/vdpen";
  setenv("PATH", empty.c_str(), 1);
  RunWithPlotFile("PLOT ");
  EXPECT_EQ(Log(), "built vdplot 2\n[send]\n[house.plt]\n");
  EXPECT_EQ(WholeScreen(), before);
}

// The text of the error window's rows 10 to 15, blanks and frame cut away.
std::vector<std::string> ErrorWindowLines(const Screen& s) {
  std::vector<std::string> lines;
  const std::string frame = Cp866("║");
  for (int y = 10; y <= 15; ++y) {
    std::string row = TextAt(s, 1, y, 80);
    const std::size_t left = row.find(frame);
    if (left == std::string::npos) break;  // past the bottom of the frame
    const std::size_t right = row.find(frame, left + 1);
    if (right == std::string::npos) break;
    row = row.substr(left + 1, right - left - 1);
    const std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    lines.push_back(row.substr(first, row.find_last_not_of(' ') - first + 1));
  }
  return lines;
}

// A program found nowhere is one message in the error window: what is
// missing and where it was looked for; one key closes it, nothing runs.
TEST_F(Programs, AProgramNotFoundIsOneMessageSayingWhereItWasLookedFor) {
  const std::string self = scratch / "self";
  const struct {
    void (*run)();
    std::vector<std::string> lines;
  } cases[] = {
      {[] { RunWithPlotFile("VIEW "); },
       {Cp866("Не найдены ни VIEW, ни vdplot"), Cp866("Искали в PATH и в папках:"), self, scratch / "vdplot"}},
      {[] { ConfigurePlot(); },
       {Cp866("Не найдены ни PLOT, ни vdplot"), Cp866("Искали в PATH и в папках:"), self, scratch / "vdplot"}},
      {[] { RunWithPlotFile("RV-17 "); }, {Cp866("Не найдена программа RV-17"), Cp866("Искали в PATH и в папках:"), self}},
  };
  setenv("PATH", empty.c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    Type({"", "Esc"});
    c.run();
    ASSERT_EQ(hand.pictures.size(), 1u) << "one acknowledgement";
    EXPECT_EQ(ErrorWindowLines(hand.pictures[0].screen), c.lines);
    EXPECT_EQ(WholeScreen(), before);
  }
  // A setting that names a missing program says so in the same way.
  setenv("VD_VIEW", "nosuchviewer --fit", 1);
  Type({"", "Esc"});
  RunWithPlotFile("VIEW ");
  ASSERT_EQ(hand.pictures.size(), 1u);
  EXPECT_EQ(ErrorWindowLines(hand.pictures[0].screen),
            (std::vector<std::string>{Cp866("Не найдена программа nosuchviewer"), Cp866("Искали в PATH")}));
  unsetenv("VD_VIEW");
  // In English, and with a folder too long for the window cut at its start.
  pc::SetTextLanguage(pc::Language::kEnglish);
  ProgramPath = "/" + std::string(90, 'f') + "/vdpen";
  Type({"", "Esc"});
  RunWithPlotFile("RV-17 ");
  pc::SetTextLanguage(pc::Language::kRussian);
  ASSERT_EQ(hand.pictures.size(), 1u);
  EXPECT_EQ(ErrorWindowLines(hand.pictures[0].screen),
            (std::vector<std::string>{"Program RV-17 not found", "Looked on PATH and in:", "..." + std::string(67, 'f')}));
  EXPECT_EQ(Log(), "");
}

// VD_VIEW, VD_PLOT and VD_RV17 name a program and its words, split at
// blanks and quotes only, never read by a command interpreter; the plot
// file's name comes last.
TEST_F(Programs, SettingsNameOtherPrograms) {
  for (const char* name : {"myview", "myplot", "rv"}) WriteStandIn(bin + "/" + name, name);
  const std::string trap = scratch / "trap";
  const struct {
    const char* setting;
    std::string value;
    void (*run)();
    std::string logged;
  } cases[] = {
      {"VD_VIEW", "myview --fit 'two words'", [] { RunWithPlotFile("VIEW "); },
       "myview 3\n[--fit]\n[two words]\n[house.plt]\n"},
      {"VD_PLOT", "  myplot   -q\t\"/dev/tty S0\" ", [] { RunWithPlotFile("PLOT "); },
       "myplot 3\n[-q]\n[/dev/tty S0]\n[house.plt]\n"},
      {"VD_PLOT", "myplot", [] { ConfigurePlot(); }, "myplot 1\n[/I]\n"},
      {"VD_RV17", "rv", [] { RunWithPlotFile("RV-17 "); }, "rv 1\n[house.plt]\n"},
      {"VD_VIEW", "myview ; touch " + trap + " $(touch " + trap + ")", [] { RunWithPlotFile("VIEW "); },
       "myview 6\n[;]\n[touch]\n[" + trap + "]\n[$(touch]\n[" + trap + ")]\n[house.plt]\n"},
      {"VD_VIEW", "   ", [] { RunWithPlotFile("VIEW "); }, "VIEW 1\n[house.plt]\n"},
      {"VD_VIEW", "myview", [] { RunWithPlotFile("PLOT "); }, "PLOT 1\n[house.plt]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ClearLog();
    setenv(c.setting, c.value.c_str(), 1);
    c.run();
    unsetenv(c.setting);
    EXPECT_EQ(Log(), c.logged);
    EXPECT_EQ(WholeScreen(), before);
  }
  EXPECT_NE(access(trap.c_str(), F_OK), 0) << "a setting ran through a command interpreter";
}

// ---- The command interpreter ----

TEST_F(Programs, TheShellIsTheUsersInterpreterWithoutArguments) {
  const struct {
    const char* comspec;
    const char* shell;
    const char* logged;
  } cases[] = {
      {nullptr, "fakeshell", "fakeshell 0\n"},
      {"othershell", "fakeshell", "othershell 0\n"},
      {"", "fakeshell", "fakeshell 0\n"},
  };
  for (const auto& c : cases) {
    ClearLog();
    if (c.comspec) setenv("COMSPEC", c.comspec[0] ? (bin + "/" + c.comspec).c_str() : "", 1);
    else unsetenv("COMSPEC");
    setenv("SHELL", (bin + "/" + c.shell).c_str(), 1);
    RunShell();
    EXPECT_EQ(Log(), c.logged);
    EXPECT_EQ(TextAt(1, 1, 80 * 24), TextAt(before, 1, 1, 80 * 24)) << "rows 1 to 24 come back";
    for (int y = 1; y <= 24; ++y) EXPECT_EQ(TextAt(WholeScreen(), 1, y, 80), TextAt(before, 1, y, 80));
    EXPECT_EQ(TextAt(WholeScreen(), 1, 25, 80), std::string(80, ' ')) << "row 25 is not kept";
    // Row 25 is the caller's: put it back for the next round.
    RestoreRect(1, 25, 80, 25, before.data() + 24 * 160);
  }
}

// Seen where a shell that cannot start stops the converter for a key.
TEST_F(Programs, TheShellsPromptStandsOnTheClearedScreen) {
  setenv("COMSPEC", (empty + "/noshell").c_str(), 1);
  Type({"", "x", "Esc"});
  RunShell();
  ASSERT_EQ(hand.pictures.size(), 2u);
  const Screen& shown = hand.pictures[0].screen;
  const std::string prompt = Cp866(" Введите 'Exit' для возврата в конвертер");
  EXPECT_EQ(TextAt(shown, 1, 4, static_cast<int>(prompt.size())), prompt);
  // Readable: grey on black, on rows of blanks.
  for (int y : {1, 2, 3, 7}) EXPECT_EQ(TextAt(shown, 1, y, 80), std::string(80, ' ')) << y;
  EXPECT_TRUE(AllAttributes(shown, 1, 4, static_cast<int>(prompt.size()), 0x07)) << "the prompt in grey";
  for (int y = 1; y <= 24; ++y) EXPECT_EQ(TextAt(WholeScreen(), 1, y, 80), TextAt(before, 1, y, 80)) << y;
  RestoreRect(1, 25, 80, 25, before.data() + 24 * 160);
}

// A shell ends with the status of the last command typed into it: that is
// no failure of the converter's.
TEST_F(Programs, TheShellsOwnStatusIsNoFailure) {
  for (const char* status : {"1", "127"}) {
    setenv("VD_TEST_STATUS", status, 1);
    RunShell();
    EXPECT_TRUE(hand.pictures.empty()) << status << ": no message, no key wait";
    EXPECT_EQ(Log(), "fakeshell 0\n");
    for (int y = 1; y <= 24; ++y) EXPECT_EQ(TextAt(WholeScreen(), 1, y, 80), TextAt(before, 1, y, 80)) << y;
    RestoreRect(1, 25, 80, 25, before.data() + 24 * 160);
    ClearLog();
  }
}

// ---- The character set ----

TEST_F(Programs, TheUsersFontComesBackOnlyWhenItLoadedAtTheStart) {
  std::string glyphs(256 * 16, '\0');
  for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = static_cast<char>(i * 13 + 1);
  WriteFile(scratch / "16.lfn", glyphs);
  ProgramPath = scratch / "vdpen";
  ASSERT_EQ(pc::CharacterHeight(), 16);
  for (int16_t first : {kFontNotOpened, kFontLoaded}) {
    pc::SetAdapter(pc::Adapter::kVga);
    kit_harness::SetGuard();
    FillScreen();
    const Screen screen = WholeScreen();
    FirstScreenFontResult = first;
    RunWithPlotFile("VIEW ");
    EXPECT_EQ(WholeScreen(), screen);
    if (first == kFontLoaded) {
      ASSERT_NE(pc::UserFont(), nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(pc::UserFont()), glyphs.size()), glyphs);
    } else {
      EXPECT_EQ(pc::UserFont(), nullptr);
    }
  }
  ProgramPath.clear();
}

}  // namespace

// ---- The user's terminal ----

namespace handover {

// In a pseudo-terminal: the converter's screen shown, a program run that
// reports the terminal's modes and waits for a line, and the screen back.
[[noreturn]] void ConverterInTerminal() {
  setenv("VD_SCREEN", "terminal", 1);
  pc::SetAdapter(pc::Adapter::kVga);
  pc::ConnectHost();
  pc::StartFrontends("vdpen");
  PutText("MENU", 1, 1, 0x1F);
  pc::WaitForInput(0);
  PutText("PROMPT", 1, 3, 0x07);
  PutCursor(1, 4);
  const int status = pc::DosRunProgram("sh", {"-c", "stty -a; echo CHILD-RAN; read line; exit 4"});
  termios modes;
  tcgetattr(STDIN_FILENO, &modes);
  pc::WaitForInput(0);
  std::printf("STATUS=%d RAW=%d\n", status, (modes.c_lflag & (ICANON | ECHO)) == 0);
  std::fflush(stdout);
  std::_Exit(0);
}

// In a pseudo-terminal: the converter's screen shown, then `script` run
// with a prompt for a failure; prints the status it gave and whether a key
// was left for the converter.
[[noreturn]] void FailingProgramInTerminal(const char* script, bool scripted) {
  setenv("VD_SCREEN", "terminal", 1);
  if (scripted) setenv("VD_KEYS", "", 1);
  else unsetenv("VD_KEYS");
  pc::SetAdapter(pc::Adapter::kVga);
  pc::ConnectHost();
  pc::StartFrontends("vdpen");
  PutText("MENU", 1, 1, 0x1F);
  pc::WaitForInput(0);
  const int status = pc::DosRunProgram("sh", {"-c", script}, "PRESS-A-KEY\r\n");
  pc::WaitForInput(0);
  pc::Registers r;
  r.ax = 0x0100;
  pc::Int16(r);
  std::printf("STATUS=%d KEY-LEFT=%d\n", status, r.zero_flag ? 0 : 1);
  std::fflush(stdout);
  std::_Exit(0);
}

// Everything the terminal is sent until the converter ends; `answer` goes
// to its keyboard once `cue` has been sent.
std::string Transcript(int master, const std::string& cue, const std::string& answer) {
  std::string out;
  bool answered = false;
  char buffer[4096];
  for (;;) {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno == EINTR) continue;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    if (!answered && out.find(cue) != std::string::npos) {
      answered = true;
      if (write(master, answer.data(), answer.size()) < 0) break;
    }
  }
  return out;
}

// The command interpreter in a pseudo-terminal, as a person has it; prints
// the status that the run gave.
[[noreturn]] void ShellInTerminal() {
  const int status = pc::DosRunProgram("", {});
  std::printf("STATUS=%d\n", status);
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace handover

int EntriesIn(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
  }
  return n;
}

// "Exit", as the prompt asks, leaves bash and dash; their users' own start-up
// files are read as ever and left as they were, and nothing of ours is left
// behind.
TEST(CommandShell, ExitLeavesBashAndDash) {
  const struct {
    const char* shell;
    const char* user_file;  // in HOME
    const char* env;        // ENV, as the user set it
  } cases[] = {
      {"/bin/bash", ".bashrc", nullptr},
      {"/bin/dash", ".shrc", "$HOME/.shrc"},
      {"/bin/sh", ".shrc", "$HOME/.shrc"},
  };
  for (const auto& c : cases) {
    if (access(c.shell, X_OK) != 0) continue;
    testing_support::ScratchDir home, tmp;
    const std::string user_file = home / c.user_file;
    const std::string own = "echo USER-RC-READ\nPS1='$ '\n";
    WriteFile(user_file, own);
    int master = -1;
    const pid_t child = testing_support::ForkInTerminal(80, 24, &master);
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("COMSPEC", c.shell, 1);
      setenv("HOME", home.path().c_str(), 1);
      setenv("TMPDIR", tmp.path().c_str(), 1);
      if (c.env) setenv("ENV", c.env, 1);
      else unsetenv("ENV");
      handover::ShellInTerminal();
    }
    const std::string out = handover::Transcript(master, "USER-RC-READ", "false\rExit 7\r");
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_NE(out.find("STATUS=7"), std::string::npos) << c.shell << "\n" << out;
    EXPECT_EQ(ReadFile(user_file), own) << c.shell;
    EXPECT_EQ(EntriesIn(tmp.path()), 0) << c.shell << ": our start-up file is removed";
  }
}

// The program gets the terminal as the user had it (the normal screen, the
// cursor shown, cooked mode with echo), showing the cleared console up to
// the cursor; its Ctrl+C is its own. Then the converter takes raw mode and
// the alternate screen again and draws every cell anew.
TEST(TerminalHandOver, TheProgramHasTheTerminalWhileItRuns) {
  int master = -1;
  const pid_t child = testing_support::ForkInTerminal(80, 25, &master);
  ASSERT_GE(child, 0);
  if (child == 0) handover::ConverterInTerminal();
  const std::string out = handover::Transcript(master, "CHILD-RAN", "\x03");
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "Ctrl+C in the program does not end the converter\n" << out;

  const std::size_t entered = out.find("\x1B[?1049h");
  const std::size_t menu = out.find("MENU", entered);
  const std::size_t shown = out.find("\x1B[?25h", menu);
  const std::size_t left = out.find("\x1B[?1049l", menu);
  const std::size_t prompt = out.find("PROMPT", left);
  const std::size_t ran = out.find("CHILD-RAN", prompt);
  const std::size_t back = out.find("\x1B[?1049h", ran);
  const std::size_t redrawn = out.find("MENU", back);
  const std::size_t report = out.find("STATUS=130 RAW=1", redrawn);
  for (std::size_t at : {entered, menu, shown, left, prompt, ran, back, redrawn, report})
    ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LT(shown, left);
  const std::string modes = out.substr(prompt, ran - prompt);
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo"), std::string::npos) << modes;
  EXPECT_EQ(modes.find("MENU"), std::string::npos) << "the console shows the screen up to the cursor only";
}

// A program that ran and failed leaves what it said in view on the normal
// screen, the prompt under it, until a key (its whole sequence taken); one
// that succeeds gives the screen back at once, and so does a failure in a
// session a script of keys drives, which has nobody to answer.
TEST(TerminalHandOver, AFailedProgramsWordsStayUntilAKey) {
  const struct {
    const char* script;
    bool scripted;
    int status;
    bool prompted;
  } cases[] = {
      {"echo WHY-IT-FAILED >&2; exit 1", false, 1, true},
      {"echo WHY-IT-FAILED; kill -TERM $$", false, 128 + SIGTERM, true},
      {"echo WHY-IT-FAILED; exit 0", false, 0, false},
      {"echo WHY-IT-FAILED >&2; exit 1", true, 1, false},
  };
  for (const auto& c : cases) {
    int master = -1;
    const pid_t child = testing_support::ForkInTerminal(80, 25, &master);
    ASSERT_GE(child, 0);
    if (child == 0) handover::FailingProgramInTerminal(c.script, c.scripted);
    const std::string out = handover::Transcript(master, "PRESS-A-KEY", "\x1BOP");  // F1
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    SCOPED_TRACE(std::string(c.script) + (c.scripted ? ", scripted" : ""));
    const std::size_t left = out.find("\x1B[?1049l");
    const std::size_t said = out.find("WHY-IT-FAILED", left);
    const std::size_t prompt = out.find("PRESS-A-KEY", said);
    const std::size_t back = out.find("\x1B[?1049h", said);
    const std::size_t report = out.find("STATUS=" + std::to_string(c.status) + " KEY-LEFT=0", back);
    for (std::size_t at : {left, said, back, report}) ASSERT_NE(at, std::string::npos) << out;
    if (!c.prompted) {
      EXPECT_EQ(prompt, std::string::npos) << out;
    } else {
      ASSERT_NE(prompt, std::string::npos) << out;
      EXPECT_LT(prompt, back) << "the prompt stands on the normal screen";
    }
  }
}
