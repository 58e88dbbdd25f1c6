// LINER: vdshower, a viewer of VD drawings in a window.
#include "winviewer/liner.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dosgraphics/fonts/rasterfont.h"
#include "dosgraphics/fonts/strokefont.h"
#include "winsys/cp1251.h"
#include "winviewer/liner_testing.h"

using namespace winsys;
using liner::dx;
using liner::dy;

// Frame.
HINSTANCE hInst = nullptr;
// Set from CreateWindow's result, so it is still null while WM_CREATE and the first WM_SIZE are
// handled.
HWND hWnd = nullptr;
HACCEL hAccTable = nullptr;
const char* const szClassName = "VdShowerClass";
std::string win_title = "VdShower";
std::string cmd_line;
std::vector<std::string> cmd_words;
int cxClient = 0, cyClient = 0;
// The display's pixel aspect, read in OnCreate. PlaceArea divides by both, so they must not be 0
// when it paints in proportion.
int16_t aspx = 0, aspy = 0;
HICON vdshower_icon = nullptr, vdshower_icon1 = nullptr;
// t_lin is the line width, 1 to 200 from the dialog. The others are switches, 0 or 1: keep the 4:3
// shape, swap light and dark, draw characters from the bitmap font.
int16_t t_lin = 1, propor = 0, invers = 0, matr = 0;

// Loader.
HGLOBAL hglb = nullptr;
// Points into the locked block hglb. After a file fails the check this is null while the block is
// held until the next DropBlock.
uint8_t* Buffer = nullptr;
int32_t FileSize = 0;
uint8_t* Buffer_firstcmd = nullptr;
// The number of bytes from Buffer_firstcmd to the end of the file, not a position.
int32_t f_firstcmd = 0;
// f_format is 0 for a header that starts with a zero word, else -1; f_ymax is 199, 349 or 479 once
// a header is accepted.
int16_t f_format = 0, f_ymax = 0, f_nsym = 0;
std::string f_program, f_name_r;
int32_t f_numcom = 0;
int16_t f_num_color = 0;
std::string nameoffile;
// Kept from one opening to the next, as the file dialog takes its starting folder from the path
// here.
char Filepath_[PATH_MAX] = "";
char File_[NAME_MAX + 1] = "";
uint32_t nFilInd = 0;

// Renderer.
namespace liner {
// The size of the drawing area as PlaceArea last set it. tst_rastr and help_file read it between
// repaints.
int32_t dx = 0, dy = 0;
}  // namespace liner

// Dialogs.
int16_t t_lin_tmp = 0;
std::string buf_string;
std::string buf, buftit;

namespace {

const char* const kErrorCaption = CP1251_STR("VdShower: Ошибка");

// Puts text in place of each "%s" and copies the rest. The text is not scanned itself, so a '%' in
// a file name stays as it is, and no fixed buffer limits its length.
std::string Format(const char* pattern, const std::string& text) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += text;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void ErrorBox(HWND owner, const std::string& text) { MessageBox(owner, text.c_str(), kErrorCaption, MB_ICONHAND); }

// The five width items act as one group: the given one gets the mark and the others lose it.
void CheckWidthItem(HMENU menu, int checked) {
  for (int id : {IDM_THIN, IDM_MEDIUM, IDM_THICK, IDM_THICKEST, IDM_PENWIDTH})
    CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (id == checked ? MF_CHECKED : MF_UNCHECKED));
}

void SetLineWidth(HWND hwnd, int16_t width, int item) {
  t_lin = width;
  CheckWidthItem(GetMenu(hwnd), item);
}

void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

}  // namespace

