// vdshower: the state of one running copy, and the entry points of its frame
// (liner_frame.cpp), loader (liner_loader.cpp), painter (liner_painter.cpp) and
// dialogs (liner_dialogs.cpp). Each part takes the state it works on.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "winsys/winsys.h"

// Resources.
extern const winsys::Module kVdShowerModule;
extern const char* const kVdShowerHelp;
constexpr int IDM_ABOUT = 301, IDM_EXIT = 304, IDM_OPEN = 306, IDM_THIN = 307, IDM_MEDIUM = 308,
              IDM_THICK = 309, IDM_THICKEST = 310, IDM_PROPOR = 312, IDM_FILEINFO = 313,
              IDM_INVERS = 314, IDM_RASTER = 315, IDM_PENWIDTH = 316, IDM_VIEWSET = 318;
constexpr int IDD_ABOUT = 401, IDD_PENWIDTH = 402, IDC_PENWIDTH = 403;

// The window and what the system told about it.
struct FrameState {
  winsys::HINSTANCE hInst = nullptr;
  winsys::HWND hWnd = nullptr;
  winsys::HACCEL hAccTable = nullptr;
  std::string win_title = "VdShower";
  std::string cmd_line;
  std::vector<std::string> cmd_words;  // the arguments, each whole
  int cxClient = 0, cyClient = 0;      // 0..65535, from the size message's words
  int16_t aspx = 0, aspy = 0;
  winsys::HICON vdshower_icon = nullptr, vdshower_icon1 = nullptr;
};

// Set by the commands, read by the painter.
struct DisplayOptions {
  int16_t t_lin = 1, propor = 0, invers = 0, matr = 0;
};

// The drawing held, its figures, and what the file dialog remembers.
struct LoadedFile {
  winsys::HGLOBAL hglb = nullptr;
  uint8_t* Buffer = nullptr;
  int32_t FileSize = 0;
  uint8_t* Buffer_firstcmd = nullptr;
  int32_t f_firstcmd = 0;
  int16_t f_format = 0, f_ymax = 0, f_nsym = 0;
  std::string f_program, f_name_r;
  int32_t f_numcom = 0;
  int16_t f_num_color = 0;
  std::string nameoffile;
  // The dialog's path and file name, as long as the system allows.
  char Filepath_[PATH_MAX] = "";
  char File_[NAME_MAX + 1] = "";
  uint32_t nFilInd = 0;
};

// The drawing area of the last repaint, in pixels.
struct DrawingArea {
  int32_t dx = 0, dy = 0;
};

// The pen width dialog's value while it is open.
struct PenWidthEntry {
  int16_t t_lin_tmp = 0;
};

struct ViewerState {
  FrameState frame;
  DisplayOptions options;
  LoadedFile file;
  DrawingArea area;
  PenWidthEntry pen_entry;
};

// Frame. The window system's callbacks reach this copy's state through TheViewer().
int WINMAIN(winsys::HINSTANCE hInstance, winsys::HINSTANCE hPrevInstance, winsys::LPSTR lpCmdLine,
            int nCmdShow);
winsys::BOOL InitApplication(winsys::HINSTANCE hInstance);
winsys::BOOL InitInstance(winsys::HINSTANCE hInstance, int nCmdShow);
winsys::LRESULT WNDPROC(winsys::HWND hwnd, winsys::UINT msg, winsys::WPARAM wParam, winsys::LPARAM lParam);
ViewerState& TheViewer();
void Win_Title(FrameState& frame, winsys::HWND hwnd, const char* name);

// Loader.
void openvd(ViewerState& v);
int open_cmd_line_file(ViewerState& v);
int tstVd(LoadedFile& file);
// Releases the block of the drawing held.
void DropBlock(LoadedFile& file);

// Painter.
void DrawLines(winsys::HDC hdc, ViewerState& v);
int tst_rastr(const ViewerState& v);
int work_rastr(ViewerState& v);
// Text pen width for a drawing area and line width.
int16_t CharPenWidth(int32_t area_dx, int32_t area_dy, int16_t line_width);

// Dialogs.
winsys::BOOL ABOUT(winsys::HWND hDlg, winsys::UINT message, winsys::WPARAM wParam, winsys::LPARAM lParam);
void OpHand(ViewerState& v);
winsys::BOOL OPHANDPROC(winsys::HWND hDlg, winsys::UINT iMessage, winsys::WPARAM wParam,
                        winsys::LPARAM lParam);
void help_file(winsys::HWND hwnd, const ViewerState& v);

namespace liner {
// `pattern` with its "%s" replaced by `text`.
std::string Format(const char* pattern, const std::string& text);
}  // namespace liner
