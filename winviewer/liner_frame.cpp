// LINER: vdshower, a viewer of VD drawings in a window. Its entry, window
// class and window, message loop, window procedure and title.
#include "winviewer/liner.h"
#include "winviewer/liner_testing.h"

using namespace winsys;

namespace {

// Carries the window from start to end: registers its class, creates it, pumps messages and turns
// menu commands into changes of state. WINMAIN stores the command line, and CreateWindow then runs
// OnCreate, which tries to open the named file before the message loop starts. Commands that alter
// the picture change the_viewer and invalidate the window; the WM_PAINT that follows hands the
// same state to DrawLines. That state is one object for the whole process, shared with the dialogs
// through TheViewer().
const char* const szClassName = "VdShowerClass";

ViewerState the_viewer;

// Checks one width item and unchecks the others, so the five behave as a radio group.
void CheckWidthItem(HMENU menu, int checked) {
  for (int id : {IDM_THIN, IDM_MEDIUM, IDM_THICK, IDM_THICKEST, IDM_PENWIDTH})
    CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (id == checked ? MF_CHECKED : MF_UNCHECKED));
}

void SetLineWidth(ViewerState& v, HWND hwnd, int16_t width, int item) {
  v.options.t_lin = width;
  CheckWidthItem(GetMenu(hwnd), item);
}

void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

}  // namespace

