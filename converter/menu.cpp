/*
 * Runs the interactive session as endless rounds: draw the main menu, run the item chosen in the
 * round before, read a key. Items open submenus and dialogs that edit the shared
 * ConverterSettings, or start conversions, previews and outside programs that read it. Its
 * DrawingChecked and PlotWritten flags tell later steps whether the drawing and the plot file may
 * be used, so a changed name clears them. StartMenus has to come before the first round, because
 * it resets the menu state and installs MenuHotKeys, through which the function keys act while a
 * menu waits for a key.
 */
#include "converter/menu.h"

#include <string>
#include <vector>

#include "converter/conversions.h"
#include "converter/infoscreen.h"
#include "converter/settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "kit/tenths.h"
#include "converter/programs.h"
#include "converter/startup.h"
#include "converter/preview.h"
#include "drawing/vdformat.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/machine/dos.h"
#include "pc/machine/timer.h"

MenuSelectionsRecord MenuSelections;

namespace {

// The values are the positions in MainItems and also set the submenu rows through SubmenuRow, so
// both lists must keep the same order. kMainItems, being last, is the item count.
enum MainItem { kSource, kInformation, kPlotFile, kDisplay, kView, kHardCopy, kExit, kMainItems };

constexpr auto kMain0 = CP866("   Проверить файл...");
constexpr auto kMain1 = CP866("F2 Информация о файле");
constexpr auto kMain2 = CP866("   Преобразование в PLT файл...");
constexpr auto kMain3 = CP866("   Изображение файла на экране...");
constexpr auto kMain4 = CP866("F8 Запуск VIEW ");
constexpr auto kMain5 = CP866("   Вывод твердой копии...");
constexpr auto kMain6 = CP866("   Выход...");

constexpr auto kPlotName = CP866("   Сменить имя файла назначения");
constexpr auto kScreenSize = CP866("   Изменить размеры экрана: ");
constexpr auto kMillimetresTimes = CP866(" мм * ");
constexpr auto kMillimetres = CP866(" мм");
constexpr auto kUnequalSizes = CP866("   Установить непропорциональные размеры экрана");
constexpr auto kPictureSize = CP866("   Изменить размеры рисунка: ");
constexpr auto kWriteFile = CP866("F5 Записать файл: ");
constexpr auto kWriteOptimised = CP866("   Записать файл с оптимизацией");

constexpr auto kThinLines = CP866("F3 Изображение тонкими линиями");
constexpr auto kThickLines = CP866("   Изображение толстыми линиями");
constexpr auto kThickestLines = CP866("   Изображение толстенными линиями");

constexpr auto kRunPlot = CP866("F9 Запуск PLOT");
constexpr auto kConfigurePlot = CP866("   Конфигурирование PLOT");
constexpr auto kRunRv17 = CP866("   Запуск RV-17");

// The e of "конвертeра" is the Latin letter.
constexpr auto kShell = CP866("    Вызов командного процессора");
constexpr auto kLeave = CP866("F10 Выход из программы конвертeра");

constexpr auto kSourcePrompt = CP866("Имя исходного файла:");
constexpr auto kPlotPrompt = CP866("Имя PLT-файла:");
constexpr auto kWidthPrompt = CP866("Введите размер экрана по горизонтали в миллиметрах:");
constexpr auto kHeightPrompt = CP866("Введите размер экрана по вертикали в миллиметрах:");
constexpr auto kPicturePrompt = CP866("Введите размер рисунка по горизонтали в миллиметрах:");

constexpr char kStatusLine[] = " F2 Info  F3 Display  F5 Make PLT  F8 VIEW  F9 PLOT  F10 Exit ";

constexpr int kMainColumn = 7, kMainRow = 5;
constexpr int kNameWidth = 51, kSizeWidth = 8;
constexpr int kSettingsColumn = 12;
// The longest plot name a menu label shows, so that the menu stays on the screen.
constexpr std::size_t kShownPlotName = 51;
// Indexed by the item of the display submenu. 0 makes PreviewDrawing use the driver's own line; 3
// and 8 make it choose a brush and draw thick lines.
constexpr int16_t kThickness[] = {0, 3, 8};

ConverterSettingsRecord& Settings() { return ConverterSettings; }

// The row below the main item a submenu or dialog is opened from.
constexpr int SubmenuRow(int main_item) { return kMainRow + main_item + 2; }

struct MainLoop {
  // While false, the next round draws the frame as well as the items.
  bool framed = false;
  int pending = -1;  // the item to run at the next round
} main_loop;

std::vector<std::string> Items(std::initializer_list<std::string_view> texts) {
  return std::vector<std::string>(texts.begin(), texts.end());
}

// ---- Submenus ----

struct Submenu {
  int x, y;
  // Points into MenuSelections, so the highlighted item is still there when the submenu is opened
  // again.
  int* selected;
  std::vector<std::string> (*items)();
  // Runs the chosen item; true when the items may have changed.
  bool (*run)(int item);
};

// Until Esc: the frame when it opens and whenever its items changed (over the
// screen as it was found), only the items after other keys.
void RunSubmenu(const Submenu& menu) {
  uint8_t screen[kWholeScreenBytes];
  SaveRect(1, 1, 80, 25, screen);
  std::vector<std::string> items;
  for (bool rebuild = true;;) {
    if (rebuild) {
      items = menu.items();
      // Takes the old menu off before the new one is drawn, since a changed label, such as a
      // shorter plot name, can make the menu narrower.
      RestoreRect(1, 1, 80, 25, screen);
    }
    DrawMenu(items, menu.x, menu.y, *menu.selected, kAttrMenu, kAttrSelected, rebuild);
    pc::NoSound();
    const int key = MenuKey(static_cast<int>(items.size()), *menu.selected);
    rebuild = false;
    if (key == kKeyEsc) break;
    // Only a chosen item can ask for a rebuild; after other keys the flag stays false and the
    // frame is not drawn again.
    if (key == kKeyEnter || key == kKeySpace) rebuild = menu.run(*menu.selected);
  }
  RestoreRect(1, 1, 80, 25, screen);
}

// ---- The plot-file submenu and its settings ----

constexpr int kPlotFileRow = SubmenuRow(kPlotFile);

std::string Millimetres(int32_t width, int32_t height) {
  return FormatTenths(static_cast<int16_t>(width)) + std::string(pc::Translated(kMillimetresTimes.view())) +
         FormatTenths(static_cast<int16_t>(height)) + std::string(pc::Translated(kMillimetres.view()));
}

// The drawing's share of the full VD width, applied to the screen width in tenths of a millimetre.
// With a screen of 2000 and a drawing spanning exactly half of kVdMaxX the result is 1000, or 100
// mm. The product is formed in 32 bits because it can exceed 16, and the division drops the
// remainder.
int32_t PictureWidth() { return int32_t{Settings().ScreenWidth} * DrawingInfo.f_size_x / kVdMaxX; }
int32_t PictureHeight() { return int32_t{DrawingInfo.f_size_y} * Settings().ScreenHeight / kVdMaxY; }

// The order must match the cases of RunPlotFileItem. Three labels carry current settings, which is
// why the list is built anew after a dialog.
std::vector<std::string> PlotFileItems() {
  return {std::string(pc::Translated(kPlotName.view())),
          std::string(pc::Translated(kScreenSize.view())) + Millimetres(Settings().ScreenWidth, Settings().ScreenHeight),
          std::string(pc::Translated(kUnequalSizes.view())),
          std::string(pc::Translated(kPictureSize.view())) + Millimetres(PictureWidth(), PictureHeight()),
          std::string(pc::Translated(kWriteFile.view())) + Settings().PlotName.substr(0, kShownPlotName),
          std::string(pc::Translated(kWriteOptimised.view()))};
}

// A size in millimetres, offered as `value` tenths.
int16_t AskTenths(int y, std::string_view prompt, int16_t value, int flags) {
  // The text goes into the dialog as the current value and is parsed as it stands when the dialog
  // ends; the range checks are left to the callers.
  std::string text = FormatTenths(value);
  InputDialog(kSettingsColumn, y, prompt, text, kSizeWidth, kAttrMenu, kAttrSelected, kAttrBlack, flags);
  return ParseTenths(text);
}

// A name typed in a dialog: a file of that very name, else, without a "."
// in it, the name with the extension the command line adds (house ->
// house.vd). The letters stay as typed.
std::string TypedName(const std::string& typed, const char* extension) {
  // An empty name stays empty instead of turning into a bare extension.
  if (typed.empty() || typed.find('.') != std::string::npos || pc::DosFileExists(typed)) return typed;
  return typed + extension;
}

void AskPlotName() {
  std::string name = Settings().PlotName;
  InputDialog(kSettingsColumn, kPlotFileRow + 2, pc::Translated(kPlotPrompt.view()), name, kNameWidth, kAttrMenu,
              kAttrSelected, kAttrBlack, 0);
  Settings().PlotName = TypedName(name, kPlotExtension);
  // RunWithPlotFile refuses to start a program while this is false, so a file must first be
  // written under the new name.
  Settings().PlotWritten = false;
}

// The height follows the width.
void AskScreenWidth() {
  const int16_t width = AskTenths(kPlotFileRow + 3, pc::Translated(kWidthPrompt.view()), Settings().ScreenWidth, 0);
  const int32_t height = ScreenHeightFor(width);
  // Nothing has been stored yet, so a refused width leaves the old pair of sizes in force.
  if (height <= 0) return ShowMessage(Settings(), kMessageBadSizes);
  Settings().ScreenWidth = width;
  Settings().ScreenHeight = static_cast<int16_t>(height);
}

void AskScreenSizes() {
  const int y = kPlotFileRow + 4;
  const int16_t width = AskTenths(y, pc::Translated(kWidthPrompt.view()), Settings().ScreenWidth, kDialogRemove);
  const int16_t height = AskTenths(y, pc::Translated(kHeightPrompt.view()), Settings().ScreenHeight, kDialogRemove);
  // Both answers are checked together before either is stored, so the screen never gets a new
  // width with an old height.
  if (width <= 0 || height <= 0) return ShowMessage(Settings(), kMessageBadSizes);
  Settings().ScreenWidth = width;
  Settings().ScreenHeight = height;
}

// The screen width that gives the picture the width asked for.
void AskPictureWidth() {
  const int16_t size_x = DrawingInfo.f_size_x;
  // The width computed below is divided by size_x.
  if (size_x == 0) return ShowMessage(Settings(), kMessageDegenerate);
  const int16_t picture =
      AskTenths(kPlotFileRow + 5, pc::Translated(kPicturePrompt.view()), static_cast<int16_t>(PictureWidth()), 0);
  // With the picture smaller than size_x, the width computed next stays below kVdMaxX.
  if (picture >= size_x) return ShowMessage(Settings(), kMessageBadSizes);
  // The inverse of PictureWidth: for a drawing spanning a quarter of kVdMaxX, a picture of 500
  // tenths needs a screen of 2000. Both divisions truncate, so the label may afterwards show a
  // tenth less than was typed.
  const int32_t width = int32_t{picture} * kVdMaxX / size_x;
  const int32_t height = ScreenHeightFor(width);
  if (height <= 0) return ShowMessage(Settings(), kMessageBadSizes);
  Settings().ScreenWidth = static_cast<int16_t>(width);
  Settings().ScreenHeight = static_cast<int16_t>(height);
}

// The four dialogs return true because their values appear in the labels; the two conversions
// change no label and return false.
bool RunPlotFileItem(int item) {
  switch (item) {
    case 0: AskPlotName(); return true;
    case 1: AskScreenWidth(); return true;
    case 2: AskScreenSizes(); return true;
    case 3: AskPictureWidth(); return true;
    case 4: ConvertDirect(Settings()); return false;
    default: ConvertOptimised(Settings()); return false;
  }
}

// ---- The other submenus ----

std::vector<std::string> DisplayItems() { return Items({pc::Translated(kThinLines.view()), pc::Translated(kThickLines.view()), pc::Translated(kThickestLines.view())}); }

// The thickness stays other than 0 only while this preview runs.
bool RunDisplayItem(int item) {
  Settings().PenThickness = kThickness[item];
  PreviewDrawing(Settings());
  // F3 previews with whatever thickness is set, so without this reset it would no longer draw thin
  // lines.
  Settings().PenThickness = 0;
  return false;
}

std::vector<std::string> HardCopyItems() { return Items({pc::Translated(kRunPlot.view()), pc::Translated(kConfigurePlot.view()), pc::Translated(kRunRv17.view())}); }

bool RunHardCopyItem(int item) {
  switch (item) {
    // ProgramOf strips the trailing blank before the program is looked up.
    case 0: RunWithPlotFile("PLOT "); break;
    case 1: ConfigurePlot(); break;
    default: RunWithPlotFile("RV-17 "); break;
  }
  return false;
}

std::vector<std::string> ExitItems() { return Items({pc::Translated(kShell.view()), pc::Translated(kLeave.view())}); }

bool RunExitItem(int item) {
  // LeaveProgram does not return, so the shell below runs only for item 0.
  if (item == 1) LeaveProgram();
  RunShell();
  return false;
}

// ---- The source drawing ----

void ChooseSource() {
  uint8_t screen[kWholeScreenBytes];
  SaveRect(1, 1, 80, 25, screen);
  std::string name = Settings().SourceName;
  InputDialog(10, SubmenuRow(kSource), pc::Translated(kSourcePrompt.view()), name, kNameWidth, kAttrMenu, kAttrSelected, kAttrDone,
              0);
  // An empty answer keeps the present drawing, its plot name and both flags.
  if (!name.empty()) {
    Settings().SourceName = TypedName(name, kSourceExtension);
    Settings().PlotWritten = false;
    // Cleared before the check, so that the old drawing's result is not taken for the new one's.
    // The plot name is derived again only when the check succeeds.
    Settings().DrawingChecked = false;
    if (CheckSourceDrawing()) DerivePlotName();
  }
  RestoreRect(1, 1, 80, 25, screen);
}

std::vector<std::string> MainItems() {
  return Items({pc::Translated(kMain0.view()), pc::Translated(kMain1.view()), pc::Translated(kMain2.view()), pc::Translated(kMain3.view()), pc::Translated(kMain4.view()), pc::Translated(kMain5.view()),
                pc::Translated(kMain6.view())});
}

// ---- Function keys ----

// Runs the action of a function key; false for a key that is none of them.
bool RunHotKey(int scan, const uint8_t* bottom_row) {
  // Row 25 is put back before an action because the action may save the whole screen and restore
  // it later; the status line would otherwise be saved with it. F10 needs no such step, as
  // LeaveProgram does not return.
  switch (scan) {
    case kScanF2: RestoreRect(1, 25, 80, 25, bottom_row); ShowFileInfo(); return true;
    case kScanF3: RestoreRect(1, 25, 80, 25, bottom_row); PreviewDrawing(Settings()); return true;
    case kScanF5: RestoreRect(1, 25, 80, 25, bottom_row); ConvertDirect(Settings()); return true;
    case kScanF8: RestoreRect(1, 25, 80, 25, bottom_row); RunWithPlotFile("VIEW "); return true;
    case kScanF9: RestoreRect(1, 25, 80, 25, bottom_row); RunWithPlotFile("PLOT "); return true;
    case kScanF10: LeaveProgram();
    default: return false;
  }
}

}  // namespace