// ---------------------------------------------------------------- frame

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  MSG msg;
  if (!hPrevInstance && !InitApplication(hInstance)) return 0;
  // Both forms of the arguments must be set before InitInstance, because the window opens its file
  // while it is being created.
  cmd_line = lpCmdLine ? lpCmdLine : "";
  cmd_words = CommandLineArguments();
  if (!InitInstance(hInstance, nCmdShow)) return 0;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    // A key that is an accelerator has been dealt with by this call and must not be dispatched as
    // well.
    if (!TranslateAccelerator(hWnd, hAccTable, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

BOOL InitApplication(HINSTANCE hInstance) {
  WNDCLASS wc;
  // The picture is scaled to the client area, so a change of either side needs a full repaint.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WNDPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = vdshower_icon = LoadIcon(hInstance, "VdShowIcon");
  vdshower_icon1 = LoadIcon(hInstance, "VdShowIcon_");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Shows as the margin beside a drawing that keeps its proportions.
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszMenuName = "APP_MENU";
  wc.lpszClassName = szClassName;
  return RegisterClass(&wc) ? 1 : 0;
}

BOOL InitInstance(HINSTANCE hInstance, int nCmdShow) {
  hInst = hInstance;
  int width = 320, height = 240;
  if (GetSystemMetrics(SM_CYFULLSCREEN) >= 475) {
    width = 640;
    height = 480;
  }
  hAccTable = LoadAccelerators(hInstance, "VdShowerAcc");
  hWnd = CreateWindow(szClassName, win_title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      width + 2 * GetSystemMetrics(SM_CXFRAME),
                      height + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                          GetSystemMetrics(SM_CYMENU),
                      nullptr, nullptr, hInstance, nullptr);
  if (!hWnd) return 0;
  ShowWindow(hWnd, nCmdShow);
  UpdateWindow(hWnd);
  return 1;
}

void Win_Title(HWND hwnd, const char* name) {
  // The text is kept even when hwnd is null and no window takes it; OnCreate relies on that.
  win_title = name ? "VdShower - " + std::string(name) : "VdShower";
  SetWindowText(hwnd, win_title.c_str());
}

// The arguments are kept whole, so that a name may hold blanks: the first is
// the file's name, and any further one asks for command 318; a first one
// beginning with '-' comes before the file name instead. Without arguments
// cmd_line, as set, is the name.
static void TakeCommandLine(HWND hwnd) {
  if (cmd_words.empty()) return;
  if (cmd_words.size() == 1) {
    cmd_line = cmd_words[0];
    return;
  }
  // With "a.vd x" the name is the first word, with "-x a.vd" the second.
  cmd_line = cmd_words[cmd_words[0][0] == '-' ? 1 : 0];
  // Posted, not sent: it is handled after InitInstance has painted once, when dx and dy are set
  // and tst_rastr can judge them.
  PostMessage(hwnd, WM_COMMAND, IDM_VIEWSET, 0);
}

static void OnCreate(HWND hwnd) {
  HDC hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  aspx = static_cast<int16_t>(GetDeviceCaps(hdc, ASPECTX));
  aspy = static_cast<int16_t>(GetDeviceCaps(hdc, ASPECTY));
  DeleteDC(hdc);
  // Bitmap characters are drawn pixel for pixel and would be distorted on pixels that are not
  // square, so the choice is removed.
  if (aspx != aspy) DeleteMenu(GetMenu(hwnd), IDM_RASTER, MF_BYCOMMAND);
  TakeCommandLine(hwnd);
  if (cmd_line.empty()) return;
  if (open_cmd_line_file() == 1) {
    InvalidateRect(hwnd, nullptr, TRUE);
    // The loader set the title through hWnd, still null at this point, so the stored text is sent
    // to the window here.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(win_title.c_str()));
  }
}

static void OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  // Judges by the size of the last repaint; DrawLines calls it again once the new size is known.
  work_rastr();
  HDC hdc = BeginPaint(hwnd, &ps);
  SetMapMode(hdc, MM_TEXT);
  DrawLines(hdc);
  EndPaint(hwnd, &ps);
}

// A case that ends in break repaints the window, one that returns does not.
static void OnCommand(HWND hwnd, WPARAM command) {
  HMENU menu = GetMenu(hwnd);
  switch (command) {
    case IDM_ABOUT:
      DialogBox(hInst, IDD_ABOUT, hwnd, ABOUT);
      return;
    case IDM_EXIT:
      DestroyWindow(hwnd);
      // The window is freed by now, so nothing may follow that uses it.
      return;
    case IDM_OPEN:
      openvd();
      break;
    case IDM_THIN:
      SetLineWidth(hwnd, 1, IDM_THIN);
      break;
    case IDM_MEDIUM:
      SetLineWidth(hwnd, 2, IDM_MEDIUM);
      break;
    case IDM_THICK:
      SetLineWidth(hwnd, 7, IDM_THICK);
      break;
    case IDM_THICKEST:
      SetLineWidth(hwnd, 16, IDM_THICKEST);
      break;
    case IDM_PROPOR:
      propor = propor ? 0 : 1;
      CheckMenuItem(menu, IDM_PROPOR, propor ? MF_CHECKED : MF_UNCHECKED);
      break;
    case IDM_FILEINFO:
      help_file(hwnd);
      return;
    case IDM_INVERS:
      invers = invers ? 0 : 1;
      CheckMenuItem(menu, IDM_INVERS, invers ? MF_CHECKED : MF_UNCHECKED);
      break;
    case IDM_RASTER:
      // Also refuses an accelerator or a posted command while the bitmap font does not fit the
      // drawing.
      if (work_rastr() != 1) return;
      matr = matr ? 0 : 1;
      // Called again to bring the menu's mark in line with the new matr.
      work_rastr();
      break;
    case IDM_PENWIDTH:
      CheckWidthItem(menu, IDM_PENWIDTH);
      OpHand();
      break;
    case IDM_VIEWSET:
      // Switches the settings on rather than over, so repeating the command changes nothing.
      propor = 1;
      invers = 1;
      CheckMenuItem(menu, IDM_PROPOR, MF_CHECKED);
      CheckMenuItem(menu, IDM_INVERS, MF_CHECKED);
      if (tst_rastr() == 1) {
        matr = 1;
        work_rastr();
      }
      SetLineWidth(hwnd, 1, IDM_THIN);
      break;
    default:
      return;
  }
  Repaint(hwnd);
}

LRESULT WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      OnCreate(hwnd);
      return 0;
    case WM_DESTROY:
      DestroyIcon(vdshower_icon);
      DestroyIcon(vdshower_icon1);
      // Cleared so that ResetViewer does not destroy the same icons a second time.
      vdshower_icon = vdshower_icon1 = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      cxClient = LOWORD(lParam);
      cyClient = HIWORD(lParam);
      return 0;
    case WM_PAINT:
      OnPaint(hwnd);
      return 0;
    case WM_COMMAND:
      OnCommand(hwnd, wParam);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// ---------------------------------------------------------------- loader

namespace {

const char* const kCannotRead = CP1251_STR("Не могу прочитать файл\n%s");
const char* const kNoMemoryText = CP1251_STR("Мало памяти для буфера файла");
const char* const kNotVd = CP1251_STR("Файл\n%s\nне является верным VD-файлом");

bool DrawingHeld() { return FileSize > 0 && Buffer != nullptr; }

// The title follows what is held: after a failed read the old name stays, after a failed check the
// plain title returns.
void TitleAfterLoad() { Win_Title(hWnd, DrawingHeld() ? nameoffile.c_str() : nullptr); }

// Buffer still points into the freed block afterwards, so the caller must set it anew.
void DropBlock() {
  if (!hglb) return;
  GlobalUnlock(hglb);
  hglb = GlobalFree(hglb);
}

enum class ReadResult { kRead, kNoMemory, kShort };

// Reads the whole open file into a new block. The drawing held before stays
// until the new bytes are all there, so a failed read loses nothing.
ReadResult ReadWholeFile(HFILE file, HGLOBAL& block, uint8_t*& bytes, int32_t& size) {
  // The length is the position at the end of the file; the second seek goes back to the start for
  // the read.
  long length = _llseek(file, 0, 2);
  _llseek(file, 0, 0);
  if (length < 0) return ReadResult::kShort;
  if (length > INT32_MAX) return ReadResult::kNoMemory;  // more than one block can hold
  block = GlobalAlloc(GMEM_FIXED, length);
  bytes = static_cast<uint8_t*>(GlobalLock(block));
  // Like the other failures, this leaves block and bytes null, so the caller has nothing to free.
  if (!bytes) {
    if (block) GlobalFree(block);
    block = nullptr;
    return ReadResult::kNoMemory;
  }
  if (_hread(file, bytes, length) != length) {
    GlobalUnlock(block);
    block = GlobalFree(block);
    bytes = nullptr;
    return ReadResult::kShort;
  }
  size = static_cast<int32_t>(length);
  return ReadResult::kRead;
}

// Reads and checks the file; true when it now is the drawing held.
// Every failure is reported in a box owned by `owner`.
bool LoadOpenFile(HWND owner, HFILE file, const std::string& shown_name) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HGLOBAL block = nullptr;
  uint8_t* bytes = nullptr;
  int32_t size = 0;
  ReadResult read = ReadWholeFile(file, block, bytes, size);
  // The file is closed here whatever the outcome; the callers hand it over and must not close it.
  _lclose(file);
  SetCursor(previous);
  if (read == ReadResult::kNoMemory) {
    MessageBeep(MB_ICONHAND);
    ErrorBox(owner, kNoMemoryText);
    return false;
  }
  if (read == ReadResult::kShort) {
    ErrorBox(owner, Format(kCannotRead, shown_name));
    return false;
  }
  // Only now does the old drawing go. Until here both blocks exist, and both count towards a
  // memory limit.
  DropBlock();
  hglb = block;
  Buffer = bytes;
  FileSize = size;
  if (tstVd() == 1) return true;
  MessageBeep(MB_ICONHAND);
  // A size of 0 is what the rest of the program reads as no drawing. The former one is already
  // gone.
  FileSize = 0;
  Buffer = nullptr;
  ErrorBox(owner, Format(kNotVd, shown_name));
  return false;
}

}  // namespace

