/*
 * Builds a text about the last checked drawing from DrawingInfo and shows it in a window over the
 * saved screen. FileInfoText only reads the record and can be called without a screen, while
 * ShowFileInfo checks that there is a drawing, draws, waits for a key and restores. The info_open
 * flag covers the wait, during which function keys may start other work.
 */
#include "converter/infoscreen.h"

#include "converter/settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "converter/conversions.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"

namespace {

constexpr auto kFileName = CP866("Имя файла: ");
constexpr auto kDate = CP866("\nДата создания файла: ");
constexpr auto kYearEnd = CP866(" г.\n");
constexpr auto kTime = CP866("Время создания файла: ");
constexpr auto kProgram = CP866("\nФайл создан системой '");
constexpr auto kPicture = CP866("\nРисунок: '");
constexpr auto kLength = CP866("\nДлина файла: ");
constexpr auto kCommands = CP866("\nКоличество графических команд в файле: ");
constexpr auto kSize = CP866("\nРазмер рисунка в файле: ");
constexpr auto kUnits = CP866(" условных единиц");
constexpr auto kTimes = CP866(" * ");
constexpr auto kColours = CP866("\nЧисло цветов: ");
constexpr auto kSymbols = CP866("\nИспользованный набор символов: ");
constexpr auto kDrawnIn = CP866("\nПостроения велись в ");
constexpr auto kCga = CP866("режиме CGAHI");
constexpr auto kEga = CP866("режиме EGAHI");
constexpr auto kVga = CP866("режиме VGAHI");
constexpr auto kFooter = CP866(" Нажмите любую клавишу для продолжения ");

// The blanks around each name separate it from the day and the year, which FileInfoText appends
// without any.
constexpr auto kJanuary = CP866(" января ");
constexpr auto kFebruary = CP866(" февраля ");
constexpr auto kMarch = CP866(" марта ");
constexpr auto kApril = CP866(" апреля ");
constexpr auto kMay = CP866(" мая ");
constexpr auto kJune = CP866(" июня ");
constexpr auto kJuly = CP866(" июля ");
constexpr auto kAugust = CP866(" августа ");
constexpr auto kSeptember = CP866(" сентября ");
constexpr auto kOctober = CP866(" октября ");
constexpr auto kNovember = CP866(" ноября ");
constexpr auto kDecember = CP866(" декабря ");
constexpr std::string_view kMonths[] = {
    kJanuary.view(), kFebruary.view(), kMarch.view(),     kApril.view(),   kMay.view(),      kJune.view(),
    kJuly.view(),    kAugust.view(),   kSeptember.view(), kOctober.view(), kNovember.view(), kDecember.view(),
};

// Whole shown units only, the rest is dropped: 32000 becomes 640 and 31999 becomes 639.
constexpr int kUnitsPerShownUnit = 50;

// HotKeys can lead back into ShowFileInfo while the window is up; the flag turns that second call
// into a message instead of a nested window.
bool info_open = false;

std::string_view MonthName(int month) {
  // A month outside 1..12 would index past kMonths; the substitute keeps the blanks of the real
  // names.
  if (month < 1 || month > 12) return " ? ";
  return pc::Translated(kMonths[month - 1]);
}

// Used for minutes only; the hour stays unpadded, as in 9:05.
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Takes the highest row number, not the number of rows: 479 belongs to a mode of 480 rows.
std::string_view ModeName(int ymax) {
  switch (ymax) {
    case 199: return pc::Translated(kCga.view());
    case 349: return pc::Translated(kEga.view());
    case 479: return pc::Translated(kVga.view());
    default: return "?";
  }
}

}  // namespace

std::string FileInfoText() {
  const DrawingInfoRecord& d = DrawingInfo;
  std::string text;
  const std::string_view label = pc::Translated(kFileName.view());
  // Label and name share one window line, so the name gets what the label leaves. In CP866 a
  // character is one byte, hence size() counts columns, also for a translated label.
  text.append(label).append(FitName(d.f_file, kWindowLineRoom - static_cast<int>(label.size())));
  text.append(pc::Translated(kDate.view())).append(std::to_string(d.f_day)).append(MonthName(d.f_month));
  text.append(std::to_string(d.f_year)).append(pc::Translated(kYearEnd.view()));
  text.append(pc::Translated(kTime.view())).append(std::to_string(d.f_hour)).append(":").append(TwoDigits(d.f_minute));
  // Format -1 gets no program or picture line, even if those fields are filled; it gets the screen
  // mode at the end instead.
  if (d.f_format != -1) {
    if (!d.f_program.empty()) text.append(pc::Translated(kProgram.view())).append(d.f_program).append("'");
    if (!d.f_name_r.empty()) text.append(pc::Translated(kPicture.view())).append(d.f_name_r).append("'");
  }
  text.append(pc::Translated(kLength.view())).append(std::to_string(d.FileSize));
  text.append(pc::Translated(kCommands.view())).append(std::to_string(d.f_numcom));
  text.append(pc::Translated(kSize.view())).append(std::to_string(d.f_size_x / kUnitsPerShownUnit));
  text.append(pc::Translated(kTimes.view())).append(std::to_string(d.f_size_y / kUnitsPerShownUnit)).append(pc::Translated(kUnits.view()));
  text.append(pc::Translated(kColours.view())).append(std::to_string(d.f_num_color));
  text.append(pc::Translated(kSymbols.view())).append(std::to_string(d.f_nsym));
  if (d.f_format == -1) text.append(pc::Translated(kDrawnIn.view())).append(ModeName(d.f_ymax));
  return text;
}

void ShowFileInfo() {
  if (!ConverterSettings.DrawingChecked) {
    ShowMessage(ConverterSettings, kMessageNotChecked);
    return;
  }
  if (info_open) {
    ShowMessage(ConverterSettings, kMessageWindowOpen);
    return;
  }
  // Set only after both refusals, so a refused second call cannot clear the flag of the window
  // still open.
  info_open = true;
  uint8_t screen[kWholeScreenBytes];
  // Must come before MessageWindow, or the window itself would be saved and put back.
  SaveRect(1, 1, 80, 25, screen);
  const std::string text = FileInfoText();
  MessageWindow(text.c_str(), kAttrMessage, kWindowFooter, std::string(pc::Translated(kFooter.view())).c_str());
  // Which key came back does not matter: any return closes the window.
  HotKeys();
  info_open = false;
  RestoreRect(1, 1, 80, 25, screen);
}