int MenuHotKeys() {
  // Two bytes for each of the 80 cells, the character and its attribute.
  uint8_t bottom_row[80 * 2];
  SaveRect(1, 25, 80, 25, bottom_row);
  int result;
  for (;;) {
    // Drawn again on each pass, since a function key's action ran with the row's own contents in
    // place.
    PutText(std::string(80, ' '), 1, 25, kAttrBlack);
    PutText(kStatusLine, 2, 25, kAttrMessage);
    const int key = GetKey();
    if (key == kKeyCtrlC) AbortProgram();
    // A zero announces an extended key, whose scan code comes with the next read.
    if (key != 0) {
      result = key;
      break;
    }
    const int scan = GetKey();
    if (!RunHotKey(scan, bottom_row)) {
      // The low byte stays 0, so the result cannot be mistaken for a character: scan code 72 gives
      // 18432.
      result = scan * 256;
      break;
    }
  }
  RestoreRect(1, 25, 80, 25, bottom_row);
  return result;
}

void RunMainItem(int item) {
  switch (item) {
    case kSource: ChooseSource(); break;
    case kInformation: ShowFileInfo(); break;
    case kPlotFile:
      // The submenu's labels are computed from DrawingInfo, so a checked drawing is needed before
      // it opens. The preview and the outside programs make this test themselves.
      if (!Settings().DrawingChecked) return ShowMessage(Settings(), kMessageNotChecked);
      RunSubmenu({23, kPlotFileRow, &MenuSelections.plot_file, PlotFileItems, RunPlotFileItem});
      break;
    case kDisplay:
      RunSubmenu({35, SubmenuRow(kDisplay), &MenuSelections.display, DisplayItems, RunDisplayItem});
      break;
    case kView: RunWithPlotFile("VIEW "); break;
    case kHardCopy:
      RunSubmenu({34, SubmenuRow(kHardCopy), &MenuSelections.hard_copy, HardCopyItems, RunHardCopyItem});
      break;
    case kExit: RunSubmenu({20, SubmenuRow(kExit), &MenuSelections.exit, ExitItems, RunExitItem}); break;
  }
}

