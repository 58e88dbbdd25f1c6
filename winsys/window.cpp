// Window classes, windows, messages and painting.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "pc/base/settings.h"
#include "winsys/cp1251.h"
#include "winsys/screen.h"
#include "winsys/system.h"
#include "winsys/testing.h"

namespace winsys {

// Keeps windows, their classes and the posted messages in one State, and carries messages to the
// procedures of main windows. A handle is the address of a Window that State owns, so many
// functions look it up with Find before reading through it. GetMessage serves the queue first,
// then windows marked by InvalidateRect, then a paused repaint, and only then waits on the screen.
// A repaint runs from BeginPaint, which has the drawing kept as operations, to EndPaint, which
// plays them onto the surface and may pause for input. Dialogs and controls share the window list,
// but SendMessage does not reach them.
struct Window {
  enum class Kind { kMain, kDialog, kControl } kind = Kind::kMain;
  // Points at State's own copy of the class; null for dialogs and controls, so code that reads it
  // must know it has a main window.
  const WNDCLASS* window_class = nullptr;
  std::string title;
  int client_width = 0, client_height = 0;
  std::unique_ptr<Menu> menu;
  bool shown = false;
  // No WM_PAINT is queued: GetMessage makes one from this flag, so several invalidations end in
  // one repaint. BeginPaint clears it.
  bool needs_paint = false;
  bool erase = false;
  Surface surface;
  KeptOperations painting;  // the operations of the repaint under way
  bool finishing = false;   // painted up to a pause for input
  Dialog* dialog = nullptr;  // dialogs and their controls
  // The index in the dialog's controls, or -1 for a dialog itself and for main windows.
  int control = -1;
};

namespace {

struct State {
  // Runs parallel to class_names: the same index is the same class. The pointers keep each
  // WNDCLASS at its address when the vector grows, as windows point at them.
  std::vector<std::unique_ptr<WNDCLASS>> classes;
  // Own copies, so that finding a class does not depend on the caller's name string living on.
  std::vector<std::string> class_names;
  std::vector<std::unique_ptr<Window>> windows;
  std::deque<MSG> queue;
  Screen* screen = nullptr;
  HCURSOR cursor = &kArrowCursor;
  std::string snapshot_path;
  std::chrono::milliseconds paint_slice{15};  // painting before input is looked for
};
State& S() {
  static State state;
  return state;
}

// CreateWindow takes these off the outer size and GetSystemMetrics reports them, so the two must
// agree: an outer 648 x 533 gives a client area of 640 x 480.
constexpr int kFrame = 4, kCaption = 20, kMenuBar = 25;

// Compares addresses without reading through hwnd, so a handle already destroyed, or null, gives
// null and no read of freed memory.
Window* Find(HWND hwnd) {
  for (auto& w : S().windows)
    if (w.get() == hwnd) return w.get();
  return nullptr;
}

}  // namespace

// Screens.

Headless& HeadlessScreen() {
  static Headless headless;
  return headless;
}
Screen& CurrentScreen() { return S().screen ? *S().screen : HeadlessScreen(); }
void SetScreen(Screen* screen) { S().screen = screen; }

// Classes and windows.

BOOL RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
  for (const std::string& name : S().class_names)
    if (name == wc->lpszClassName) return FALSE;
  // A shallow copy: the menu name, brush and icon it points to stay the caller's and must outlive
  // the class.
  S().classes.push_back(std::make_unique<WNDCLASS>(*wc));
  S().class_names.emplace_back(wc->lpszClassName);
  return TRUE;
}

static const WNDCLASS* FindClass(LPCSTR name) {
  for (size_t i = 0; i < S().classes.size(); ++i)
    if (name && S().class_names[i] == name) return S().classes[i].get();
  return nullptr;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kFrame;
    case SM_CYCAPTION:
      return kCaption;
    case SM_CYMENU:
      return kMenuBar;
    case SM_CYFULLSCREEN:
      return CurrentScreen().FullScreenHeight();
    case SM_CXFULLSCREEN:
      // The width is taken as 4:3 of the height: 600 gives 800.
      return CurrentScreen().FullScreenHeight() * 4 / 3;
    default:
      return 0;
  }
}

