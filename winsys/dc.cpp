#include "winsys/dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pc/base/to_integer.h"

namespace winsys {

void ResizeSurface(Surface& s, int width, int height) {
  s.width = std::clamp(width, 0, kMaxSurfaceSide);
  s.height = std::clamp(height, 0, kMaxSurfaceSide);
  s.rgb.assign(static_cast<size_t>(s.width) * s.height * 3, 0);
}

COLORREF SurfacePixel(const Surface& s, int x, int y) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  const uint8_t* p = &s.rgb[(static_cast<size_t>(y) * s.width + x) * 3];
  return RGB(p[0], p[1], p[2]);
}

namespace {

struct Colour3 {
  uint8_t r, g, b;
};
Colour3 Split(COLORREF c) {
  return {static_cast<uint8_t>(GetRValue(c)), static_cast<uint8_t>(GetGValue(c)),
          static_cast<uint8_t>(GetBValue(c))};
}

// Pixels first..last (indices into the surface) in one colour.
void FillPixels(Surface& s, size_t first, size_t last, Colour3 c) {
  uint8_t* p = &s.rgb[first * 3];
  constexpr size_t kBlock = 16;  // pixels per copied block
  if (last - first + 1 >= 2 * kBlock) {
    uint8_t block[kBlock * 3];
    for (size_t k = 0; k < kBlock; ++k) block[3 * k] = c.r, block[3 * k + 1] = c.g, block[3 * k + 2] = c.b;
    for (; first + kBlock <= last + 1; first += kBlock, p += sizeof block) std::memcpy(p, block, sizeof block);
  }
  for (; first <= last; ++first, p += 3) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
}

// Writes every pixel it is given.
struct Direct {
  Surface& s;
  Colour3 c;
  void Run(int64_t y, int64_t first, int64_t last) {
    size_t row = static_cast<size_t>(y) * s.width;
    FillPixels(s, row + first, row + last, c);
  }
  // Writes pixel i; the colour and the pixels are held by value, so that a loop
  // of pixels keeps them in registers.
  auto PixelWriter() const {
    return [rgb = s.rgb.data(), c = c](size_t i) {
      uint8_t* p = rgb + i * 3;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    };
  }
  bool RowHidden(int64_t) const { return false; }
};

// Writes only the pixels no later operation covers, and marks them covered: the
// operations of a picture painted last to first give the picture.
struct Underneath {
  Surface& s;
  KeptOperations& cover;  // its bits: pixels a later operation painted
  Colour3 c;
  void Run(int64_t y, int64_t first, int64_t last) {
    size_t i = static_cast<size_t>(y) * s.width + first, end = static_cast<size_t>(y) * s.width + last + 1;
    while (i < end) {
      size_t bit = i & 63, n = std::min<size_t>(64 - bit, end - i);
      uint64_t mask = (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1) << bit;
      uint64_t& word = cover.covered[i >> 6];
      uint64_t fresh = mask & ~word;
      if (fresh) {
        word |= fresh;
        cover.uncovered -= static_cast<size_t>(__builtin_popcountll(fresh));
        size_t base = i - bit;
        if (fresh == mask)
          FillPixels(s, i, i + n - 1, c);
        else
          for (; fresh; fresh &= fresh - 1) Write(base + static_cast<size_t>(__builtin_ctzll(fresh)));
      }
      i += n;
    }
  }
  auto PixelWriter() {
    return [this](size_t i) { Pixel(i); };
  }
  void Pixel(size_t i) {
    uint64_t& word = cover.covered[i >> 6];
    uint64_t bit = uint64_t{1} << (i & 63);
    if (word & bit) return;
    word |= bit;
    --cover.uncovered;
    Write(i);
  }
  // Whether later operations cover all of row y.
  bool RowHidden(int64_t y) const {
    size_t i = static_cast<size_t>(y) * s.width, end = i + s.width;
    while (i < end) {
      size_t bit = i & 63, n = std::min<size_t>(64 - bit, end - i);
      uint64_t mask = (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1) << bit;
      if ((cover.covered[i >> 6] & mask) != mask) return false;
      i += n;
    }
    return true;
  }
  void Write(size_t i) {
    uint8_t* p = &s.rgb[i * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
};

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Steps k whose coordinate start + sign * k lies in 0..size-1.
void ClipMajor(int64_t start, int sign, int size, int64_t& k_first, int64_t& k_last) {
  if (sign > 0) {
    k_first = std::max(k_first, -start);
    k_last = std::min(k_last, size - 1 - start);
  } else {
    k_first = std::max(k_first, start - (size - 1));
    k_last = std::min(k_last, start);
  }
}

bool Inside(const Surface& s, int x, int y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

bool Drawable(int x0, int y0, int x1, int y1) {
  return std::abs(x0) <= kMaxCoordinate && std::abs(y0) <= kMaxCoordinate &&
         std::abs(x1) <= kMaxCoordinate && std::abs(y1) <= kMaxCoordinate;
}

template <typename Painter>
void PaintRect(Painter& paint, const Surface& s, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, s.width);
  bottom = std::min(bottom, s.height);
  if (left >= right) return;
  for (int y = top; y < bottom; ++y) paint.Run(y, left, right - 1);
}

// Step k (0..n-1) along the major axis; the minor offset is
// m(k) = floor((2 k a + n) / 2n) with a the minor length: nearest, ties away.
template <typename Painter>
void PaintThinLine(Painter& paint, const Surface& s, int x0, int y0, int x1, int y1) {
  if (!Drawable(x0, y0, x1, y1)) return;
  int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  bool x_major = std::llabs(dx) >= std::llabs(dy);
  int64_t n = x_major ? std::llabs(dx) : std::llabs(dy);
  int64_t a = x_major ? std::llabs(dy) : std::llabs(dx);
  if (n == 0) return;
  int major_sign = (x_major ? dx : dy) > 0 ? 1 : -1;
  int minor_sign = (x_major ? dy : dx) >= 0 ? 1 : -1;
  int64_t major0 = x_major ? x0 : y0, minor0 = x_major ? y0 : x0;
  int major_size = x_major ? s.width : s.height, minor_size = x_major ? s.height : s.width;

  int64_t k_first = 0, k_last = n - 1;
  int64_t m = 0, rest = n;  // at k = 0
  if (!Inside(s, x0, y0) || !Inside(s, x1, y1)) {
    ClipMajor(major0, major_sign, major_size, k_first, k_last);
    // The minor offset must lie in m_low..m_high to stay on the surface.
    int64_t m_low = minor_sign > 0 ? -minor0 : minor0 - (minor_size - 1);
    int64_t m_high = minor_sign > 0 ? minor_size - 1 - minor0 : minor0;
    if (a == 0) {
      if (m_low > 0 || m_high < 0) return;
    } else {
      k_first = std::max(k_first, CeilDiv((2 * m_low - 1) * n, 2 * a));
      k_last = std::min(k_last, CeilDiv((2 * m_high + 1) * n, 2 * a) - 1);
    }
    if (k_first > k_last) return;
    int64_t numerator = 2 * k_first * a + n;
    m = numerator / (2 * n);
    rest = numerator % (2 * n);
  }
  int64_t major = major0 + major_sign * k_first, minor = minor0 + minor_sign * m;
  int64_t x = x_major ? major : minor, y = x_major ? minor : major;
  size_t i = static_cast<size_t>(y) * s.width + static_cast<size_t>(x);
  std::ptrdiff_t row = s.width;
  std::ptrdiff_t major_step = x_major ? major_sign : major_sign * row;
  std::ptrdiff_t minor_step = x_major ? minor_sign * row : minor_sign;
  auto pixel = paint.PixelWriter();
  const int64_t rise = 2 * a, run = 2 * n;
  for (int64_t k = k_first;; ++k) {
    pixel(i);
    if (k == k_last) break;
    i += major_step;
    rest += rise;
    if (rest >= run) {
      rest -= run;
      i += minor_step;
    }
  }
}

// A wide line in doubled coordinates: pixel (px, py) has its centre at
// (2px + 1, 2py + 1); the segment runs from A to B; a pixel is drawn when
// the squared distance of its centre from the segment is at most w * w.
struct Capsule {
  int64_t ax, ay, bx, by, dx, dy, length2, w;
};

bool Covers(const Capsule& c, int64_t px, int64_t py) {
  int64_t qx = 2 * px + 1 - c.ax, qy = 2 * py + 1 - c.ay;
  int64_t t = qx * c.dx + qy * c.dy;
  if (t <= 0) return qx * qx + qy * qy <= c.w * c.w;
  if (t >= c.length2) {
    int64_t ex = 2 * px + 1 - c.bx, ey = 2 * py + 1 - c.by;
    return ex * ex + ey * ey <= c.w * c.w;
  }
  __int128 cross = static_cast<__int128>(qx) * c.dy - static_cast<__int128>(qy) * c.dx;
  return cross * cross <= static_cast<__int128>(c.w * c.w) * c.length2;
}

// The span of doubled x a capsule covers on a row, in floating point: the two end
// disks and the band between the end normals within w of the line. The band's
// edges move linearly with y: x = offset + slope * (y - ay).
struct RowSpans {
  double ax, ay, bx, by, w2;
  bool band = false;
  // Along the segment (0 <= (q - A).(B - A) <= length2), then across it.
  bool along_level = false, across_level = false;  // dx == 0, dy == 0
  double along_lo = 0, along_hi = 0, along_slope = 0;     // along_level: bounds of dy * ry
  double across_lo = 0, across_hi = 0, across_slope = 0;  // across_level: bounds of dx * ry
  double dx, dy;

  explicit RowSpans(const Capsule& c)
      : ax(static_cast<double>(c.ax)), ay(static_cast<double>(c.ay)), bx(static_cast<double>(c.bx)),
        by(static_cast<double>(c.by)), w2(static_cast<double>(c.w) * static_cast<double>(c.w)),
        dx(static_cast<double>(c.dx)), dy(static_cast<double>(c.dy)) {
    if (c.length2 == 0) return;
    band = true;
    double length2 = static_cast<double>(c.length2), reach = static_cast<double>(c.w) * std::sqrt(length2);
    along_level = c.dx == 0;
    if (along_level) {
      along_lo = 0, along_hi = length2;
    } else {
      along_slope = -dy / dx;
      along_lo = std::min(0.0, length2 / dx), along_hi = std::max(0.0, length2 / dx);
    }
    across_level = c.dy == 0;
    if (across_level) {
      across_lo = -reach, across_hi = reach;
    } else {
      across_slope = dx / dy;
      across_lo = -std::fabs(reach / dy), across_hi = std::fabs(reach / dy);
    }
  }

  // False if the row at doubled y has none.
  bool At(double y, double& lo, double& hi) const {
    lo = INFINITY;
    hi = -INFINITY;
    Disk(ax, ay, y, lo, hi);
    Disk(bx, by, y, lo, hi);
    if (band) {
      double ry = y - ay, band_lo = -INFINITY, band_hi = INFINITY;
      if (along_level) {
        if (dy * ry < along_lo || dy * ry > along_hi) return lo <= hi;
      } else {
        band_lo = along_lo + along_slope * ry, band_hi = along_hi + along_slope * ry;
      }
      if (across_level) {
        if (dx * ry < across_lo || dx * ry > across_hi) return lo <= hi;
      } else {
        band_lo = std::max(band_lo, across_lo + across_slope * ry);
        band_hi = std::min(band_hi, across_hi + across_slope * ry);
      }
      if (band_lo <= band_hi) {
        lo = std::min(lo, band_lo + ax);
        hi = std::max(hi, band_hi + ax);
      }
    }
    return lo <= hi;
  }

  void Disk(double cx, double cy, double y, double& lo, double& hi) const {
    double h = w2 - (y - cy) * (y - cy);
    if (h < 0) return;
    double half = std::sqrt(h);
    lo = std::min(lo, cx - half);
    hi = std::max(hi, cx + half);
  }
};

// Whether doubled x lies within `doubt` of a pixel centre (an odd number), or is
// too large to tell.
bool NearCentre(double x, double doubt) {
  if (!(std::fabs(x) < 1e15)) return true;
  double centre = 2 * std::floor(x / 2) + 1;
  return std::fabs(x - centre) <= doubt || std::fabs(x - centre - 2) <= doubt || std::fabs(x - centre + 2) <= doubt;
}

template <typename Painter>
void PaintWideLine(Painter& paint, const Surface& s, int x0, int y0, int x1, int y1, int width) {
  if (width < 2) {
    PaintThinLine(paint, s, x0, y0, x1, y1);
    return;
  }
  if (!Drawable(x0, y0, x1, y1)) return;
  int64_t e = width % 2;
  Capsule c{2 * int64_t{x0} + e, 2 * int64_t{y0} + e, 2 * int64_t{x1} + e, 2 * int64_t{y1} + e, 0, 0, 0, width};
  c.dx = c.bx - c.ax;
  c.dy = c.by - c.ay;
  c.length2 = c.dx * c.dx + c.dy * c.dy;
  int64_t reach = width / 2 + 1;
  int64_t top = std::max<int64_t>(std::min(y0, y1) - reach, 0);
  int64_t bottom = std::min<int64_t>(std::max(y0, y1) + reach, s.height - 1);
  int64_t left_limit = std::min(x0, x1) - reach, right_limit = std::max(x0, x1) + reach;
  // The floating-point ends are off by far less than this; an end closer than it to
  // a pixel centre is settled by the exact test.
  double magnitude = static_cast<double>(std::max<int64_t>({std::abs(c.ax), std::abs(c.ay), std::abs(c.bx),
                                                            std::abs(c.by), int64_t{width}})) + 4;
  double doubt = 1e-12 * magnitude * magnitude + 1e-6;
  RowSpans spans(c);
  for (int64_t py = top; py <= bottom; ++py) {
    double lo, hi;
    if (paint.RowHidden(py) || !spans.At(static_cast<double>(2 * py + 1), lo, hi)) continue;
    int64_t first = pc::ClampToInteger<int64_t>(std::ceil((lo - 1) / 2), left_limit, right_limit);
    int64_t last = pc::ClampToInteger<int64_t>(std::floor((hi - 1) / 2), left_limit, right_limit);
    if (NearCentre(lo, doubt)) {
      while (first > left_limit && Covers(c, first - 1, py)) --first;
      while (first <= last && !Covers(c, first, py)) ++first;
    }
    if (NearCentre(hi, doubt)) {
      while (last < right_limit && Covers(c, last + 1, py)) ++last;
      while (last >= first && !Covers(c, last, py)) --last;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, s.width - 1);
    if (first <= last) paint.Run(py, first, last);
  }
}

template <typename Painter>
void Paint(Painter& paint, const Surface& s, const DrawOp& op) {
  switch (op.kind) {
    case DrawOp::kFill:
      PaintRect(paint, s, op.x0, op.y0, op.x1, op.y1);
      break;
    case DrawOp::kLine:
      PaintWideLine(paint, s, op.x0, op.y0, op.x1, op.y1, op.width);
      break;
  }
}

}  // namespace

void FillSurfaceRect(Surface& s, int left, int top, int right, int bottom, COLORREF colour) {
  Direct paint{s, Split(colour)};
  PaintRect(paint, s, left, top, right, bottom);
}

void DrawThinLine(Surface& s, int x0, int y0, int x1, int y1, COLORREF colour) {
  Direct paint{s, Split(colour)};
  PaintThinLine(paint, s, x0, y0, x1, y1);
}

void DrawWideLine(Surface& s, int x0, int y0, int x1, int y1, int width, COLORREF colour) {
  Direct paint{s, Split(colour)};
  PaintWideLine(paint, s, x0, y0, x1, y1, width);
}

void DrawOperation(Surface& s, const DrawOp& op) {
  Direct paint{s, Split(op.colour)};
  Paint(paint, s, op);
}

namespace {

// Whether wide lines paint the surface over at least once: then painting last to
// first saves more than its test of each pixel costs.
bool MuchOverdrawn(const Surface& s, const std::vector<DrawOp>& ops) {
  double area = static_cast<double>(s.width) * s.height, wide = 0;
  for (const DrawOp& op : ops) {
    if (op.kind != DrawOp::kLine || op.width < 2) continue;
    double length = std::fabs(static_cast<double>(op.x1) - op.x0) + std::fabs(static_cast<double>(op.y1) - op.y0);
    wide += (length + op.width) * op.width;
    if (wide >= area) return true;
  }
  return false;
}

}  // namespace

void StartPainting(const Surface& s, KeptOperations& kept) {
  kept.done = 0;
  kept.width = s.width;
  kept.height = s.height;
  kept.last_first = MuchOverdrawn(s, kept.ops);
  kept.uncovered = kept.last_first ? static_cast<size_t>(s.width) * s.height : 0;
  kept.covered.assign(kept.last_first ? (kept.uncovered + 63) / 64 : 0, 0);
}

bool ContinuePainting(Surface& s, KeptOperations& kept, const std::function<bool()>& pause) {
  constexpr size_t kBetweenQuestions = 64;
  if (kept.width != s.width || kept.height != s.height) StartPainting(s, kept);  // resized: start again
  for (size_t painted = 0; kept.done < kept.ops.size(); ++painted) {
    if (painted > 0 && painted % kBetweenQuestions == 0 && pause && pause()) return false;
    if (kept.last_first) {
      if (kept.uncovered == 0) break;
      const DrawOp& op = kept.ops[kept.ops.size() - 1 - kept.done];
      Underneath paint{s, kept, Split(op.colour)};
      Paint(paint, s, op);
    } else {
      DrawOperation(s, kept.ops[kept.done]);
    }
    ++kept.done;
  }
  kept.done = kept.ops.size();
  return true;
}

void DrawOperations(Surface& s, const std::vector<DrawOp>& ops) {
  KeptOperations kept;
  kept.ops = ops;
  StartPainting(s, kept);
  ContinuePainting(s, kept, nullptr);
}

// Pens and brushes.

namespace {
GdiObject stock_objects[] = {
    {GdiKind::kBrush, 0, RGB(255, 255, 255), true}, {GdiKind::kBrush, 0, RGB(192, 192, 192), true},
    {GdiKind::kBrush, 0, RGB(128, 128, 128), true}, {GdiKind::kBrush, 0, RGB(64, 64, 64), true},
    {GdiKind::kBrush, 0, RGB(0, 0, 0), true},       {GdiKind::kBrush, 0, 0, true},
    {GdiKind::kPen, 1, RGB(255, 255, 255), true},   {GdiKind::kPen, 1, RGB(0, 0, 0), true},
};
}  // namespace

HPEN CreatePen(int style, int width, COLORREF colour) {
  return new GdiObject{GdiKind::kPen, std::max(width, 0), colour, false};
}

HGDIOBJ GetStockObject(int which) {
  if (which < 0 || which > BLACK_PEN || which == 5) return nullptr;
  return &stock_objects[which];
}

bool DeleteObject(HGDIOBJ object) {
  if (!object || object->stock) return false;
  delete object;
  return true;
}

void InitDeviceContext(DeviceContext& dc, Surface* surface) {
  dc = DeviceContext{};
  dc.surface = surface;
  dc.pen = GetStockObject(BLACK_PEN);
  dc.brush = GetStockObject(WHITE_BRUSH);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!object) return nullptr;
  HGDIOBJ& slot = object->kind == GdiKind::kPen ? dc->pen : dc->brush;
  HGDIOBJ previous = slot;
  slot = object;
  return previous;
}

int SetMapMode(HDC dc, int mode) {
  int previous = dc->map_mode;
  dc->map_mode = mode;
  return previous;
}

int GetDeviceCaps(HDC dc, int index) {
  if (index == ASPECTX) return dc->aspect_x;
  if (index == ASPECTY) return dc->aspect_y;
  return 0;
}

// Straight onto the surface, or, while painting, kept for its end from the first
// wide line on: what comes before is simply drawn first.
static bool Kept(HDC dc, bool wide) { return dc->recording && (wide || !dc->recording->empty()); }

static void Draw(HDC dc, const DrawOp& op) {
  if (Kept(dc, op.kind == DrawOp::kLine && op.width >= 2))
    dc->recording->push_back(op);
  else
    DrawOperation(*dc->surface, op);
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!dc->surface) return false;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int ring = std::max(dc->pen->width, 1);
  Draw(dc, {DrawOp::kFill, left, top, right, bottom, 0, dc->pen->colour});
  Draw(dc, {DrawOp::kFill, left + ring, top + ring, right - ring, bottom - ring, 0, dc->brush->colour});
  return true;
}

uint32_t MoveTo(HDC dc, int x, int y) {
  uint32_t previous = static_cast<uint16_t>(dc->x) | static_cast<uint32_t>(static_cast<uint16_t>(dc->y)) << 16;
  dc->x = x;
  dc->y = y;
  return previous;
}

bool LineTo(HDC dc, int x, int y) {
  if (dc->surface) {
    const GdiObject& pen = *dc->pen;
    if (pen.width < 2 && !Kept(dc, false))  // the common thin line, straight on
      DrawThinLine(*dc->surface, dc->x, dc->y, x, y, pen.colour);
    else
      Draw(dc, {DrawOp::kLine, dc->x, dc->y, x, y, pen.width, pen.colour});
  }
  dc->x = x;
  dc->y = y;
  return true;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  if (!dc->surface) return 0;
  Surface& s = *dc->surface;
  if (!Inside(s, x, y)) return static_cast<COLORREF>(-1);
  if (Kept(dc, false))
    dc->recording->push_back({DrawOp::kFill, x, y, x + 1, y + 1, 0, colour});
  else
    Direct{s, Split(colour)}.PixelWriter()(static_cast<size_t>(y) * s.width + x);
  return colour;
}

}  // namespace winsys
