#include "converter/programs.h"

#include <initializer_list>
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
// A program not found, and where it was looked for.
constexpr auto kProgramNotFound = CP866("Не найдена программа %s");
constexpr auto kNeitherFound = CP866("Не найдены ни %s, ни %s");
constexpr auto kLookedOnPath = CP866("Искали в PATH");
constexpr auto kLookedOnPathAndIn = CP866("Искали в PATH и в папках:");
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

// The folder of this program's own file ("/" for the root), empty when
// unknown.
std::string OwnFolder() {
  const std::size_t slash = ProgramPath.rfind('/');
  return slash == std::string::npos ? std::string() : ProgramPath.substr(0, slash == 0 ? 1 : slash);
}

// Where a program is looked for beside vdpen: vdpen's own folder (installed,
// vdplot is linked there), and for vdplot also the build tree's vdplot/
// beside vdpen's converter/ (build/vdplot/vdplot).
std::vector<std::string> FoldersBeside(std::string_view name) {
  const std::string own = OwnFolder();
  if (own.empty()) return {};
  std::vector<std::string> folders = {own};
  const std::size_t slash = own.rfind('/');
  if (name == "vdplot" && slash != std::string::npos && slash > 0)
    folders.push_back(own.substr(0, slash + 1) + std::string(name));
  return folders;
}

std::string InFolder(const std::string& folder, std::string_view name) {
  return (folder == "/" ? folder : folder + "/") + std::string(name);
}

// The program on the search path, else in one of the folders; empty when
// none has it.
std::string FindProgram(std::string_view name, const std::vector<std::string>& folders) {
  if (pc::DosProgramFound(name)) return std::string(name);
  for (const std::string& folder : folders)
    if (pc::DosProgramFound(InFolder(folder, name))) return InFolder(folder, name);
  return "";
}

// A program of the suite (vdplot), or one the user keeps beside vdpen
// (RV-17): the search path, then the folders beside vdpen.
std::string FindBeside(std::string_view name) { return FindProgram(name, FoldersBeside(name)); }

// Each "%s" of `text` (CP866) in turn replaced by the next of `words`.
std::string Filled(std::string_view text, std::initializer_list<std::string_view> words) {
  std::string out;
  auto word = words.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && word != words.end()) {
      out += *word++;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Where a program was looked for: the search path and the folders.
std::vector<std::string> Searched(const std::vector<std::string>& folders) {
  std::vector<std::string> lines = {
      std::string(pc::Translated(folders.empty() ? kLookedOnPath.view() : kLookedOnPathAndIn.view()))};
  lines.insert(lines.end(), folders.begin(), folders.end());
  return lines;
}

// A program and the words it is run with, before the plot file's name;
// `missing` (CP866) says what was not found and `searched` where it was
// looked for, for the one message a program not found gives.
struct Command {
  std::string program;
  std::vector<std::string> words;
  bool vdplot = false;  // vdplot standing in for the program
  std::string missing;
  std::vector<std::string> searched;
};

Command Found(std::string program, std::vector<std::string> words = {}, bool vdplot = false) {
  Command c;
  c.program = std::move(program);
  c.words = std::move(words);
  c.vdplot = vdplot;
  return c;
}

Command NotFound(std::string missing, std::vector<std::string> searched) {
  Command c;
  c.missing = std::move(missing);
  c.searched = std::move(searched);
  return c;
}

// What stands for an outside program: the program and words its setting
// names (VD_VIEW, VD_PLOT, VD_RV17), else the program of that name on the
// search path, else vdplot's command for it (for VIEW and PLOT; RV-17 is
// looked for beside vdpen instead).
Command OutsideProgram(std::string_view name, const char* setting, const char* vdplot_command) {
  std::vector<std::string> words = SplitWords(pc::SettingValue(setting));
  if (!words.empty()) {
    Command c = Found(pc::HostNameToCp866(words[0]));
    for (std::size_t i = 1; i < words.size(); ++i) c.words.push_back(pc::HostNameToCp866(words[i]));
    if (pc::DosProgramFound(c.program)) return c;
    const bool searched = c.program.find('/') == std::string::npos;
    return NotFound(Filled(pc::Translated(kProgramNotFound.view()), {c.program}),
                    searched ? Searched({}) : std::vector<std::string>());
  }
  if (!vdplot_command) {
    const std::string found = FindBeside(name);
    if (!found.empty()) return Found(found);
    return NotFound(Filled(pc::Translated(kProgramNotFound.view()), {name}), Searched(FoldersBeside(name)));
  }
  if (pc::DosProgramFound(name)) return Found(std::string(name));
  const std::string vdplot = FindBeside("vdplot");
  if (!vdplot.empty()) return Found(vdplot, {vdplot_command}, true);
  return NotFound(Filled(pc::Translated(kNeitherFound.view()), {name, "vdplot"}), Searched(FoldersBeside("vdplot")));
}

Command OutsideProgram(std::string_view name) {
  if (name == "VIEW") return OutsideProgram(name, "VD_VIEW", "view");
  if (name == "PLOT") return OutsideProgram(name, "VD_PLOT", "send");
  if (name == "RV-17") return OutsideProgram(name, "VD_RV17", nullptr);
  return Found(std::string(name));
}

// Runs the command over the whole screen, or, for a program not found,
// says so in the error window alone.
void Run(const Command& c) {
  if (!c.missing.empty()) return ShowErrorWindow(c.missing, c.searched);
  RunOverWholeScreen(c.program, c.words);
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
  Run(c);
}

// PLOT's own configuration is "PLOT /I"; vdplot's is its setup.
void ConfigurePlot() {
  Command c = OutsideProgram("PLOT");
  if (c.vdplot)
    c.words = {"setup"};
  else
    c.words.push_back("/I");
  Run(c);
}

void RunShell() {
  uint8_t rows[kWholeScreenBytes];
  SaveRect(1, 1, 80, kLastRowSaved, rows);
  ClearScreenForChild();
  pc::WriteStandardOutput(pc::Translated(kShellPrompt.view()));
  RunChild("", {});
  RestoreRect(1, 1, 80, kLastRowSaved, rows);
}