HWND CreateWindow(LPCSTR class_name, LPCSTR title, uint32_t style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  const WNDCLASS* wc = FindClass(class_name);
  if (!wc) return nullptr;
  auto w = std::make_unique<Window>();
  w->window_class = wc;
  w->title = title ? title : "";
  // An outer size smaller than the frame gives 0, not a negative client size.
  w->client_width = std::max(width - 2 * kFrame, 0);
  w->client_height = std::max(height - 2 * kFrame - kCaption - kMenuBar, 0);
  // The window owns its menu from here on. A menu passed in goes before the one the class names.
  if (menu)
    w->menu.reset(menu);
  else if (wc->lpszMenuName)
    w->menu.reset(LoadMenu(instance ? instance : wc->hInstance, wc->lpszMenuName));
  if (w->menu) w->menu->owner = w.get();
  ResizeSurface(w->surface, w->client_width, w->client_height);
  w->needs_paint = w->erase = true;
  // The address is kept before the move; moving the pointer into the list does not move the
  // Window.
  HWND hwnd = w.get();
  S().windows.push_back(std::move(w));
  CurrentScreen().WindowCreated(hwnd);
  // The window is already listed, so the procedure can use its handle while it handles WM_CREATE.
  // A result of -1 calls the creation off.
  if (wc->lpfnWndProc(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The procedure may have destroyed the window during WM_CREATE; hwnd must then not be read.
  if (!Find(hwnd)) return nullptr;
  SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(hwnd->client_width, hwnd->client_height));
  return hwnd;
}

// Frees the window and drops the messages still queued for it, which would otherwise carry a dead
// handle. Messages without a window, such as WM_QUIT, stay.
static void RemoveWindow(HWND hwnd) {
  auto& ws = S().windows;
  ws.erase(std::remove_if(ws.begin(), ws.end(), [&](auto& w) { return w.get() == hwnd; }), ws.end());
  auto& q = S().queue;
  q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == hwnd; }), q.end());
}

// The order matters: the procedure and then the screen are told while the window still exists, and
// only then is it freed. Dialogs and controls are refused here; DeleteDialogWindows removes them.
BOOL DestroyWindow(HWND hwnd) {
  if (!Find(hwnd) || hwnd->kind != Window::Kind::kMain) return FALSE;
  hwnd->window_class->lpfnWndProc(hwnd, WM_DESTROY, 0, 0);
  CurrentScreen().WindowDestroyed(hwnd);
  RemoveWindow(hwnd);
  return TRUE;
}

HWND FirstWindow() {
  for (auto& w : S().windows)
    if (w->kind == Window::Kind::kMain) return w.get();
  return nullptr;
}

BOOL ShowWindow(HWND hwnd, int show) {
  if (!Find(hwnd)) return FALSE;
  bool was = hwnd->shown;
  hwnd->shown = true;
  if (!was) CurrentScreen().WindowShown(hwnd);
  return was;
}

void UpdateWindow(HWND hwnd) {
  // Paints at once instead of waiting for GetMessage to find the flag.
  if (Find(hwnd) && hwnd->needs_paint) PaintNow(hwnd);
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!Find(hwnd)) return FALSE;
  hwnd->title = text ? text : "";
  CurrentScreen().TitleChanged(hwnd);
  return TRUE;
}

std::string GetWindowTitle(HWND hwnd) { return Find(hwnd) ? hwnd->title : std::string(); }

BOOL InvalidateRect(HWND hwnd, const void* rect, BOOL erase) {
  if (!Find(hwnd)) return FALSE;
  hwnd->needs_paint = true;
  // A request to erase holds until BeginPaint; a later call without one does not cancel it.
  hwnd->erase = hwnd->erase || erase;
  return TRUE;
}

bool WindowNeedsPaint(HWND hwnd) { return Find(hwnd) && hwnd->needs_paint; }

void ClientResized(HWND hwnd, int width, int height) {
  if (!Find(hwnd)) return;
  // WM_SIZE carries each side in 16 bits: 70000 would arrive as 4464, so it is held at 65535.
  width = std::clamp(width, 0, 0xFFFF);
  height = std::clamp(height, 0, 0xFFFF);
  hwnd->client_width = width;
  hwnd->client_height = height;
  ResizeSurface(hwnd->surface, width, height);
  if (hwnd->finishing) {  // a paused repaint is of the old size: paint anew
    hwnd->finishing = false;
    hwnd->needs_paint = true;
  }
  SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(width, height));
  if (hwnd->window_class->style & (CS_HREDRAW | CS_VREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
}

void ResizeClient(HWND hwnd, int width, int height) { ClientResized(hwnd, width, height); }

// Reads through the handle without Find, so it must be that of a living window.
const Surface& WindowSurface(HWND hwnd) { return hwnd->surface; }

void WindowClientSize(HWND hwnd, int& width, int& height) {
  width = hwnd->client_width;
  height = hwnd->client_height;
}

HICON WindowClassIcon(HWND hwnd) { return hwnd->window_class ? hwnd->window_class->hIcon : nullptr; }

Menu* WindowMenu(HWND hwnd) { return Find(hwnd) ? hwnd->menu.get() : nullptr; }
HMENU GetMenu(HWND hwnd) { return WindowMenu(hwnd); }

// Messages.

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      SetWindowText(hwnd, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    // An empty repaint still has to pass through BeginPaint, which clears needs_paint; without it
    // GetMessage would hand out WM_PAINT for this window endlessly.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return 0;
  }
}

