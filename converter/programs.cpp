#include "converter/programs.h"

#include <string>
#include <vector>

#include "converter/kit/bios.h"
#include "converter/kit/converter_settings.h"
#include "converter/kit/kit.h"
#include "converter/kit/messages.h"
#include "converter/startup.h"
#include "dosgraphics/video.h"
#include "pc/base/codepage.h"
#include "pc/machine/console.h"
#include "pc/machine/dos.h"

namespace {

constexpr auto kShellPrompt = CP866("\n\n Введите 'Exit' для возврата в конвертер\n");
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
// character set, the cursor. A failure shows over what the child left.
void RunChild(std::string_view program, const std::vector<std::string>& arguments) {
  const int status = pc::DosRunProgram(program, arguments);
  SetTextMode(kColourText, 0);
  ReloadScreenFont();
  HideCursor();
  if (status != 0) ShowMessage(5);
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

}  // namespace

void RunWithPlotFile(std::string_view prefix) {
  if (!ConverterSettings.DrawingChecked) {
    ShowMessage(14);
    return;
  }
  if (!ConverterSettings.PlotWritten) {
    ShowMessage(9);
    return;
  }
  RunOverWholeScreen(ProgramOf(prefix), {ConverterSettings.PlotName});
}

void ConfigurePlot() { RunOverWholeScreen("PLOT", {"/I"}); }

void RunShell() {
  uint8_t rows[kWholeScreenBytes];
  SaveRect(1, 1, 80, kLastRowSaved, rows);
  ClearScreenForChild();
  pc::WriteStandardOutput(kShellPrompt.view());
  RunChild("", {});
  RestoreRect(1, 1, 80, kLastRowSaved, rows);
}
