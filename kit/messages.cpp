#include "kit/messages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/bios.h"
#include "kit/kit.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/machine/console.h"
#include "pc/host/program.h"
#include "pc/machine/memory.h"
#include "pc/machine/timer.h"

namespace {

constexpr auto kErrorTitle = CP866(" Error ");
constexpr auto kErrorHint = CP866("Нажмите 'Esc' или пpобел для пpодолжения");
constexpr uint32_t kWrongKeyHz = 1999;
constexpr uint32_t kWrongKeyMs = 44;
constexpr std::string_view kProgramName = "vdpen";

// The file a batch refusal names: the plot file for its own failures, none
// when no drawing was checked, else the drawing.
std::string_view FileOfMessage(const ConverterSettingsRecord& settings, Message message) {
  switch (message) {
    case kMessageCannotCreate:
    case kMessageWriteError:
    case kMessageDiskError: return settings.PlotName;
    case kMessageNotChecked: return {};
    default: return settings.SourceName;
  }
}

// The file the error window names under a message about a file: the
// drawing for the failures of reading it, the plot file for writing it.
std::string_view NamedFileOf(const ConverterSettingsRecord& settings, Message message) {
  switch (message) {
    case kMessageReadError:
    case kMessageBadFormat:
    case kMessageCannotOpen:
    case kMessageCannotCreate:
    case kMessageWriteError:
    case kMessageDiskError: return FileOfMessage(settings, message);
    default: return {};
  }
}

// The screen dims while a tone rises to 4000 Hz; row 25 turns red.
void DimScreen() {
  uint8_t* memory = pc::TextMemory();
  for (int cell = 0; cell < 2000; ++cell) {
    memory[cell * 2 + 1] &= 0x77;
    pc::Sound(static_cast<uint32_t>(2 * (cell + 1)));
  }
  PutText(std::string(80, ' '), 1, 25, kAttrError);
  pc::NoSound();
}

// The widest line a window may hold with its frame and shadow on the screen.
constexpr std::size_t kWidestLine = 70;

// A line cut to fit the window, its end kept: "...", then the end.
std::string Fitted(std::string_view line) {
  if (line.size() <= kWidestLine) return std::string(line);
  return "..." + std::string(line.substr(line.size() - (kWidestLine - 3)));
}

// The message on row 11, each detail line under it, centred; the window
// grows a row for each detail.
void DrawErrorWindow(std::string_view text, const std::vector<std::string>& details) {
  std::vector<std::string> lines;
  for (const std::string& d : details) lines.push_back(Fitted(d));
  std::size_t widest = text.size();
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  const int n = static_cast<int>(widest) + 4;
  const int x = 40 - n / 2;
  const int bottom = 13 + static_cast<int>(lines.size());
  DrawBox(x - 1, 9, x + n, bottom, kBoxDouble | kBoxFill | kBoxShadow | kBoxAnimate, kAttrError);
  PutText(pc::Translated(kErrorTitle.view()), 37, 9, kAttrErrorTitle);
  // Under a message its details centre with it, its padding left out.
  const std::string_view shown = lines.empty() ? text : text.substr(0, text.find_last_not_of(' ') + 1);
  PutText(shown, x + 2 + static_cast<int>(widest - shown.size()) / 2, 11, kAttrError);
  for (std::size_t i = 0; i < lines.size(); ++i)
    PutText(lines[i], x + 2 + static_cast<int>(widest - lines[i].size()) / 2, 12 + static_cast<int>(i), kAttrError);
  PutText(pc::Translated(kErrorHint.view()), 7, 25, kAttrError);
}

// Every key but Esc and Space beeps again; Ctrl+C ends the program.
void WaitForAcknowledgement() {
  for (;;) {
    pc::Sound(kWrongKeyHz);
    pc::DelayMs(kWrongKeyMs);
    pc::NoSound();
    const int key = GetKey();
    if (key == kKeyEsc || key == kKeySpace) return;
    if (key == kKeyCtrlC) AbortProgram();
  }
}

}  // namespace

StartScreenRecord StartScreen;

void ShowMessage(const ConverterSettingsRecord& settings, Message message) {
  if (!Interactive(settings)) {
    PrintRefusal(kProgramName, FileOfMessage(settings, message), MessageText(message));
    AbortProgram();
  }
  const std::string_view file = NamedFileOf(settings, message);
  ShowErrorWindow(MessageText(message), file.empty() ? std::vector<std::string>() : std::vector<std::string>{std::string(file)});
}

void ShowFailure(const ConverterSettingsRecord& settings, int16_t failure) {
  ShowMessage(settings, static_cast<Message>(-failure));
}

void ShowErrorWindow(Message message) { ShowErrorWindow(MessageText(message), {}); }

void ShowErrorWindow(std::string_view text, const std::vector<std::string>& details) {
  uint8_t screen[kWholeScreenBytes];
  SaveRect(1, 1, 80, 25, screen);
  DimScreen();
  DrawErrorWindow(text, details);
  WaitForAcknowledgement();
  RestoreRect(1, 1, 80, 25, screen);
}

void LeaveProgram() {
  if (StartScreen.saved) {
    SetVideoMode(3);
    RestoreRect(1, 1, 80, 25, StartScreen.cells);
    if (StartScreen.mode != 3) SetVideoMode(StartScreen.mode);
  }
  PutCursor(2, 23);
  pc::PcExit(0);
}