void openvd() {
  static const char szFilter[] = "Vd files (*.vd)\0*.vd\0All files (*.*)\0*.*\0";
  File_[0] = '\0';
  OPENFILENAME ofn;
  ofn.lStructSize = sizeof(OPENFILENAME);
  ofn.hwndOwner = hWnd;
  ofn.lpstrFilter = szFilter;
  ofn.nFilterIndex = nFilInd;
  ofn.lpstrFile = Filepath_;
  ofn.nMaxFile = sizeof(Filepath_);
  ofn.lpstrFileTitle = File_;
  ofn.nMaxFileTitle = sizeof(File_);
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileName(&ofn) != 1) {
    // An error of 0 means that the dialog was merely cancelled, which needs no box.
    uint32_t error = CommDlgExtendedError();
    if (error != 0) {
      // The drawing held stays held: the title keeps its name.
      char text[60];
      std::snprintf(text, sizeof text, "GetOpenFileName returned Error 0x%X", error & 0xFFFF);
      MessageBeep(MB_ICONHAND);
      ErrorBox(hWnd, text);
    }
    TitleAfterLoad();
    return;
  }
  nFilInd = ofn.nFilterIndex;
  HFILE file = _lopen(Filepath_, OF_READ);
  if (file == HFILE_ERROR) {
    ErrorBox(hWnd, Format(kCannotRead, File_));
  } else if (LoadOpenFile(hWnd, file, File_)) {
    // Set only on success, so that a failed read leaves the name of the drawing still held.
    nameoffile = File_;
  }
  TitleAfterLoad();
}

