// The device context: pens, brushes and the drawing operations over an RGB surface.
//
// Pixel rules (coordinates name pixels; the surface clips everything):
// - A pen of width 0 or 1 draws a line from its start up to, but not including,
//   its end point: for every step along the major axis (x when |dx| >= |dy|) the
//   pixel nearest to the ideal line; exactly halfway, the one farther from the start.
//   These are the pixels of Bresenham's line. A line of length 0 draws nothing.
// - A pen of width w >= 2 draws every pixel whose centre lies within w/2 of the
//   segment, end points included (round ends). For odd w the segment runs through
//   the pixel centres, for even w through their top-left corners, so that a level
//   or upright line is exactly w pixels thick.
// - Lines with an end beyond +-kMaxCoordinate are not drawn.
// - Rectangle(l, t, r, b) covers the pixels l..r-1 and t..b-1: the outermost ring
//   in the pen's colour (a ring as thick as the pen), the inside with the brush.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace winsys {

using COLORREF = uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// Rows of RGB triplets, top row first.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};
constexpr int kMaxSurfaceSide = 8192;  // larger windows keep only this much
constexpr int kMaxCoordinate = 1 << 20;
void ResizeSurface(Surface& s, int width, int height);
COLORREF SurfacePixel(const Surface& s, int x, int y);  // 0 outside

// The raw operations, also used by benchmarks.
void FillSurfaceRect(Surface& s, int left, int top, int right, int bottom, COLORREF colour);
void DrawThinLine(Surface& s, int x0, int y0, int x1, int y1, COLORREF colour);
void DrawWideLine(Surface& s, int x0, int y0, int x1, int y1, int width, COLORREF colour);

// One drawing operation: a filled rectangle (x0, y0)-(x1, y1), pixels x0..x1-1 by
// y0..y1-1, or a line of the given pen width.
struct DrawOp {
  enum Kind : uint8_t { kFill, kLine } kind;
  int x0, y0, x1, y1, width;
  COLORREF colour;
};
void DrawOperation(Surface& s, const DrawOp& op);

// Operations painted in steps, with the same pixels as drawing them in order.
// Where wide lines cover much, each pixel is written once: last to first, skipping
// what a later operation covers, and stopping once all is covered.
struct KeptOperations {
  std::vector<DrawOp> ops;
  size_t done = 0;  // operations painted (from the last one when last_first)
  bool last_first = false;
  std::vector<uint64_t> covered;  // last_first: a bit per pixel
  size_t uncovered = 0;
  int width = 0, height = 0;  // of the surface when started
};
void StartPainting(const Surface& s, KeptOperations& kept);
// Paints until all is done (true) or `pause` is true; it is asked after every
// few operations, never before the first.
bool ContinuePainting(Surface& s, KeptOperations& kept, const std::function<bool()>& pause);
void DrawOperations(Surface& s, const std::vector<DrawOp>& ops);

enum class GdiKind { kPen, kBrush };
struct GdiObject {
  GdiKind kind;
  int width;  // pens
  COLORREF colour;
  bool stock;
};
using HGDIOBJ = GdiObject*;
using HPEN = GdiObject*;
using HBRUSH = GdiObject*;

constexpr int PS_SOLID = 0;
enum StockObject { WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3,
                   BLACK_BRUSH = 4, WHITE_PEN = 6, BLACK_PEN = 7 };
HPEN CreatePen(int style, int width, COLORREF colour);
HGDIOBJ GetStockObject(int which);  // nullptr for an unknown number
bool DeleteObject(HGDIOBJ object);  // stock objects stay

constexpr int MM_TEXT = 1;
constexpr int ASPECTX = 40, ASPECTY = 42;

struct DeviceContext {
  Surface* surface = nullptr;  // none for an information context
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  int x = 0, y = 0;  // current position
  int map_mode = MM_TEXT;
  int aspect_x = 36, aspect_y = 36;
  std::vector<DrawOp>* recording = nullptr;  // painting: operations from the first wide line on
};
using HDC = DeviceContext*;

void InitDeviceContext(DeviceContext& dc, Surface* surface);  // black pen, white brush
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);                 // the one it replaces
int SetMapMode(HDC dc, int mode);
int GetDeviceCaps(HDC dc, int index);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
uint32_t MoveTo(HDC dc, int x, int y);  // previous position, y in the high word
bool LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

}  // namespace winsys
