#include "plot/waiting.h"

#include <string>
#include <vector>

#include "converter/kit/converter_settings.h"
#include "converter/kit/kit.h"
#include "converter/kit/tenths.h"
#include "drawing/records.h"
#include "pc/base/codepage.h"
#include "pc/machine/dos.h"

namespace {

constexpr auto kIntoFile = CP866("\nв файл\n");
constexpr auto kScreenSize = CP866("\nРазмеры экрана: ");
constexpr auto kMillimetres = CP866(" мм");
constexpr auto kFile = CP866("Файл\n");
constexpr auto kExists = CP866("\nуже существует.\n \nП Е Р Е П И С А Т Ь ?");
constexpr auto kYes = CP866("Да");
constexpr auto kNo = CP866(" Нет ");
constexpr int kNoButton = 1;

bool Interactive() { return ConverterSettings.BatchMode == 0; }

bool PlotFileExists() {
  int16_t handle;
  if (pc::DosOpen(ConverterSettings.PlotName, &handle) != pc::kDosOk) return false;
  pc::DosClose(handle);
  return true;
}

// "Нет" is offered first; only "Да" with Enter or Space overwrites.
bool MayOverwrite() {
  const std::string text = std::string(kFile.view()) + ConverterSettings.PlotName + std::string(kExists.view());
  const std::vector<std::string> buttons = {std::string(kYes.view()), std::string(kNo.view())};
  int selected = kNoButton;
  const int key = ChooseButton(text, kAttrMenu, buttons, selected, kAttrSelected, kAttrMenu, kButtonsSaveScreen);
  return (key == kKeyEnter || key == kKeySpace) && selected != kNoButton;
}

}  // namespace

bool plot_open_window(std::string_view title, uint8_t* screen) {
  if (!Interactive()) return true;
  SaveRect(1, 1, 80, 25, screen);
  const std::string text = std::string(title) + DrawingInfo.f_file + std::string(kIntoFile.view()) +
                           ConverterSettings.PlotName + std::string(kScreenSize.view()) +
                           FormatTenths(ConverterSettings.ScreenWidth) + "*" +
                           FormatTenths(ConverterSettings.ScreenHeight) + std::string(kMillimetres.view());
  MessageWindow(text.c_str(), kAttrMessage, 0, nullptr);
  return !PlotFileExists() || MayOverwrite();
}

void plot_close_window(const uint8_t* screen) {
  if (Interactive()) RestoreRect(1, 1, 80, 25, screen);
}