void StartMenus() {
  MenuSelections = MenuSelectionsRecord{};
  // Must follow the reset above, which would put the selection back to 0.
  MenuSelections.main = Settings().DrawingChecked ? kPlotFile : kSource;
  main_loop = MainLoop{};
  HotKeys = MenuHotKeys;
}

void MainMenuRound() {
  DrawMenu(MainItems(), kMainColumn, kMainRow, MenuSelections.main, kAttrMenu, kAttrSelected, !main_loop.framed);
  main_loop.framed = true;
  pc::NoSound();
  // Running the item a round after the key lets the menu be drawn first with that item
  // highlighted. After Esc, for example, the highlight moves to the exit item before its submenu
  // opens.
  if (main_loop.pending >= 0) {
    const int item = main_loop.pending;
    // Cleared before the item runs, so that it is not run again in the next round.
    main_loop.pending = -1;
    RunMainItem(item);
  }
  const int key = MenuKey(kMainItems, MenuSelections.main);
  if (key == kKeyEnter || key == kKeySpace) {
    main_loop.pending = MenuSelections.main;
  } else if (key == kKeyEsc) {
    MenuSelections.main = kExit;
    // Preselects leaving rather than the shell, so Esc followed by Enter ends the program.
    MenuSelections.exit = 1;
    main_loop.pending = kExit;
  }
}

void MainMenu() {
  StartMenus();
  // The loop has no exit of its own: the program ends inside a round, through LeaveProgram for F10
  // or the exit submenu, or through AbortProgram for Ctrl-C.
  for (;;) MainMenuRound();
}