int open_cmd_line_file() {
  HFILE file = _lopen(cmd_line.c_str(), OF_READ);
  if (file == HFILE_ERROR) {
    // No owner is given, as hWnd is not yet set while WM_CREATE runs.
    ErrorBox(nullptr, Format(kCannotRead, cmd_line));
    return 0;
  }
  if (!LoadOpenFile(nullptr, file, cmd_line)) return 0;
  nameoffile = cmd_line;
  Win_Title(hWnd, nameoffile.c_str());
  return 1;
}

namespace {

// The VD format's figures. vdshower stands on winsys alone and keeps its own
// copy of them.
constexpr int kFirstColourWord = 32001;  // colour 0; up to 15 follow
constexpr int kColours = 16;
constexpr int kMaxX = 32000, kMaxY = 24000;
constexpr int kFirstCharacter = 32;
constexpr int kProgramNameBytes = 10, kPictureNameBytes = 64;  // with the NUL

// The checker's reading position: bytes are taken one at a time.
struct Reader {
  // p and left move together. Byte and Word do not test the end, so the caller must ask Has first.
  const uint8_t* p;
  int32_t left;
  bool Has(int32_t n) const { return left >= n; }
  uint8_t Byte() {
    --left;
    return *p++;
  }
  int Word() {
    // The low byte is read in its own statement, because C++ does not fix the order of the two
    // calls within one expression. The result is signed: bytes 01 7D give 32001, FF FF give -1.
    int low = Byte();
    return static_cast<int16_t>(low | Byte() << 8);
  }
};

// A NUL-ended name of at most `limit` bytes with its NUL.
bool ReadName(Reader& r, int limit, std::string& name) {
  name.clear();
  for (int n = 0;; ++n) {
    // The limit counts the NUL: with 10, nine characters pass and a tenth is refused.
    if (n == limit || !r.Has(1)) return false;
    char c = static_cast<char>(r.Byte());
    if (c == '\0') return true;
    name += c;
  }
}

bool ReadHeader(Reader& r) {
  // Two words can be read without a test, because tstVd has turned away files of 3 bytes or less.
  int first = r.Word();
  f_format = first == 0 ? 0 : -1;
  // A leading zero word means that the height follows; otherwise the first word is itself the
  // height and the header holds no names.
  int height = first == 0 ? r.Word() : first;
  if (height != 199 && height != 349 && height != 479) return false;
  f_ymax = static_cast<int16_t>(height);
  if (!r.Has(1)) return false;
  int nsym = r.Byte();
  if (nsym > 2) return false;
  f_nsym = static_cast<int16_t>(nsym);
  if (f_format == 0) {
    std::string picture;
    if (!ReadName(r, kProgramNameBytes, f_program) || !ReadName(r, kPictureNameBytes, picture)) return false;
    f_name_r = OemToAnsi(picture);
  } else {
    f_program = CP1251_STR("TEKO(старый формат)");
    f_name_r = height == 199   ? CP1251_STR("Экран CGA")
               : height == 349 ? CP1251_STR("Экран EGA")
                               : CP1251_STR("Экран VGA");
  }
  return true;
}

bool ReadCommand(Reader& r, bool colours[16]) {
  if (!r.Has(2)) return false;
  int w = r.Word();
  // Words from 32001 up choose a colour: 32005 is colour 4, and 32017 is refused.
  if (w >= kFirstColourWord) {
    if (w - kFirstColourWord >= kColours) return false;
    colours[w - kFirstColourWord] = true;
    return true;
  }
  if (w == 0 || !r.Has(2)) return false;
  int y_word = r.Word();
  if (y_word == 0) return false;
  // Coordinates are stored one higher, so that 0 can carry a sign: -101 is x = 100. The signs
  // choose the operation: w above 0 draws a line, w below 0 with y above 0 moves, and both below 0
  // place a character.
  int x = std::abs(w) - 1, y = std::abs(y_word) - 1;
  if (x > kMaxX || y > kMaxY) return false;
  if (w < 0 && y_word < 0) {
    // A character takes one more byte, its code. Codes below 32 are refused, since RasterCharacter
    // subtracts 32 to find the glyph.
    if (!r.Has(1) || r.Byte() < kFirstCharacter) return false;
  }
  return true;
}

}  // namespace

