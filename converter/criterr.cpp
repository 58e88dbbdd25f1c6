/*
 * Asks the user what to do when a file operation meets a device error and returns the answer as an
 * action code to pc. InstallCriticalErrorHandler registers the handler, which then runs in the
 * middle of the failed operation. The last answer is kept in LastCriticalAction and preselects the
 * button next time.
 */
#include "converter/criterr.h"

#include <string>
#include <vector>

#include "converter/settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "dosgraphics/keyabort.h"
#include "dosgraphics/video.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/machine/dos.h"

int LastCriticalAction = pc::kCriticalIgnore;

namespace {

// The labels hold the Latin p (70h) inside Russian words.
constexpr auto kLeave = CP866("Выйти в DOS");
constexpr auto kRetry = CP866("Повто" "p" "ить");
constexpr auto kIgnore = CP866("  Игно" "p" "и" "p" "овать ");
constexpr auto kDialogStart = CP866("Hardware ERROR !\n \nОшибка аппа" "p" "ату" "p" "ы: код=");
constexpr auto kDrive = CP866(", диск=");
constexpr int kColourText = 3;

// Drives count from 0: drive 2 is shown as C.
std::string DialogText(uint8_t error_code, uint8_t drive) {
  return std::string(pc::Translated(kDialogStart.view())) + std::to_string(error_code) + std::string(pc::Translated(kDrive.view())) +
         static_cast<char>('A' + drive);
}

// Button i stands for action 2 - i.
int ActionOf(int button) { return pc::kCriticalAbort - button; }
// The same subtraction undoes itself, so both directions agree as long as the buttons keep their
// order.
int ButtonOf(int action) { return pc::kCriticalAbort - action; }

}  // namespace

int CriticalErrorHandler(uint8_t error_code, uint16_t device_info) {
  std::vector<std::string> buttons = {std::string(pc::Translated(kLeave.view())), std::string(pc::Translated(kRetry.view())),
                                      std::string(pc::Translated(kIgnore.view()))};
  int selected = ButtonOf(LastCriticalAction);
  if (GetVideoMode() > kColourText) {
    // With one button left, the remembered index could be 1 or 2, past the end of the list; 0 is
    // the button for leaving.
    buttons.resize(1);
    selected = 0;
    SetTextMode(kColourText, 1);
  }
  if (device_info & pc::kCriticalNotDisk) {
    ShowMessage(ConverterSettings, kMessageHardware);
    RestoreKeyVector();
    return pc::kCriticalFail;
  }
  const std::string text = DialogText(error_code, static_cast<uint8_t>(device_info & 0xFF));
  // Esc is no answer: the dialog comes back until a button is chosen.
  while (ChooseButton(text, kAttrError, buttons, selected, kAttrSelected, kAttrBlack, kButtonsSaveScreen) ==
         kKeyEsc) {
  }
  const int action = ActionOf(selected);
  LastCriticalAction = action;
  // The key vector is put back before the program is left.
  if (action == pc::kCriticalAbort) RestoreKeyVector();
  return action;
}

void InstallCriticalErrorHandler() { pc::SetCriticalErrorHandler(CriticalErrorHandler); }
