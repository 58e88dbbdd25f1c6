#include "converter/programs.h"

#include <string>
#include <vector>

#include "kit/bios.h"
#include "converter/settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "kit/screenfont.h"
#include "converter/startup.h"
#include "dosgraphics/video.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/base/settings.h"
#include "pc/machine/console.h"
#include "pc/machine/dos.h"

namespace {

constexpr auto kShellPrompt = CP866("\n\n Введите 'Exit' для возврата в конвертер\n");
constexpr auto kPressAKey = CP866("Нажмите любую клавишу для продолжения\r\n");
constexpr int kColourText = 3;
constexpr uint8_t kAttrConsole = 0x07;
constexpr int kLastRowSaved = 24;  // the shell leaves the status line alone

// An empty console, the normal cursor at column 1, row 2. The blanks are
// light grey on black, not black on black: DOS prints in the colour it finds,
// and the prompt must be readable.
void ClearScreenForChild() {
  for (int y = 1; y <= 25; ++y) PutText(std::string(80, ' '), 1, y, kAttrConsole);
  PutCursor(1, 2);
  ShowCursor();
}

// Runs the child and repairs what it may have changed: the text mode, the
// character set, the cursor. A failure shows over what the child left; a
// program that could not be started has said why on the screen, and one
// that failed leaves what it said on the user's terminal: either stays
// until a key is pressed. A shell's status is that of the last command the
// user typed, so only a shell that could not be started is a failure.
void RunChild(std::string_view program, const std::vector<std::string>& arguments) {
  const std::string_view press_a_key = pc::Translated(kPressAKey.view());
  const int status = pc::DosRunProgram(program, arguments, program.empty() ? std::string_view() : press_a_key);
  SetTextMode(kColourText, 0);
  ReloadScreenFont();
  HideCursor();
  if (status == pc::kRunNotStarted) {
    pc::WriteStandardError(press_a_key);
    if (GetKey() == 0) GetKey();
  }
  const bool failed = program.empty() ? status == pc::kRunNotStarted : status != 0;
  if (failed) ShowMessage(ConverterSettings, kMessageShellFailed);
}

void RunOverWholeScreen(std::string_view program, const std::vector<std::string>& arguments) {
  uint8_t screen[kWholeScreenBytes];
  SaveRect(1, 1, 80, 25, screen);
  ClearScreenForChild();
  RunChild(program, arguments);
  RestoreRect(1, 1, 80, 25, screen);
}

std::string_view ProgramOf(std::string_view prefix) {
  while (!prefix.empty() && prefix.back() == ' ') prefix.remove_suffix(1);
  return prefix;
}

// A program and the words it is run with, before the plot file's name.
struct Command {
  std::string program;
  std::vector<std::string> words;
  bool vdplot = false;  // vdplot standing in for the program
};

// A setting's words: blanks separate them, quotes ("..." or '...') keep
// blanks inside one; nothing else is special.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// vdplot on the search path, else beside this program; empty when neither.
std::string FindVdplot() {
  if (pc::DosProgramFound("vdplot")) return "vdplot";
  const std::size_t slash = ProgramPath.rfind('/');
  if (slash == std::string::npos) return "";
  std::string beside = ProgramPath.substr(0, slash + 1) + "vdplot";
  return pc::DosProgramFound(beside) ? beside : "";
}

// What stands for an outside program: the program and words its setting
// names (VD_VIEW, VD_PLOT, VD_RV17), else the program of that name on the
// search path, else vdplot's command for it (none for RV-17), else the name
// as it is, whose failure shows as any other.
Command OutsideProgram(std::string_view name, const char* setting, const char* vdplot_command) {
  std::vector<std::string> words = SplitWords(pc::SettingValue(setting));
  if (!words.empty()) {
    Command c{pc::HostNameToCp866(words[0]), {}};
    for (std::size_t i = 1; i < words.size(); ++i) c.words.push_back(pc::HostNameToCp866(words[i]));
    return c;
  }
  if (vdplot_command && !pc::DosProgramFound(name)) {
    std::string vdplot = FindVdplot();
    if (!vdplot.empty()) return {vdplot, {vdplot_command}, true};
  }
  return {std::string(name), {}};
}

Command OutsideProgram(std::string_view name) {
  if (name == "VIEW") return OutsideProgram(name, "VD_VIEW", "view");
  if (name == "PLOT") return OutsideProgram(name, "VD_PLOT", "send");
  if (name == "RV-17") return OutsideProgram(name, "VD_RV17", nullptr);
  return {std::string(name), {}};
}

}  // namespace

void RunWithPlotFile(std::string_view prefix) {
  if (!ConverterSettings.DrawingChecked) {
    ShowMessage(ConverterSettings, kMessageNotChecked);
    return;
  }
  if (!ConverterSettings.PlotWritten) {
    ShowMessage(ConverterSettings, kMessageNoPlotFile);
    return;
  }
  Command c = OutsideProgram(ProgramOf(prefix));
  c.words.push_back(ConverterSettings.PlotName);
  RunOverWholeScreen(c.program, c.words);
}

// PLOT's own configuration is "PLOT /I"; vdplot's is its setup.
void ConfigurePlot() {
  Command c = OutsideProgram("PLOT");
  if (c.vdplot)
    c.words = {"setup"};
  else
    c.words.push_back("/I");
  RunOverWholeScreen(c.program, c.words);
}

void RunShell() {
  uint8_t rows[kWholeScreenBytes];
  SaveRect(1, 1, 80, kLastRowSaved, rows);
  ClearScreenForChild();
  pc::WriteStandardOutput(pc::Translated(kShellPrompt.view()));
  RunChild("", {});
  RestoreRect(1, 1, 80, kLastRowSaved, rows);
}