// Returns 1 only if the header and every command are valid up to the last byte. DrawCommands
// relies on this and tests nothing itself. The f_ values are filled in on the way, so after a 0
// they may be partly new.
int tstVd() {
  if (!Buffer || FileSize <= 3) {
    FileSize = 0;
    return 0;
  }
  f_num_color = 0;
  f_numcom = 0;
  bool colours[16] = {};
  Reader r{Buffer, FileSize};
  if (!ReadHeader(r)) return 0;
  Buffer_firstcmd = const_cast<uint8_t*>(r.p);
  f_firstcmd = r.left;
  while (r.left > 0) {
    if (!ReadCommand(r, colours)) return 0;
    ++f_numcom;
  }
  // Counts the different colours chosen by commands; the starting colour 15 does not count unless
  // a command names it.
  for (bool used : colours) f_num_color = static_cast<int16_t>(f_num_color + (used ? 1 : 0));
  return 1;
}

// ---------------------------------------------------------------- renderer

namespace {

// The top left corner on the device; the size that goes with it is in dx and dy.
struct Area {
  int32_t x0, y0;
};

// The drawing area: the client area, or its largest part of the canvas's 4:3 shape.
Area PlaceArea(HDC hdc) {
  Area a{0, 0};
  if (propor) {
    // The full width is tried first. With square pixels and a client area of 800 x 500 it would
    // need a height of 600.
    dx = cxClient;
    dy = dx * aspx * 3 / (aspy * 4);
    if (cyClient >= dy) {
      a.y0 = (cyClient - dy) / 2;
    } else {
      // Too tall, so the height leads instead: 500 gives a width of 666, and (800 - 666) / 2 = 67
      // pixels stay free on the left.
      dy = cyClient;
      dx = dy * 4 * aspy / (aspx * 3);
      a.x0 = (cxClient - dx) / 2;
    }
    Rectangle(hdc, a.x0, a.y0, a.x0 + dx, a.y0 + dy);
  } else {
    Rectangle(hdc, 0, 0, cxClient, cyClient);
    dx = cxClient;
    dy = cyClient;
  }
  return a;
}

void FillColourTable(COLORREF col[16]) {
  // Pictures of this height have two colours: colour 0 is the background and all others are drawn
  // alike.
  if (f_ymax == 199) {
    COLORREF background = invers ? RGB(255, 255, 255) : RGB(0, 0, 0);
    COLORREF foreground = invers ? RGB(0, 0, 0) : RGB(255, 255, 255);
    for (int i = 0; i < 16; ++i) col[i] = i == 0 ? background : foreground;
    return;
  }
  for (int i = 0; i < 16; ++i) {
    // Bits 4, 2 and 1 of the index stand for red, green and blue. Colour 4 is 160, 0, 0, inverted
    // 105, 255, 255; colour 12 is 255, 15, 15.
    auto component = [&](int bit) {
      bool set = i & bit;
      if (i < 8) return invers ? (set ? 105 : 255) : (set ? 160 : 0);
      return invers ? (set ? 0 : 220) : (set ? 255 : 15);
    };
    // Colour 8 has no colour bit set and would come out as 15, 15, 15, hardly different from
    // black, so it gets a grey of its own.
    col[i] = i == 8 ? (invers ? RGB(195, 195, 195) : RGB(60, 60, 60))
                    : RGB(component(4), component(2), component(1));
  }
}

// The state of one repaint. DrawLines makes and deletes the pens; DrawCommands and the two
// character functions share the current colour and the pending end point.
struct Renderer {
  HDC hdc;
  Area area;
  COLORREF col[16];
  HPEN hpen[16];
  HPEN hpen_char[16];
  int16_t curr_col = 15;
  // The colour of the last line step, needed when the end point is set later.
  int16_t col_o = 15;
  int xx_o = -1, yy_o = -1;  // the pending end point; negative when none

