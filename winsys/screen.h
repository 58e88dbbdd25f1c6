// The screen behind the window system: what a person sees and does. The window
// system keeps every state (windows, menus, dialog controls); a screen shows it
// and feeds back what the person did, as messages.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "winsys/winsys.h"

namespace winsys {

// A dialog as the window system holds it.
struct Control {
  ControlKind kind;
  int id;
  std::string text;  // CP1251
  bool enabled = true;
  int limit = 0;  // edit fields: longest typed text, 0 none
  int x, y, cx, cy;  // pixels
  UINT style;
  void* widget = nullptr;  // the screen's own
};
struct Dialog {
  const DialogTemplate* source = nullptr;
  HINSTANCE instance = nullptr;
  HWND owner = nullptr;
  DLGPROC proc = nullptr;
  std::string caption;
  int x = 0, y = 0;  // pixels from the top-left corner of the owner's client area
  int width = 0, height = 0;  // pixels
  std::vector<Control> controls;
  bool ended = false;
  int result = 0;
  void* widget = nullptr;
};
// Dialog units to pixels from the dialog font: a unit is a quarter of the
// font's average character width across and an eighth of its height down.
struct DialogBaseUnits {
  int char_width = 6;
  int char_height = 13;
};

struct Screen {
  virtual ~Screen() = default;
  virtual int FullScreenHeight() = 0;   // client height a maximised window would get
  virtual DialogBaseUnits DialogUnits(const DialogTemplate& t) = 0;
  virtual void WindowCreated(HWND) {}
  virtual void WindowShown(HWND) {}
  virtual void WindowDestroyed(HWND) {}
  virtual void TitleChanged(HWND) {}
  virtual void MenuChanged(HWND) {}
  virtual void Painted(HWND) {}
  virtual void CursorChanged(HCURSOR) {}
  // Waits for what the person does; false when nothing can come any more.
  virtual bool WaitForEvents() = 0;
  // Whether something the person did waits to be handled; handles what waits.
  virtual bool InputWaiting() { return false; }
  virtual void PollEvents() {}
  virtual void RunDialog(Dialog& d) = 0;  // until d.ended
  virtual void ControlChanged(Dialog&, Control&) {}
  virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                             UINT type) = 0;
  virtual void Beep(UINT type) = 0;
  // Fills path (and the filter index, 1-based) or returns false; error non-zero
  // when the dialog itself failed.
  virtual bool AskFileName(const OPENFILENAME& request, std::string& path, uint32_t& filter,
                           uint32_t& error) = 0;
};

Screen& CurrentScreen();
void SetScreen(Screen* screen);  // nullptr: the screen that shows nothing

// The screen that shows nothing (VD_SCREEN=none and the tests): boxes are
// written to the standard error in UTF-8 and recorded; dialogs and the file
// dialog are answered by the scripts below, or cancelled as a person would.
struct ShownBox {
  std::string text;     // CP1251
  std::string caption;  // CP1251
  UINT type;
};
// A printed box is one line on the standard error, "program: text", its
// line breaks turned into blanks, or "program: file: message" for a box
// about a file.
struct Headless : Screen {
  int full_screen_height = 720;
  bool print_boxes = true;
  std::string program = "vdshower";  // the name printed boxes begin with
  std::string box_file, box_message;  // of the box being shown, when about a file
  std::vector<ShownBox> boxes;
  int beeps = 0;
  std::vector<UINT> beep_types;
  HCURSOR cursor = nullptr;
  std::vector<HCURSOR> cursor_history;
  // Runs a dialog: given the dialog's handle once WM_INITDIALOG is done.
  std::function<void(HWND)> dialog_script;
  std::function<bool(const OPENFILENAME&, std::string&, uint32_t&, uint32_t&)> file_script;
  int dialogs_run = 0;

  int FullScreenHeight() override { return full_screen_height; }
  DialogBaseUnits DialogUnits(const DialogTemplate&) override { return {}; }
  void CursorChanged(HCURSOR c) override;
  bool WaitForEvents() override { return false; }
  void RunDialog(Dialog& d) override;
  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                     UINT type) override;
  void Beep(UINT type) override;
  bool AskFileName(const OPENFILENAME& request, std::string& path, uint32_t& filter,
                   uint32_t& error) override;
};
Headless& HeadlessScreen();  // the one in use when no other was set
// The program's name as its first word gives it, without the folders.
std::string ProgramName(const char* argv0);
// The line a printed box makes (CP1251).
std::string PrintedBox(const std::string& program, const std::string& text, const std::string& file,
                       const std::string& message);

// Window system internals the screens use.
Dialog* DialogOf(HWND dialog_handle);
void SendDialogCommand(Dialog& d, int id, UINT notification);
void ControlTyped(Dialog& d, Control& c, const std::string& cp1251);  // EN_CHANGE follows
const MenuItem* FindMenuItem(const Menu& m, int id);
Menu* WindowMenu(HWND hwnd);
bool WindowNeedsPaint(HWND hwnd);
void PaintNow(HWND hwnd);
void ClientResized(HWND hwnd, int width, int height);
HWND FirstWindow();
void WindowClientSize(HWND hwnd, int& width, int& height);
HICON WindowClassIcon(HWND hwnd);
// Breaks each line of a text where it grows wider than max_width (as
// `width` measures), after a blank or a '/' where one is near, else between
// two characters (UTF-8).
std::string WrapText(const std::string& utf8, int max_width, const std::function<int(const std::string&)>& width);
// Writes a window's client area as PNG.
bool WriteSnapshot(HWND hwnd, const std::string& path);

}  // namespace winsys