// Calls the procedure directly, ahead of anything queued, and returns its result; 0 when the
// handle is unknown or not a main window's.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(hwnd) || hwnd->kind != Window::Kind::kMain) return 0;
  return hwnd->window_class->lpfnWndProc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null window is accepted, as PostQuitMessage needs it; a handle that is not listed is
  // refused.
  if (hwnd && !Find(hwnd)) return FALSE;
  S().queue.push_back(MSG{hwnd, msg, wParam, lParam});
  return TRUE;
}

void PostQuitMessage(int code) { PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(code), 0); }

// Goes on with a repaint's kept operations; a long one pauses when input waits and
// is shown once done.
static void FinishPainting(HWND hwnd, bool may_pause) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point asked = Clock::now();
  auto input_waits = [&] {
    // The clock is read first, so the screen is asked about input at most once in each slice.
    if (Clock::now() - asked < S().paint_slice) return false;
    asked = Clock::now();
    return CurrentScreen().InputWaiting();
  };
  std::function<bool()> pause;
  if (may_pause) pause = input_waits;
  // ContinuePainting's result is false while operations remain, and the window then stays marked
  // for GetMessage or DispatchPending to go on with.
  hwnd->finishing = !ContinuePainting(hwnd->surface, hwnd->painting, pause);
  if (!hwnd->finishing) CurrentScreen().Painted(hwnd);
}

static HWND WindowFinishing() {
  for (auto& w : S().windows)
    if (w->finishing) return w.get();
  return nullptr;
}

static HWND WindowToPaint() {
  for (auto& w : S().windows)
    if (w->kind == Window::Kind::kMain && w->needs_paint) return w.get();
  return nullptr;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  for (;;) {
    if (!S().queue.empty()) {
      *msg = S().queue.front();
      S().queue.pop_front();
      // WM_QUIT is copied out like the others, so the caller can read the exit code from wParam
      // after the FALSE.
      return msg->message != WM_QUIT;
    }
    if (HWND w = WindowToPaint()) {
      *msg = MSG{w, WM_PAINT, 0, 0};
      return TRUE;
    }
    if (HWND w = WindowFinishing()) {
      // What waits comes first, then the repaint goes on.
      CurrentScreen().PollEvents();
      // Polling may have queued messages, marked a window, or destroyed or resized this one, so
      // all of that is tested again before the repaint goes on.
      if (S().queue.empty() && !WindowToPaint() && Find(w) && w->finishing) FinishPainting(w, true);
      continue;
    }
    if (!CurrentScreen().WaitForEvents()) {
      // Nobody is there to do anything more: the program ends as if closed.
      if (!S().snapshot_path.empty() && FirstWindow()) WriteSnapshot(FirstWindow(), S().snapshot_path);
      *msg = MSG{nullptr, WM_QUIT, 0, 0};
      return FALSE;
    }
  }
}

BOOL TranslateMessage(const MSG* msg) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg->hwnd) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void DispatchPending() {
  for (;;) {
    if (!S().queue.empty()) {
      // Copied and taken off before the call, since the handler may post messages or destroy
      // windows and so change the queue.
      MSG m = S().queue.front();
      S().queue.pop_front();
      // A WM_QUIT is taken off and dropped here, so a later GetMessage does not see it.
      if (m.message != WM_QUIT) DispatchMessage(&m);
    } else if (HWND w = WindowToPaint()) {
      PaintNow(w);
    } else if (HWND f = WindowFinishing()) {
      // No pause is allowed, so the picture is complete on return.
      FinishPainting(f, false);
    } else {
      return;
    }
  }
}

void SetSnapshotPath(const std::string& path) { S().snapshot_path = path; }

// Painting.

void PaintNow(HWND hwnd) { SendMessage(hwnd, WM_PAINT, 0, 0); }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  InitDeviceContext(ps->dc, &hwnd->surface);
  ps->hdc = &ps->dc;
  ps->fErase = hwnd->erase;
  // The background goes straight onto the surface, ahead of the kept operations, which are played
  // over it in EndPaint.
  if (hwnd->erase && hwnd->window_class->hbrBackground)
    FillSurfaceRect(hwnd->surface, 0, 0, hwnd->surface.width, hwnd->surface.height,
                    hwnd->window_class->hbrBackground->colour);
  hwnd->erase = false;
  hwnd->needs_paint = false;
  // A new repaint replaces a paused one, whose remaining operations are dropped.
  hwnd->painting.ops.clear();
  hwnd->finishing = false;
  ps->dc.recording = &hwnd->painting.ops;
  return ps->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps->dc.recording != &hwnd->painting.ops) {
    CurrentScreen().Painted(hwnd);
    return;
  }
  StartPainting(hwnd->surface, hwnd->painting);
  // May return with the repaint paused; the message loop then finishes it.
  FinishPainting(hwnd, true);
}