  // Maps the canvas's 0 to 32000 onto the area: with dx = 640, x = 16000 lands 320 pixels in. The
  // largest dx, 65535, times 32000 still fits 32 bits.
  int DeviceX(int32_t x) const { return dx * x / 32000 + area.x0; }
  int DeviceY(int32_t y) const { return dy * y / 24000 + area.y0; }
  bool Pending() const { return xx_o >= 0; }
  void Forget() { xx_o = yy_o = -1; }
  // A GDI line stops short of its end point. Between joined lines the next one covers that pixel;
  // at the end of a run it has to be set here.
  void Finish(int16_t colour) {
    if (Pending()) SetPixel(hdc, xx_o, yy_o, col[colour]);
    Forget();
  }
  // A pen-down step: skipped when it would have no length.
  void LineToPoint(int px, int py) {
    // After Forget the stored point is negative, so a first step to the very pixel moved to is not
    // skipped and Finish turns it into a dot.
    if (px == xx_o && py == yy_o) return;
    LineTo(hdc, px, py);
    xx_o = px;
    yy_o = py;
  }
};

void StrokeCharacter(Renderer& r, int32_t x, int32_t y, uint8_t code) {
  SelectObject(r.hdc, r.hpen_char[r.curr_col]);
  // A glyph is a row of signed bytes ended by 0: negative moves the pen, positive draws to the
  // point.
  for (const int8_t* b = StrokeGlyph(symbset_shower, code); *b != 0; ++b) {
    int n = std::abs(*b) - 1;
    // The byte holds a grid place plus one, eight columns to a row: 10 is column 1, row 1. Row 15
    // lies at y, and row 0 is fifteen steps below it.
    int column = n % 8, row = n / 8;
    int32_t xc = x + 50 * column;
    // A row is one picture line high for 480 lines (24000 / 480 = 50) and for 350 (24000 / 350 =
    // 480 / 7). For 200 lines it is half of one: 60 of 120.
    int32_t yc = f_ymax == 479 ? y + (15 - row) * 50 : f_ymax == 349 ? y - (row - 15) * 480 / 7 : y + (15 - row) * 60;
    int px = r.DeviceX(xc), py = r.DeviceY(yc);
    if (*b < 0) {
      r.Finish(r.curr_col);
      MoveTo(r.hdc, px, py);
    } else {
      r.LineToPoint(px, py);
    }
  }
  r.Finish(r.curr_col);
  // The caller goes on with lines and expects its own pen to be selected.
  SelectObject(r.hdc, r.hpen[r.curr_col]);
}

void RasterCharacter(Renderer& r, int32_t x, int32_t y, uint8_t code) {
  // Each glyph has 16 bytes, one for a row, with the top bit at the left. Code 65 starts at byte
  // 33 * 16 = 528.
  const uint8_t* glyph = &font2[(code - 32) * 16];
  int px = r.DeviceX(x), py = r.DeviceY(y);
  for (int row = 0; row < 16; ++row)
    for (int j = 0; j < 8; ++j)
      if (glyph[row] & (0x80 >> j)) SetPixel(r.hdc, px + j, py + row, r.col[r.curr_col]);
  r.Forget();
}

int Word(const uint8_t*& p) {
  int value = static_cast<int16_t>(p[0] | p[1] << 8);
  p += 2;
  return value;
}

// The stream was checked on loading and is read here without tests.
void DrawCommands(Renderer& r) {
  const uint8_t* p = Buffer_firstcmd;
  const uint8_t* end = Buffer_firstcmd + f_firstcmd;
  // Lines before the first colour command use colour 15, like everything else there.
  SelectObject(r.hdc, r.hpen[r.curr_col]);
  while (p < end) {
    int w = Word(p);
    if (w > 32000) {
      r.curr_col = static_cast<int16_t>(w - 32001);
      SelectObject(r.hdc, r.hpen[r.curr_col]);
      // The point before a colour change is dropped, so a later Finish does not set it in another
      // colour.
      r.Forget();
      continue;
    }
    int y_word = Word(p);
    int32_t x = std::abs(w) - 1, y = std::abs(y_word) - 1;
    if (w > 0) {
      r.LineToPoint(r.DeviceX(x), r.DeviceY(y));
      // Kept for the Finish of this run, which comes with a later command or at the end.
      r.col_o = r.curr_col;
    } else if (y_word > 0) {
      r.Finish(r.col_o);
      MoveTo(r.hdc, r.DeviceX(x), r.DeviceY(y));
    } else {
      uint8_t code = *p++;
      // A blank draws nothing, but its code byte has to be taken first, or the next command would
      // be read one byte early.
      if (code == 32) continue;
      if (matr)
        RasterCharacter(r, x, y, code);
      else
        StrokeCharacter(r, x, y, code);
    }
  }
  r.Finish(r.col_o);
}

}  // namespace

