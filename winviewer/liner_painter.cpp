// vdshower's painter: the drawing held, drawn into the window on each repaint,
// and the raster font's menu item kept in step with the area.
#include <cstdlib>

#include "dosgraphics/fonts/rasterfont.h"
#include "fonts/strokefont.h"
#include "winviewer/liner.h"

using namespace winsys;

namespace {

// A repaint fits the drawing area, builds the colours and pens, then replays the command stream
// the loader checked. DrawLines leads: PlaceArea stores the area's size in v.area, and both the
// character pen's width and work_rastr's verdict depend on it, so it has to come first.
// DrawCommands then walks the bytes with a Renderer that carries the current colour, the pens and
// the end point not yet drawn.
struct Area {
  int32_t x0, y0;
};

// The drawing area: the client area, or its largest part of the canvas's 4:3 shape.
Area PlaceArea(HDC hdc, const ViewerState& v, DrawingArea& area) {
  const FrameState& frame = v.frame;
  int32_t& dx = area.dx;
  int32_t& dy = area.dy;
  Area a{0, 0};
  if (v.options.propor) {
    dx = frame.cxClient;
    // With aspx equal to aspy, a client 800 wide asks for 600 rows: 700 rows leave y0 at 50, while
    // 500 rows fall short, so dx becomes 666 and x0 67.
    dy = dx * frame.aspx * 3 / (frame.aspy * 4);
    if (frame.cyClient >= dy) {
      a.y0 = (frame.cyClient - dy) / 2;
    } else {
      dy = frame.cyClient;
      dx = dy * 4 * frame.aspy / (frame.aspx * 3);
      a.x0 = (frame.cxClient - dx) / 2;
    }
    Rectangle(hdc, a.x0, a.y0, a.x0 + dx, a.y0 + dy);
  } else {
    Rectangle(hdc, 0, 0, frame.cxClient, frame.cyClient);
    dx = frame.cxClient;
    dy = frame.cyClient;
  }
  return a;
}

void FillColourTable(COLORREF col[16], int16_t f_ymax, bool invers) {
  if (f_ymax == 199) {
    COLORREF background = invers ? RGB(255, 255, 255) : RGB(0, 0, 0);
    COLORREF foreground = invers ? RGB(0, 0, 0) : RGB(255, 255, 255);
    for (int i = 0; i < 16; ++i) col[i] = i == 0 ? background : foreground;
    return;
  }
  for (int i = 0; i < 16; ++i) {
    auto component = [&](int bit) {
      bool set = i & bit;
      if (i < 8) return invers ? (set ? 105 : 255) : (set ? 160 : 0);
      return invers ? (set ? 0 : 220) : (set ? 255 : 15);
    };
    // Bits 4, 2 and 1 of the index are red, green and blue, so colour 12 is 255, 15, 15 when not
    // inverse. By the same rule colour 8 would be 15, 15, 15, hardly different from colour 0, so
    // it gets a grey of its own.
    col[i] = i == 8 ? (invers ? RGB(195, 195, 195) : RGB(60, 60, 60))
                    : RGB(component(4), component(2), component(1));
  }
}

struct Renderer {
  HDC hdc;
  DrawingArea size;
  Area area;
  int32_t glyph_row_y[16];  // canvas y of each stroke-glyph row below the cell's top
  COLORREF col[16];
  HPEN hpen[16];
  HPEN hpen_char[16];
  int16_t curr_col = 15;
  int16_t col_o = 15;
  int xx_o = -1, yy_o = -1;  // the pending end point; negative when none