static bool ParseAspect(const char* text, int& x, int& y) {
  if (!text) return false;
  char* end = nullptr;
  long ax = std::strtol(text, &end, 10);
  if (end == text || *end != ':') return false;
  const char* second = end + 1;
  long ay = std::strtol(second, &end, 10);
  // The whole text must be used up: "4:3" passes, "4:3x" does not. On failure x and y keep the
  // caller's values.
  if (end == second || *end != '\0') return false;
  if (ax < 1 || ay < 1 || ax > 1000 || ay > 1000) return false;
  x = static_cast<int>(ax);
  y = static_cast<int>(ay);
  return true;
}

void CheckSettings() {
  // The setting is shared with the DOS programs: "terminal" is theirs, and
  // vdshower, which has only its window, takes it as "window".
  pc::CheckChoiceSetting("VD_SCREEN", {"terminal", "window", "none"});
  pc::CheckChoiceSetting("VD_LANGUAGE", {"ru", "en"});
  std::string aspect = pc::SettingValue("VD_ASPECT");
  int x, y;
  if (!aspect.empty() && !ParseAspect(aspect.c_str(), x, y))
    pc::EndForUnknownSetting("VD_ASPECT", aspect, "x:y, each a whole number from 1 to 1000");
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
  auto* dc = new DeviceContext;
  InitDeviceContext(*dc, nullptr);
  int x = 36, y = 36;  // square pixels, as Linux displays have them
  // An unset or unreadable value leaves the pixels square; CheckSettings is what reports a bad
  // one.
  if (ParseAspect(std::getenv("VD_ASPECT"), x, y)) {
    dc->aspect_x = x;
    dc->aspect_y = y;
  }
  return dc;
}

BOOL DeleteDC(HDC dc) {
  delete dc;
  return TRUE;
}

bool WriteSnapshot(HWND hwnd, const std::string& path);  // snapshot.cpp

// Dialog windows.

HWND NewDialogWindow(Dialog* d, int control) {
  auto w = std::make_unique<Window>();
  // No class is set for these windows, which is why SendMessage and DestroyWindow test the kind
  // before using window_class.
  w->kind = control < 0 ? Window::Kind::kDialog : Window::Kind::kControl;
  w->dialog = d;
  w->control = control;
  HWND hwnd = w.get();
  S().windows.push_back(std::move(w));
  return hwnd;
}

void DeleteDialogWindows(Dialog* d) {
  auto& ws = S().windows;
  // The dialog and its controls share d, so one pass removes them all. It must not be null: main
  // windows hold a null dialog and would match.
  ws.erase(std::remove_if(ws.begin(), ws.end(), [&](auto& w) { return w->dialog == d; }), ws.end());
}

Dialog* DialogOf(HWND dialog_handle) {
  Window* w = Find(dialog_handle);
  return w && w->kind == Window::Kind::kDialog ? w->dialog : nullptr;
}

Control* ControlOf(HWND control_handle, Dialog** dialog) {
  Window* w = Find(control_handle);
  if (!w || w->kind != Window::Kind::kControl) return nullptr;
  *dialog = w->dialog;
  // The pointer leads into the dialog's own list of controls. *dialog is written only on success.
  return &w->dialog->controls[w->control];
}

HWND ControlWindow(Dialog* d, int index) {
  for (auto& w : S().windows)
    if (w->dialog == d && w->control == index) return w.get();
  return nullptr;
}

HWND DialogWindow(Dialog* d) { return ControlWindow(d, -1); }

void ResetForTests() {
  // Windows go before the classes they point at. They are dropped without WM_DESTROY, and the
  // chosen screen stays.
  S().windows.clear();
  S().queue.clear();
  S().classes.clear();
  S().class_names.clear();
  S().cursor = &kArrowCursor;
  S().snapshot_path.clear();
  S().paint_slice = std::chrono::milliseconds(15);
}

void SetPaintSliceForTests(int milliseconds) { S().paint_slice = std::chrono::milliseconds(milliseconds); }

// Returns the cursor replaced, so that a caller can put it back. The screen hears only of a real
// change.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = S().cursor;
  S().cursor = cursor;
  if (cursor != previous) CurrentScreen().CursorChanged(cursor);
  return previous;
}

}  // namespace winsys