int16_t CharPenWidth(int32_t area_dx, int32_t area_dy, int16_t line_width) {
  // Formed in 64 bits: a large area times a wide pen leaves 32 bits behind.
  int64_t width = static_cast<int64_t>(area_dx) * line_width * area_dy / 614400;
  // The width is held between a quarter and two thirds of the line width. For width 16, an area of
  // 640 x 480 gives 8, and one of 320 x 240 gives 2, raised to 4. For width 1 two thirds round to
  // 0, and so does the result.
  if (width < 1) width = 1;
  if (width < line_width / 4) width = line_width / 4;
  while (width > line_width * 2 / 3) --width;
  return static_cast<int16_t>(width);
}

void DrawLines(HDC hdc) {
  if (FileSize == 0 || f_ymax == 0) return;
  HCURSOR hCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HBRUSH hbrush = static_cast<HBRUSH>(GetStockObject(invers ? WHITE_BRUSH : BLACK_BRUSH));
  HPEN border = CreatePen(PS_SOLID, 1, invers ? RGB(255, 255, 255) : RGB(0, 0, 0));
  // PlaceArea draws its rectangle with the brush and pen selected here, which makes it the
  // drawing's background.
  HBRUSH hbrushOld = static_cast<HBRUSH>(SelectObject(hdc, hbrush));
  HPEN hpenOld = static_cast<HPEN>(SelectObject(hdc, border));
  Renderer r;
  r.hdc = hdc;
  r.area = PlaceArea(hdc);
  SelectObject(hdc, hbrushOld);
  FillColourTable(r.col);
  // Has to follow PlaceArea, which sets dx and dy.
  int16_t char_lin = CharPenWidth(dx, dy, t_lin);
  // The old pen goes back first, because GDI does not delete an object that is still selected.
  SelectObject(hdc, hpenOld);
  DeleteObject(border);
  for (int i = 0; i < 16; ++i) {
    r.hpen[i] = CreatePen(PS_SOLID, t_lin, r.col[i]);
    r.hpen_char[i] = CreatePen(PS_SOLID, char_lin, r.col[i]);
  }
  // The new size may rule the bitmap font out; this clears matr before DrawCommands reads it.
  work_rastr();
  DrawCommands(r);
  SelectObject(hdc, hpenOld);
  for (int i = 0; i < 16; ++i) {
    DeleteObject(r.hpen[i]);
    DeleteObject(r.hpen_char[i]);
  }
  SetCursor(hCursor);
}

int tst_rastr() {
  // Bitmap characters are not scaled, so they are offered only while the drawing is near the 640 x
  // 480 they fit.
  return FileSize != 0 && f_ymax != 0 && f_ymax == 479 && dx >= 580 && dx <= 790 && dy >= 410 &&
                 dy <= 620
             ? 1
             : 0;
}

int work_rastr() {
  HMENU menu = GetMenu(hWnd);
  if (tst_rastr() == 1) {
    EnableMenuItem(menu, IDM_RASTER, MF_BYCOMMAND | MF_ENABLED);
    CheckMenuItem(menu, IDM_RASTER, MF_BYCOMMAND | (matr ? MF_CHECKED : MF_UNCHECKED));
    return 1;
  }
  // The choice is dropped, not suspended: when the size fits again, the user has to choose it
  // anew.
  matr = 0;
  CheckMenuItem(menu, IDM_RASTER, MF_BYCOMMAND | MF_UNCHECKED);
  EnableMenuItem(menu, IDM_RASTER, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  return 0;
}

// ---------------------------------------------------------------- dialogs

BOOL ABOUT(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(hDlg, 1);
      return 1;
    case WM_CLOSE:
    case WM_DESTROY:
      EndDialog(hDlg, 1);
      return 1;
    default:
      return 0;
  }
}

void OpHand() { DialogBox(hInst, IDD_PENWIDTH, hWnd, OPHANDPROC); }

namespace {

// "%d": blanks skipped, a sign, digits; false when no digit comes. A number
// beyond 16 bits reads as the nearest 16-bit value, never as a wrapped one.
bool ReadWidth(const std::string& text, int16_t& value) {
  const char* s = text.c_str();
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  const char* digits = s + (*s == '+' || *s == '-');
  // Tested before strtol, which would give 0 for "abc" or a lone sign. value is then left alone.
  if (*digits < '0' || *digits > '9') return false;
  errno = 0;
  long v = std::strtol(s, nullptr, 10);
  value = static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
  return true;
}

std::string FieldText(HWND hDlg) {
  char text[25];
  GetDlgItemText(hDlg, IDC_PENWIDTH, text, sizeof text);
  return text;
}

}  // namespace