  int DeviceX(int32_t x) const { return size.dx * x / 32000 + area.x0; }
  int DeviceY(int32_t y) const { return size.dy * y / 24000 + area.y0; }
  bool Pending() const { return xx_o >= 0; }
  void Forget() { xx_o = yy_o = -1; }
  // LineTo leaves out its last pixel, so a line's end is kept pending and set here once the pen
  // lifts or the stream ends.
  void Finish(int16_t colour) {
    if (Pending()) SetPixel(hdc, xx_o, yy_o, col[colour]);
    Forget();
  }
  // A pen-down step: skipped when it would have no length.
  void LineToPoint(int px, int py) {
    if (px == xx_o && py == yy_o) return;
    LineTo(hdc, px, py);
    xx_o = px;
    yy_o = py;
  }
};

// Row 0 is the cell's bottom, row 15 its top.
int32_t GlyphRowY(int16_t f_ymax, int row) {
  return f_ymax == 479 ? (15 - row) * 50 : f_ymax == 349 ? -((row - 15) * 480 / 7) : (15 - row) * 60;
}

void StrokeCharacter(Renderer& r, int32_t x, int32_t y, uint8_t code) {
  SelectObject(r.hdc, r.hpen_char[r.curr_col]);
  for (const int8_t* b = StrokeGlyph(symbset_shower, code); *b != 0; ++b) {
    // The byte's size less one is a cell in a grid of 8 columns and 16 rows, and a negative sign
    // lifts the pen: -28 gives 27, column 3 of row 3, reached without drawing. An int8_t gives at
    // most 127, so row stays within glyph_row_y.
    int n = std::abs(*b) - 1;
    int column = n % 8, row = n / 8;
    int32_t xc = x + 50 * column;
    int px = r.DeviceX(xc), py = r.DeviceY(y + r.glyph_row_y[row]);
    if (*b < 0) {
      r.Finish(r.curr_col);
      MoveTo(r.hdc, px, py);
    } else {
      r.LineToPoint(px, py);
    }
  }
  r.Finish(r.curr_col);
  SelectObject(r.hdc, r.hpen[r.curr_col]);
}

void RasterCharacter(Renderer& r, int32_t x, int32_t y, uint8_t code) {
  // Glyphs take sixteen bytes each from code 32 on; the loader refuses lower codes, which would
  // index before the table. The dots are device pixels and do not scale with the area.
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
void DrawCommands(Renderer& r, const LoadedFile& file, bool raster) {
  const uint8_t* p = file.Buffer_firstcmd;
  const uint8_t* end = file.Buffer_firstcmd + file.f_firstcmd;
  // Lines before the first colour command use colour 15, like everything else there.
  SelectObject(r.hdc, r.hpen[r.curr_col]);
  while (p < end) {
    int w = Word(p);
    // The words' values choose the command: 32001 to 32016 set colours 0 to 15, another positive
    // first word draws a line, -101 with 201 moves to (100, 200), and two negative words bring a
    // character byte after them.
    if (w > 32000) {
      r.curr_col = static_cast<int16_t>(w - 32001);
      SelectObject(r.hdc, r.hpen[r.curr_col]);
      r.Forget();
      continue;
    }
    int y_word = Word(p);
    int32_t x = std::abs(w) - 1, y = std::abs(y_word) - 1;
    if (w > 0) {
      r.LineToPoint(r.DeviceX(x), r.DeviceY(y));
      r.col_o = r.curr_col;
    } else if (y_word > 0) {
      r.Finish(r.col_o);
      MoveTo(r.hdc, r.DeviceX(x), r.DeviceY(y));
    } else {
      uint8_t code = *p++;
      if (code == 32) continue;
      if (raster)
        RasterCharacter(r, x, y, code);
      else
        StrokeCharacter(r, x, y, code);
    }
  }
  r.Finish(r.col_o);
}

}  // namespace

// Scales the pen with the area, then holds it between a quarter and two thirds of line_width. The
// upper limit comes last and wins: a pen of 8 on 1280 by 960 gives 16 and is cut to 5, and a pen
// of 1 ends at 0, which CreatePen takes as one pixel.
int16_t CharPenWidth(int32_t area_dx, int32_t area_dy, int16_t line_width) {
  // Formed in 64 bits: a large area times a wide pen leaves 32 bits behind.
  int64_t width = static_cast<int64_t>(area_dx) * line_width * area_dy / 614400;
  if (width < 1) width = 1;
  if (width < line_width / 4) width = line_width / 4;
  while (width > line_width * 2 / 3) --width;
  return static_cast<int16_t>(width);
}

void DrawLines(HDC hdc, ViewerState& v) {
  const LoadedFile& file = v.file;
  const DisplayOptions& options = v.options;
  if (file.FileSize == 0 || file.f_ymax == 0) return;
  HCURSOR hCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HBRUSH hbrush = static_cast<HBRUSH>(GetStockObject(options.invers ? WHITE_BRUSH : BLACK_BRUSH));
  HPEN border = CreatePen(PS_SOLID, 1, options.invers ? RGB(255, 255, 255) : RGB(0, 0, 0));
  HBRUSH hbrushOld = static_cast<HBRUSH>(SelectObject(hdc, hbrush));
  HPEN hpenOld = static_cast<HPEN>(SelectObject(hdc, border));
  Renderer r;
  r.hdc = hdc;
  r.area = PlaceArea(hdc, v, v.area);
  r.size = v.area;
  for (int row = 0; row < 16; ++row) r.glyph_row_y[row] = GlyphRowY(file.f_ymax, row);
  SelectObject(hdc, hbrushOld);
  FillColourTable(r.col, file.f_ymax, options.invers);
  int16_t char_lin = CharPenWidth(v.area.dx, v.area.dy, options.t_lin);
  SelectObject(hdc, hpenOld);
  DeleteObject(border);
  for (int i = 0; i < 16; ++i) {
    r.hpen[i] = CreatePen(PS_SOLID, options.t_lin, r.col[i]);
    r.hpen_char[i] = CreatePen(PS_SOLID, char_lin, r.col[i]);
  }
  // Goes before options.matr is read, since it clears matr when the new area does not suit the
  // raster font.
  work_rastr(v);
  DrawCommands(r, file, options.matr != 0);
  // A pen still selected into the device context cannot be deleted, so the old one goes back
  // first.
  SelectObject(hdc, hpenOld);
  for (int i = 0; i < 16; ++i) {
    DeleteObject(r.hpen[i]);
    DeleteObject(r.hpen_char[i]);
  }
  SetCursor(hCursor);
}

int tst_rastr(const ViewerState& v) {
  const DrawingArea& a = v.area;
  return v.file.FileSize != 0 && v.file.f_ymax != 0 && v.file.f_ymax == 479 && a.dx >= 580 && a.dx <= 790 &&
                 a.dy >= 410 && a.dy <= 620
             ? 1
             : 0;
}

int work_rastr(ViewerState& v) {
  HMENU menu = GetMenu(v.frame.hWnd);
  if (tst_rastr(v) == 1) {
    EnableMenuItem(menu, IDM_RASTER, MF_BYCOMMAND | MF_ENABLED);
    CheckMenuItem(menu, IDM_RASTER, MF_BYCOMMAND | (v.options.matr ? MF_CHECKED : MF_UNCHECKED));
    return 1;
  }
  // The choice is dropped, not suspended: back at a fitting size the item is enabled again but
  // unchecked.
  v.options.matr = 0;
  CheckMenuItem(menu, IDM_RASTER, MF_BYCOMMAND | MF_UNCHECKED);
  EnableMenuItem(menu, IDM_RASTER, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  return 0;
}
