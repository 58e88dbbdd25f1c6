/*
 * Brackets a conversion with a message window in interactive work. plot_open_window saves the
 * screen, draws over it and asks about overwriting only if the plot file is already there;
 * plot_close_window restores from the same buffer. Both test Interactive(settings), so the mode
 * and the buffer must stay unchanged between the two calls.
 */
#include "plot/waiting.h"

#include <string>
#include <vector>

#include "kit/converter_settings.h"
#include "kit/kit.h"
#include "kit/tenths.h"
#include "drawing/records.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/machine/dos.h"

namespace {

constexpr auto kIntoFile = CP866("\nв файл\n");
constexpr auto kScreenSize = CP866("\nРазмеры экрана: ");
constexpr auto kMillimetres = CP866(" мм");
constexpr auto kFile = CP866("Файл\n");
constexpr auto kExists = CP866("\nуже существует.\n \nП Е Р Е П И С А Т Ь ?");
constexpr auto kYes = CP866("Да");
constexpr auto kNo = CP866(" Нет ");
// Index of kNo in the `buttons` of MayOverwrite; it has to follow their order.
constexpr int kNoButton = 1;

// Opening is the test, so false means that the open failed, whatever the cause.
bool PlotFileExists(const std::string& name) {
  int16_t handle;
  if (pc::DosOpen(name, &handle) != pc::kDosOk) return false;
  pc::DosClose(handle);
  return true;
}

// "Нет" is offered first; only "Да" with Enter or Space overwrites.
bool MayOverwrite(const std::string& name) {
  const std::string text = std::string(pc::Translated(kFile.view())) + FitName(name) + std::string(pc::Translated(kExists.view()));
  const std::vector<std::string> buttons = {std::string(pc::Translated(kYes.view())), std::string(pc::Translated(kNo.view()))};
  int selected = kNoButton;
  const int key = ChooseButton(text, kAttrMenu, buttons, selected, kAttrSelected, kAttrMenu, kButtonsSaveScreen);
  // Any other key refuses, even while "Да" is selected.
  return (key == kKeyEnter || key == kKeySpace) && selected != kNoButton;
}

}  // namespace

bool plot_open_window(const ConverterSettingsRecord& settings, std::string_view title, uint8_t* screen) {
  if (!Interactive(settings)) return true;
  // Saved before the window is drawn. A false result leaves the window up, so plot_close_window is
  // needed then too.
  SaveRect(1, 1, 80, 25, screen);
  const std::string text = std::string(title) + FitName(DrawingInfo.f_file) + std::string(pc::Translated(kIntoFile.view())) +
                           FitName(settings.PlotName) + std::string(pc::Translated(kScreenSize.view())) +
                           FormatTenths(settings.ScreenWidth) + "*" +
                           FormatTenths(settings.ScreenHeight) + std::string(pc::Translated(kMillimetres.view()));
  MessageWindow(text.c_str(), kAttrMessage, 0, nullptr);
  return !PlotFileExists(settings.PlotName) || MayOverwrite(settings.PlotName);
}

void plot_close_window(const ConverterSettingsRecord& settings, const uint8_t* screen) {
  if (Interactive(settings)) RestoreRect(1, 1, 80, 25, screen);
}