BOOL OPHANDPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam) {
  switch (iMessage) {
    case WM_INITDIALOG:
      // Edits go to this copy; t_lin changes only with OK, so cancelling keeps the old width.
      t_lin_tmp = t_lin;
      buf_string = std::to_string(t_lin);
      SendDlgItemMessage(hDlg, IDC_PENWIDTH, EM_LIMITTEXT, 25, 0);
      SetDlgItemText(hDlg, IDC_PENWIDTH, buf_string.c_str());
      return 1;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_PENWIDTH:
          if (HIWORD(lParam) == EN_CHANGE) {
            buf_string = FieldText(hDlg);
            // -1 stands for a field without a number and, like any other value outside 1 to 200,
            // disables OK.
            if (!ReadWidth(buf_string, t_lin_tmp)) t_lin_tmp = -1;
            EnableWindow(GetDlgItem(hDlg, IDOK), t_lin_tmp >= 1 && t_lin_tmp <= 200);
          }
          return 1;
        case IDOK:
          buf_string = FieldText(hDlg);
          ReadWidth(buf_string, t_lin_tmp);
          // The range is enforced again on OK: 0 becomes 1, 500 becomes 200, and a field without a
          // number, left at -1, becomes 1.
          if (t_lin_tmp <= 0) t_lin_tmp = 1;
          if (t_lin_tmp > 200) t_lin_tmp = 200;
          t_lin = t_lin_tmp;
          buf_string = std::to_string(t_lin);
          SetDlgItemText(hDlg, IDC_PENWIDTH, buf_string.c_str());
          EndDialog(hDlg, 1);
          return 1;
        case IDCANCEL:
          EndDialog(hDlg, 0);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

void help_file(HWND hwnd) {
  char line[200];
  std::snprintf(line, sizeof line,
                CP1251_STR("   СВОЙСТВА ЭКРАНА\n\nРазмеры внутренней области окна - %d*%d\nAspect ratio - %d*%d\n"),
                static_cast<int16_t>(cxClient), static_cast<int16_t>(cyClient), aspx, aspy);
  buf = line;
  if (FileSize == 0 || f_ymax == 0) {
    buf += CP1251_STR("\n   НЕТ ОТКРЫТОГО ФАЙЛА");
    buftit = CP1251_STR("О файле");
  } else {
    // Without proportions the drawing fills the client area, whose size is already in the text.
    if (propor) {
      std::snprintf(line, sizeof line, CP1251_STR("Размер изображенного рисунка - %d*%d\n"),
                    static_cast<int16_t>(dx), static_cast<int16_t>(dy));
      buf += line;
    }
    buftit = Format(CP1251_STR("О файле %s"), nameoffile);
    // Names are put in by Format, as their length must not be cut by the 200 bytes of line.
    buf += Format(CP1251_STR("\n\n   СВОЙСТВА ФАЙЛА\n\nСистема создавшая файл - %s\n"), f_program);
    buf += Format(CP1251_STR("Имя рисунка - %s\n"), f_name_r);
    std::snprintf(line, sizeof line, CP1251_STR("Длина файла - %ld\nКоличество цветов - %d\nЧисло команд - %ld"),
                  static_cast<long>(FileSize), f_num_color, static_cast<long>(f_numcom));
    buf += line;
  }
  MessageBox(hwnd, buf.c_str(), buftit.c_str(), MB_ICONASTERISK | MB_OK);
}

// Puts the viewer's globals back to their starting values. The dialogs' texts and t_lin_tmp are
// left, as they are filled anew whenever a dialog or the file box opens.
void ResetViewer() {
  hInst = nullptr;
  hWnd = nullptr;
  hAccTable = nullptr;
  win_title = "VdShower";
  cmd_line.clear();
  cmd_words.clear();
  cxClient = cyClient = 0;
  aspx = aspy = 0;
  t_lin = 1;
  propor = invers = matr = 0;
  DropBlock();
  Buffer = nullptr;
  FileSize = 0;
  Buffer_firstcmd = nullptr;
  f_firstcmd = 0;
  f_format = f_ymax = f_nsym = 0;
  f_program.clear();
  f_name_r.clear();
  f_numcom = 0;
  f_num_color = 0;
  nameoffile.clear();
  Filepath_[0] = File_[0] = '\0';
  nFilInd = 0;
  dx = dy = 0;
  DestroyIcon(vdshower_icon);
  DestroyIcon(vdshower_icon1);
  vdshower_icon = vdshower_icon1 = nullptr;
}
