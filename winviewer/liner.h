// vdshower: the viewer's entry, window procedure, loader, renderer and dialogs,
// and the program-wide values they share (read by the tests).
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "winsys/winsys.h"

// Resources.
extern const winsys::Module kVdShowerModule;
constexpr int IDM_ABOUT = 301, IDM_EXIT = 304, IDM_OPEN = 306, IDM_THIN = 307, IDM_MEDIUM = 308,
              IDM_THICK = 309, IDM_THICKEST = 310, IDM_PROPOR = 312, IDM_FILEINFO = 313,
              IDM_INVERS = 314, IDM_RASTER = 315, IDM_PENWIDTH = 316, IDM_VIEWSET = 318;
constexpr int IDD_ABOUT = 401, IDD_PENWIDTH = 402, IDC_PENWIDTH = 403;

// Frame.
extern winsys::HINSTANCE hInst;
extern winsys::HWND hWnd;
extern winsys::HACCEL hAccTable;
extern const char* const szClassName;
extern std::string win_title;
extern std::string cmd_line;
extern std::vector<std::string> cmd_words;  // the arguments, each whole
extern int cxClient, cyClient;  // 0..65535, from the size message's words
extern int16_t aspx, aspy;
extern winsys::HICON vdshower_icon, vdshower_icon1;
extern int16_t t_lin, propor, invers, matr;

int WINMAIN(winsys::HINSTANCE hInstance, winsys::HINSTANCE hPrevInstance, winsys::LPSTR lpCmdLine,
            int nCmdShow);
winsys::BOOL InitApplication(winsys::HINSTANCE hInstance);
winsys::BOOL InitInstance(winsys::HINSTANCE hInstance, int nCmdShow);
winsys::LRESULT WNDPROC(winsys::HWND hwnd, winsys::UINT msg, winsys::WPARAM wParam, winsys::LPARAM lParam);
void Win_Title(winsys::HWND hwnd, const char* name);

// Loader.
extern winsys::HGLOBAL hglb;
extern uint8_t* Buffer;
extern int32_t FileSize;
extern uint8_t* Buffer_firstcmd;
extern int32_t f_firstcmd;
extern int16_t f_format, f_ymax, f_nsym;
extern std::string f_program, f_name_r;
extern int32_t f_numcom;
extern int16_t f_num_color;
extern std::string nameoffile;
// The dialog's path and file name, as long as the system allows.
extern char Filepath_[PATH_MAX];
extern char File_[NAME_MAX + 1];
extern uint32_t nFilInd;

void openvd();
int open_cmd_line_file();
int tstVd();

// Renderer. The drawing area of the last repaint, in pixels.
namespace liner {
extern int32_t dx, dy;
}  // namespace liner
void DrawLines(winsys::HDC hdc);
int tst_rastr();
int work_rastr();
// Text pen width for a drawing area and line width.
int16_t CharPenWidth(int32_t area_dx, int32_t area_dy, int16_t line_width);

// Dialogs.
extern int16_t t_lin_tmp;
extern std::string buf_string;
extern std::string buf, buftit;
winsys::BOOL ABOUT(winsys::HWND hDlg, winsys::UINT message, winsys::WPARAM wParam, winsys::LPARAM lParam);
void OpHand();
winsys::BOOL OPHANDPROC(winsys::HWND hDlg, winsys::UINT iMessage, winsys::WPARAM wParam,
                        winsys::LPARAM lParam);
void help_file(winsys::HWND hwnd);
