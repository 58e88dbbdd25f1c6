// LINER's resources: menu, accelerators, icons and the two dialogs.
#include "pc/base/codepage.h"
#include "winsys/cp1251.h"
#include "winviewer/liner.h"

using namespace winsys;

namespace {

// Constant tables describe the window's menu, keys, icons and dialogs, and kVdShowerModule gathers
// them for the window system. Menu and accelerators meet in the IDM_ numbers, so a key and its
// menu item send the same command. The menu is a flat list in which kPopup opens a level and kEnd
// closes the innermost one; the last kEnd closes the menu itself, so a popup added without its own
// kEnd would shift the levels after it. Text after a tab is just a label: the key works through
// kAccelerators, and the two have to be changed together.
const MenuResource kAppMenu[] = {
    {MenuEntry::kPopup, 0, CP1251_STR("Файл"), 0},
    {MenuEntry::kItem, IDM_OPEN, CP1251_STR("Открыть... \tCtrl+O"), 0},
    {MenuEntry::kSeparator, 0, nullptr, 0},
    {MenuEntry::kItem, IDM_EXIT, CP1251_STR("Выход \tF10"), 0},
    {MenuEntry::kEnd, 0, nullptr, 0},
    {MenuEntry::kPopup, 0, CP1251_STR("Параметры"), 0},
    {MenuEntry::kPopup, 0, CP1251_STR("Толщина линий"), 0},
    {MenuEntry::kItem, IDM_THIN, CP1251_STR("Тонкие"), MF_CHECKED},
    {MenuEntry::kItem, IDM_MEDIUM, CP1251_STR("Средние"), 0},
    {MenuEntry::kItem, IDM_THICK, CP1251_STR("Толстые"), 0},
    {MenuEntry::kItem, IDM_THICKEST, CP1251_STR("Толстенные"), 0},
    {MenuEntry::kItem, IDM_PENWIDTH, CP1251_STR("Конкретно... \tF7"), 0},
    {MenuEntry::kEnd, 0, nullptr, 0},
    {MenuEntry::kItem, IDM_PROPOR, CP1251_STR("Пропорционально"), 0},
    {MenuEntry::kItem, IDM_INVERS, CP1251_STR("Инверсия \tIns"), 0},
    {MenuEntry::kItem, IDM_RASTER, CP1251_STR("Растровый шрифт"), MF_GRAYED | MF_DISABLED},
    {MenuEntry::kEnd, 0, nullptr, 0},
    {MenuEntry::kPopup, 0, "&?", 0},
    {MenuEntry::kItem, IDM_ABOUT, CP1251_STR("О программе..."), 0},
    {MenuEntry::kSeparator, 0, nullptr, 0},
    {MenuEntry::kItem, IDM_FILEINFO, CP1251_STR("О файле... \tF2"), 0},
    {MenuEntry::kEnd, 0, nullptr, 0},
    {MenuEntry::kEnd, 0, nullptr, 0},
};

// FVIRTKEY makes the second field a virtual key code, so 'O' with FCONTROL is the O key whatever
// the case of the letter, and FNOINVERT keeps the menu bar from lighting up when the key is used.
// F10 would otherwise activate the menu bar, as is usual in Windows. IDM_VIEWSET has no item in
// kAppMenu, so among these tables F11 is its one way in.
const AcceleratorResource kAccelerators[] = {
    {FVIRTKEY | FCONTROL | FNOINVERT, 'O', IDM_OPEN},
    {FVIRTKEY | FNOINVERT, VK_F2, IDM_FILEINFO},
    {FVIRTKEY | FNOINVERT, VK_F10, IDM_EXIT},
    {FVIRTKEY | FNOINVERT, VK_F7, IDM_PENWIDTH},
    {FVIRTKEY | FNOINVERT, VK_INSERT, IDM_INVERS},
    {FVIRTKEY | FNOINVERT, VK_F11, IDM_VIEWSET},
};

// A sheet with a small house drawn on it.
const IconResource kIcon = {"VdShowIcon", {
    "88888888888888888888888888888888",
    "88888888888888888888888888888888",
    "88888000000000000000088888888888",
    "888880FFFFFFFFFFFFFFF08888888888",
    "888880FFFFFFFFFFFFFFFF0888888888",
    "888880FFFFFFFFFFFFFFFFF088888888",
    "888880FFFFFFFFFFFFFFFFFF08888888",
    "888880FFFFFFFFFFFFFFFFFFF0888888",
    "888880FFFFFFFFFFFFFFF00000088888",
    "888880FFFFFFFFFCFFFFFFFFFF088888",
    "888880FFFFFFFFFCFFFFFFFFFF088888",
    "888880FFFFFFFFCFCFFFFFFFFF088888",
    "888880FFFFFFFCFFFCFFFFFFFF088888",
    "888880FFFFFFCFFFFFCFFFFFFF088888",
    "888880FFFFFCFFFFFFFCFFFFFF088888",
    "888880FFFFCFFFFFFFFFCFFFFF088888",
    "888880FFFC99999999999CFFFF088888",
    "888880FFF9FFFFFFFFFFF9FFFF088888",
    "888880FFF9FFFFFFFBBBF9FFFF088888",
    "888880FFF9FFFFFFFBBBF9FFFF088888",
    "888880FFF9FFF111FBBBF9FFFF088888",
    "888880FFF9FFF1F1FBBBF9FFFF088888",
    "888880FFF9FFF1F1FFFFF9FFFF088888",
    "888880FFF9FFF1F1FFFFF9FFFF088888",
    "888880FFF9FFF1F1FFFFF9FFFF088888",
    "888880FFF9999999999999FFFF088888",
    "888880FFFFFFFFFFFFFFFFFFFF088888",
    "888880FFFFFFFFFFFFFFFFFFFF088888",
    "888880FFFFFFFFFFFFFFFFFFFF088888",
    "88888000000000000000000000088888",
    "88888888888888888888888888888888",
    "88888888888888888888888888888888",
}};

// A dark screen crossed by two lines and a level one.
const IconResource kIcon2 = {"VdShowIcon_", {
    "77777777777777777777777777777777",
    "77777777777777777777777777777777",
    "77777777777777777777777777777777",
    "77777777777777777777777777777777",
    "7777FFFFFFFFFFFFFFFFFFFFFFFF7777",
    "7777F0000000000000000000000F7777",
    "7777F0A000000000000000000E0F7777",
    "7777F00A0000000000000000E00F7777",
    "7777F000A00000000000000E000F7777",
    "7777F0000A000000000000E0000F7777",
    "7777F00000A0000000000E00000F7777",
    "7777F000000A00000000E000000F7777",
    "7777F0000000A000000E0000000F7777",
    "7777F00000000A0000E00000000F7777",
    "7777F000000000A00E000000000F7777",
    "7777F000BBBBBBBBBBBBBBBB000F7777",
    "7777F0000000000EA0000000000F7777",
    "7777F000000000E00A000000000F7777",
    "7777F00000000E0000A00000000F7777",
    "7777F0000000E000000A0000000F7777",
    "7777F000000E00000000A000000F7777",
    "7777F00000E0000000000A00000F7777",
    "7777F0000E000000000000A0000F7777",
    "7777F000E00000000000000A000F7777",
    "7777F00E0000000000000000A00F7777",
    "7777F0E000000000000000000A0F7777",
    "7777F0000000000000000000000F7777",
    "7777FFFFFFFFFFFFFFFFFFFFFFFF7777",
    "77777777777777777777777777777777",
    "77777777777777777777777777777777",
    "77777777777777777777777777777777",
    "77777777777777777777777777777777",
}};

// Positions and sizes are in dialog units, which follow the font, so a change of font or point
// size rescales the whole box. The controls are centred by hand in the width of 120: the button
// has 40 on either side, the icon 51. A new width means moving them all. The icon control finds
// its picture by name, so "VdShowIcon" has to stay equal to the name in kIcon. Controls with id -1
// cannot be told apart by id.
const DialogTemplate kAboutDialog = {
    IDD_ABOUT, CP1251_STR("О программе VdShower"), 20, 20, 120, 102, "Helv", 8,
    {
        {ControlKind::kIcon, -1, "VdShowIcon", 51, 25, 18, 20, 0},
        {ControlKind::kDefPushButton, IDOK, "Ok", 40, 81, 40, 14, WS_TABSTOP},
        {ControlKind::kCText, -1, CP1251_STR("Просмотр VD-файлов"), 27, 10, 66, 9, 0},
        {ControlKind::kCText, -1, CP1251_STR("VdShower™ версия 2.0b\nПрограмма просмотра VD-файлов"), 17, 50,
         85, 29, WS_GROUP},
    }};

// The edit field starts empty here, so a current width has to be put in by code through
// IDC_PENWIDTH. The label, the field and the unit read as one line: the label ends at 50, the
// field spans 53 to 71 and the unit starts at 73. Tab follows the order of the list, from the
// field to Ok and then Cancel. By Windows convention Enter sends IDOK and Esc sends IDCANCEL.
const DialogTemplate kPenWidthDialog = {
    IDD_PENWIDTH, CP1251_STR("VdShower: Ширина пера"), 44, 55, 163, 42, "Helv", 8,
    {
        {ControlKind::kEdit, IDC_PENWIDTH, "", 53, 13, 18, 12, WS_BORDER | WS_TABSTOP},
        {ControlKind::kDefPushButton, IDOK, "Ok", 114, 5, 40, 14, WS_TABSTOP},
        {ControlKind::kPushButton, IDCANCEL, CP1251_STR("Отмена"), 114, 24, 40, 14, WS_TABSTOP},
        {ControlKind::kRText, -1, CP1251_STR("Ширина пера"), 0, 15, 50, 10, WS_GROUP},
        {ControlKind::kLText, -1, CP1251_STR("пикселов"), 73, 15, 35, 10, WS_GROUP},
    }};

}  // namespace