ViewerState& TheViewer() { return the_viewer; }

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  FrameState& frame = the_viewer.frame;
  MSG msg;
  // The class is registered only when no previous instance is reported; otherwise the one already
  // registered is relied on.
  if (!hPrevInstance && !InitApplication(hInstance)) return 0;
  // Both command line fields must be set before InitInstance, since OnCreate reads them while
  // CreateWindow is still running.
  frame.cmd_line = lpCmdLine ? lpCmdLine : "";
  frame.cmd_words = CommandLineArguments();
  if (!InitInstance(hInstance, nCmdShow)) return 0;
  // GetMessage gives 0 at WM_QUIT, whose wParam is the value passed to PostQuitMessage and becomes
  // the exit code. A key taken by the accelerator table has already become a command, so it is not
  // dispatched again.
  while (GetMessage(&msg, nullptr, 0, 0)) {
    if (!TranslateAccelerator(frame.hWnd, frame.hAccTable, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

BOOL InitApplication(HINSTANCE hInstance) {
  FrameState& frame = the_viewer.frame;
  WNDCLASS wc;
  // With these styles a change of width or height invalidates the whole client area, so the
  // WM_SIZE case only has to store the new size.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WNDPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = frame.vdshower_icon = LoadIcon(hInstance, "VdShowIcon");
  frame.vdshower_icon1 = LoadIcon(hInstance, "VdShowIcon_");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszMenuName = "APP_MENU";
  wc.lpszClassName = szClassName;
  return RegisterClass(&wc) ? 1 : 0;
}

BOOL InitInstance(HINSTANCE hInstance, int nCmdShow) {
  FrameState& frame = the_viewer.frame;
  frame.hInst = hInstance;
  int width = 320, height = 240;
  if (GetSystemMetrics(SM_CYFULLSCREEN) >= 475) {
    width = 640;
    height = 480;
  }
  frame.hAccTable = LoadAccelerators(hInstance, "VdShowerAcc");
  // Borders, caption and menu are added so that the client area comes out near width by height.
  // With a border of 4 and a caption and menu of 19 each, 480 grows to 480 + 8 + 19 + 19 = 526.
  frame.hWnd = CreateWindow(szClassName, frame.win_title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, width + 2 * GetSystemMetrics(SM_CXFRAME),
                            height + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                                GetSystemMetrics(SM_CYMENU),
                            nullptr, nullptr, hInstance, nullptr);
  if (!frame.hWnd) return 0;
  ShowWindow(frame.hWnd, nCmdShow);
  UpdateWindow(frame.hWnd);
  return 1;
}

void Win_Title(FrameState& frame, HWND hwnd, const char* name) {
  frame.win_title = name ? "VdShower - " + std::string(name) : "VdShower";
  SetWindowText(hwnd, frame.win_title.c_str());
}

namespace {

// The arguments are kept whole, so that a name may hold blanks: the first is
// the file's name, and any further one asks for command 318; a first one
// beginning with '-' comes before the file name instead. Without arguments
// cmd_line, as set, is the name.
void TakeCommandLine(FrameState& frame, HWND hwnd) {
  const std::vector<std::string>& words = frame.cmd_words;
  if (words.empty()) return;
  if (words.size() == 1) {
    frame.cmd_line = words[0];
    return;
  }
  // For "-x a.vd" index 1 picks a.vd; for "a.vd x" index 0 does. An empty first word is no
  // trouble, as its [0] is the terminating zero.
  frame.cmd_line = words[words[0][0] == '-' ? 1 : 0];
  // Posted, not sent, so the command waits for the message loop and runs after OnCreate has dealt
  // with the file.
  PostMessage(hwnd, WM_COMMAND, IDM_VIEWSET, 0);
}

void OnCreate(ViewerState& v, HWND hwnd) {
  HDC hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  v.frame.aspx = static_cast<int16_t>(GetDeviceCaps(hdc, ASPECTX));
  v.frame.aspy = static_cast<int16_t>(GetDeviceCaps(hdc, ASPECTY));
  DeleteDC(hdc);
  // Unequal aspect figures mean pixels that aren't square; the raster command is then taken out of
  // the menu.
  if (v.frame.aspx != v.frame.aspy) DeleteMenu(GetMenu(hwnd), IDM_RASTER, MF_BYCOMMAND);
  TakeCommandLine(v.frame, hwnd);
  if (v.frame.cmd_line.empty()) return;
  if (open_cmd_line_file(v) == 1) {
    InvalidateRect(hwnd, nullptr, TRUE);
    // CreateWindow has not returned yet, so frame.hWnd is not set; the title is therefore sent to
    // the hwnd of the message.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(v.frame.win_title.c_str()));
  }
}

void OnDestroy(FrameState& frame) {
  DestroyIcon(frame.vdshower_icon);
  DestroyIcon(frame.vdshower_icon1);
  // Cleared so that a later call, such as the one from ResetViewer, doesn't pass on handles
  // already destroyed.
  frame.vdshower_icon = frame.vdshower_icon1 = nullptr;
}

void OnPaint(ViewerState& v, HWND hwnd) {
  PAINTSTRUCT ps;
  work_rastr(v);
  // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
  HDC hdc = BeginPaint(hwnd, &ps);
  SetMapMode(hdc, MM_TEXT);
  DrawLines(hdc, v);
  EndPaint(hwnd, &ps);
}

void Toggle(HMENU menu, int id, int16_t& option) {
  option = option ? 0 : 1;
  CheckMenuItem(menu, static_cast<UINT>(id), option ? MF_CHECKED : MF_UNCHECKED);
}

void OnCommand(ViewerState& v, HWND hwnd, WPARAM command) {
  HMENU menu = GetMenu(hwnd);
  DisplayOptions& options = v.options;
  // Cases that break reach the repaint at the end; those that return leave the picture as it is.
  switch (command) {
    case IDM_ABOUT:
      DialogBox(v.frame.hInst, IDD_ABOUT, hwnd, ABOUT);
      return;
    case IDM_EXIT:
      DestroyWindow(hwnd);
      return;
    case IDM_OPEN:
      openvd(v);
      break;
    case IDM_THIN:
      SetLineWidth(v, hwnd, 1, IDM_THIN);
      break;
    case IDM_MEDIUM:
      SetLineWidth(v, hwnd, 2, IDM_MEDIUM);
      break;
    case IDM_THICK:
      SetLineWidth(v, hwnd, 7, IDM_THICK);
      break;
    case IDM_THICKEST:
      SetLineWidth(v, hwnd, 16, IDM_THICKEST);
      break;
    case IDM_PROPOR:
      Toggle(menu, IDM_PROPOR, options.propor);
      break;
    case IDM_FILEINFO:
      help_file(hwnd, v);
      return;
    case IDM_INVERS:
      Toggle(menu, IDM_INVERS, options.invers);
      break;
    case IDM_RASTER:
      // Any result but 1 leaves matr unchanged and skips the repaint. After the flip work_rastr
      // runs again, now with the new matr.
      if (work_rastr(v) != 1) return;
      options.matr = options.matr ? 0 : 1;
      work_rastr(v);
      break;
    case IDM_PENWIDTH:
      CheckWidthItem(menu, IDM_PENWIDTH);
      OpHand(v);
      break;
    case IDM_VIEWSET:
      // Options are set here, not toggled, so repeating the command can't switch them off again.
      options.propor = 1;
      options.invers = 1;
      CheckMenuItem(menu, IDM_PROPOR, MF_CHECKED);
      CheckMenuItem(menu, IDM_INVERS, MF_CHECKED);
      if (tst_rastr(v) == 1) {
        options.matr = 1;
        work_rastr(v);
      }
      SetLineWidth(v, hwnd, 1, IDM_THIN);
      break;
    default:
      return;
  }
  Repaint(hwnd);
}

}  // namespace

LRESULT WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ViewerState& v = TheViewer();
  switch (msg) {
    case WM_CREATE:
      OnCreate(v, hwnd);
      return 0;
    case WM_DESTROY:
      OnDestroy(v.frame);
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      v.frame.cxClient = LOWORD(lParam);
      v.frame.cyClient = HIWORD(lParam);
      return 0;
    case WM_PAINT:
      OnPaint(v, hwnd);
      return 0;
    case WM_COMMAND:
      OnCommand(v, hwnd, wParam);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void ResetViewer() {
  // The block and icons must be released before the assignment, which overwrites the only handles
  // the state holds to them.
  DropBlock(the_viewer.file);
  OnDestroy(the_viewer.frame);
  the_viewer = ViewerState{};
}
