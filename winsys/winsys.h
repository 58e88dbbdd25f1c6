// The window system vdshower runs on: window classes and windows, messages and
// the posted-message queue, menus and accelerators from resource tables, modal
// dialogs from templates, message boxes, beeps, cursors, the file-open dialog,
// whole-file reads into global memory blocks. Texts are CP1251 throughout.
//
// What a person sees is drawn by a screen (screen.h): FLTK windows, or nothing
// at all (VD_SCREEN=none), where boxes go to the standard error output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "winsys/dc.h"

namespace winsys {

using BOOL = int;
using UINT = unsigned;
using WPARAM = uint32_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
constexpr BOOL TRUE = 1, FALSE = 0;

constexpr uint16_t LOWORD(LPARAM v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HIWORD(LPARAM v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                             static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
}

// Resources, as the program's resource source lays them out.
enum class MenuEntry { kPopup, kItem, kSeparator, kEnd };
struct MenuResource {
  MenuEntry entry;
  int id;
  LPCSTR text;  // CP1251; "\t" starts the right-aligned accelerator hint
  UINT flags;   // MF_CHECKED, MF_GRAYED
};
constexpr int FVIRTKEY = 1, FNOINVERT = 2, FSHIFT = 4, FCONTROL = 8, FALT = 16;
struct AcceleratorResource {
  int flags;
  int key;  // a virtual key
  int command;
};
enum class ControlKind { kIcon, kDefPushButton, kPushButton, kCText, kLText, kRText, kEdit };
constexpr UINT WS_TABSTOP = 0x00010000, WS_GROUP = 0x00020000, WS_BORDER = 0x00800000;
struct ControlTemplate {
  ControlKind kind;
  int id;
  LPCSTR text;  // CP1251; for an icon the icon's name
  int x, y, cx, cy;  // dialog units
  UINT style;
};
struct DialogTemplate {
  int id;
  LPCSTR caption;
  int x, y, cx, cy;
  LPCSTR font;
  int font_points;
  std::vector<ControlTemplate> controls;
};
// 32 x 32 pixels, one hexadecimal digit per pixel: an index of the 16 colours.
struct IconResource {
  LPCSTR name;
  LPCSTR rows[32];
};
struct NamedMenu {
  LPCSTR name;
  const MenuResource* entries;
};
struct NamedAccelerators {
  LPCSTR name;
  const AcceleratorResource* entries;
  int count;
};
struct Module {
  std::vector<NamedMenu> menus;
  std::vector<NamedAccelerators> accelerators;
  std::vector<const IconResource*> icons;
  std::vector<const DialogTemplate*> dialogs;
};
using HINSTANCE = const Module*;
// The 16 colours of icon pictures, indexed by their digit.
extern const COLORREF kIconPalette[16];
// An icon's 32 x 32 pixels as RGBA, top row first. The background (the colour
// of the top-left corner, as far as it reaches from the edges) is transparent.
std::vector<uint8_t> IconPixels(const IconResource& icon);

struct Window;
using HWND = Window*;
struct Menu;
using HMENU = Menu*;
struct Icon {
  const IconResource* picture;
};
using HICON = Icon*;
struct Cursor {
  int shape;
};
using HCURSOR = const Cursor*;
struct AcceleratorTable {
  std::vector<AcceleratorResource> entries;
};
using HACCEL = AcceleratorTable*;

using WNDPROC_TYPE = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// Messages.
constexpr UINT WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_SIZE = 0x0005, WM_SETTEXT = 0x000C,
               WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
               WM_KEYDOWN = 0x0100, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111;
// WM_COMMAND from a control: wParam the control's id, HIWORD(lParam) the notification.
constexpr UINT EN_CHANGE = 0x0300, BN_CLICKED = 0;
constexpr UINT EM_LIMITTEXT = 0x0415;
constexpr int IDOK = 1, IDCANCEL = 2;
// WM_KEYDOWN: wParam the virtual key, lParam the modifiers held.
constexpr LPARAM kKeyControl = 1, kKeyShift = 2, kKeyAlt = 4;
constexpr int VK_INSERT = 0x2D, VK_F1 = 0x70, VK_F2 = 0x71, VK_F7 = 0x76, VK_F10 = 0x79,
              VK_F11 = 0x7A;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

constexpr UINT CS_VREDRAW = 1, CS_HREDRAW = 2;
struct WNDCLASS {
  UINT style = 0;
  WNDPROC_TYPE lpfnWndProc = nullptr;
  int cbClsExtra = 0, cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};
BOOL RegisterClass(const WNDCLASS* wc);

constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr int CW_USEDEFAULT = -32768;
HWND CreateWindow(LPCSTR class_name, LPCSTR title, uint32_t style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int show);
void UpdateWindow(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
std::string GetWindowTitle(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const void* rect, BOOL erase);
// Changes the client size as a person dragging the frame would (WM_SIZE follows).
void ResizeClient(HWND hwnd, int width, int height);
const Surface& WindowSurface(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int code);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Handles every message still queued, and the repaints they cause, then returns.
void DispatchPending();

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  DeviceContext dc;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// An information context of the display: its pixel aspect (VD_ASPECT=x:y, else square).
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
BOOL DeleteDC(HDC dc);

constexpr int SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CYCAPTION = 4, SM_CYMENU = 15,
              SM_CYFULLSCREEN = 17, SM_CXFULLSCREEN = 16;
int GetSystemMetrics(int index);

// Resources.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
extern const Cursor kArrowCursor, kWaitCursor;
LPCSTR const IDC_ARROW = "arrow";
LPCSTR const IDC_WAIT = "wait";
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);  // the one it replaces
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

// Menus.
constexpr UINT MF_BYCOMMAND = 0, MF_ENABLED = 0, MF_UNCHECKED = 0, MF_GRAYED = 1,
               MF_DISABLED = 2, MF_CHECKED = 8;
HMENU GetMenu(HWND hwnd);
int CheckMenuItem(HMENU menu, UINT id, UINT flags);   // previous state, -1 if no such item
int EnableMenuItem(HMENU menu, UINT id, UINT flags);  // previous state, -1 if no such item
BOOL DeleteMenu(HMENU menu, UINT id, UINT flags);
int GetMenuState(HMENU menu, UINT id, UINT flags);    // MF_ flags, -1 if no such item

// The menu as data, for screens and tests.
struct MenuItem {
  int id = 0;  // 0 for popups and separators
  std::string text;
  bool separator = false;
  bool checked = false;
  bool grayed = false;
  std::vector<MenuItem> items;  // a popup's items
  bool popup = false;
};
struct Menu {
  std::vector<MenuItem> items;
  HWND owner = nullptr;
};

// Dialogs.
int DialogBox(HINSTANCE instance, int template_id, HWND owner, DLGPROC proc);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// Typing into an edit field: the length limit holds and EN_CHANGE follows.
void TypeDlgItemText(HWND dialog, int id, const std::string& text);
// Pressing a button: nothing happens while it is disabled.
void PressDlgButton(HWND dialog, int id);
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, int id);

// Message boxes and beeps.
constexpr UINT MB_OK = 0, MB_ICONHAND = 0x10, MB_ICONASTERISK = 0x40;
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// A box about a file, shown as `text`; where boxes go to the standard error
// (no screen) it is the line "program: file: message" (all CP1251).
int MessageBoxAbout(HWND owner, LPCSTR text, LPCSTR caption, UINT type, const std::string& file,
                    const std::string& message);
BOOL MessageBeep(UINT type);

// Conversion of DOS (CP866) text into the window system's set (CP1251).
void OemToAnsi(const char* oem, char* ansi);

// The file-open dialog.
constexpr uint32_t OFN_HIDEREADONLY = 0x0004, OFN_PATHMUSTEXIST = 0x0800,
                   OFN_FILEMUSTEXIST = 0x1000;
constexpr uint32_t CDERR_DIALOGFAILURE = 0xFFFF, FNERR_BUFFERTOOSMALL = 0x3003;
struct OPENFILENAME {
  uint32_t lStructSize = 0;
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  LPCSTR lpstrFilter = nullptr;  // pairs of NUL-ended texts, an empty text at the end
  char* lpstrCustomFilter = nullptr;
  uint32_t nMaxCustFilter = 0;
  uint32_t nFilterIndex = 0;  // 1 the first pair; 0 as 1
  char* lpstrFile = nullptr;  // full path, in and out
  uint32_t nMaxFile = 0;
  char* lpstrFileTitle = nullptr;  // name without folder, out
  uint32_t nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;
  uint32_t Flags = 0;
};
BOOL GetOpenFileName(OPENFILENAME* ofn);
// The folder the dialog opens in: that of the file it names, else its initial
// folder, else the current one.
std::string DialogStartFolder(const OPENFILENAME& ofn);
uint32_t CommDlgExtendedError();

// Files: names are CP1251 and reach the file system as UTF-8.
using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;
constexpr int OF_READ = 0;
HFILE _lopen(LPCSTR path, int mode);
long _llseek(HFILE file, long offset, int origin);
long _hread(HFILE file, void* buffer, long count);
HFILE _lclose(HFILE file);

// Global memory: blocks of up to VD_GLOBALMEM bytes in all (unlimited by default).
using HGLOBAL = struct GlobalBlock*;
constexpr UINT GMEM_FIXED = 0;
HGLOBAL GlobalAlloc(UINT flags, long size);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // nullptr when freed
long long GlobalMemoryInUse();

// The program's start: picks the screen (VD_SCREEN), runs the entry, and with
// VD_SCREEN=none writes VD_SNAPSHOT and ends with 1 after an error box.
using WinMainFunction = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);
int RunProgram(int argc, char** argv, HINSTANCE instance, WinMainFunction entry);  // winsys_screen
struct Screen;
int RunProgramOn(Screen* screen, int argc, char** argv, HINSTANCE instance, WinMainFunction entry);
// Ends the program (pc::kUnknownSettingStatus) when VD_SCREEN is neither
// `window` nor `none`, or VD_ASPECT is not x:y, each 1 to 1000.
void CheckSettings();
// The command line as the program receives it: the arguments joined by blanks, in CP1251.
std::string CommandLineText(int argc, char** argv);
// The same arguments kept whole, each in CP1251 (a name may hold blanks).
std::vector<std::string> CommandLineWords(int argc, char** argv);
// The arguments of the running program, as RunProgramOn was given them.
const std::vector<std::string>& CommandLineArguments();
void SetCommandLineArguments(std::vector<std::string> words);

}  // namespace winsys