// The module's description, in the DOS character set as the executable keeps it.
extern const char* const kModuleDescription;
// A const at namespace scope is private to its file unless declared extern, which the line above
// does. The value comes from a call made at start-up, so static initialisers in other files may
// still find it null.
const char* const kModuleDescription = [] {
  // Static, because the pointer returned has to outlive the call; constexpr has the text converted
  // while compiling.
  static constexpr auto text = CP866("Просмотр Vd-файлов, ver.2");
  return text.c_str();
}();

// What --help prints (UTF-8).
const char* const kVdShowerHelp =
    "Usage: vdshower [FILE.vd [WORD]]\n"
    "       vdshower -WORD FILE.vd\n"
    "Shows a VD drawing in a window with a menu.\n"
    "\n"
    "  FILE.vd    the drawing to open; the whole argument, blanks included\n"
    "  WORD       any further word (or a first word beginning with \"-\") shows\n"
    "             the drawing proportional, inverse and with thin lines (F11)\n"
    "  --         ends the options: vdshower -- --name.vd\n"
    "  --help     this text\n"
    "  --version  the program's version\n";

// Menu and accelerators are looked up by the names given here, so code asking for them must use
// the same strings. The accelerator count is worked out from the array, so a row can be added
// without touching this table, while a new icon or dialog has to be listed here. The entries point
// at the tables above, which last as long as the program.
const Module kVdShowerModule = {
    {{"APP_MENU", kAppMenu}},
    {{"VdShowerAcc", kAccelerators, static_cast<int>(sizeof kAccelerators / sizeof kAccelerators[0])}},
    {&kIcon, &kIcon2},
    {&kAboutDialog, &kPenWidthDialog},
};
