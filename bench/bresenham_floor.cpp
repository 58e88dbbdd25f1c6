// The floor of the preview's speed: the lines of a drawing drawn by a plain
// Bresenham loop into a 640 x 480 byte buffer, scaled as the preview scales
// them, and its characters' glyphs bit by bit from the preview's raster font.
// With a brush, each line is the filled sweep of the brush along it instead,
// row by row from its closed-form spans: a capsule for the round brush, a
// rectangle swept along the line for the square one (vdshow /C:W and /R:W).
// bresenham_floor DRAWING.vd [round|square WIDTH]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "dosgraphics/glyph.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
uint8_t screen[kWidth * kHeight];

void Plot(int x, int y, uint8_t colour) {
  if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) screen[y * kWidth + x] = colour;
}

void Line(int x1, int y1, int x2, int y2, uint8_t colour) {
  int dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
  int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  bool steep = dy > dx;
  int major = steep ? dy : dx, minor = steep ? dx : dy, e = -major;
  for (int n = 0; n <= major; ++n) {
    Plot(x1, y1, colour);
    e += 2 * minor;
    if (e >= 0) {
      if (steep) x1 += sx; else y1 += sy;
      e -= 2 * major;
    }
    if (steep) y1 += sy; else x1 += sx;
  }
}

struct Brush {
  bool square = false;
  int width = 0;  // 0: thin lines
};

// Pixels x0..x1 of row y, cut to the screen.
void Span(int y, double x0, double x1, uint8_t colour) {
  int first = std::max(0, static_cast<int>(std::ceil(x0))), last = std::min(kWidth - 1, static_cast<int>(std::floor(x1)));
  if (y >= 0 && y < kHeight && first <= last) std::memset(&screen[y * kWidth + first], colour, last - first + 1);
}

// The rectangle left..right x top..bottom around each point of the line.
void SquareSweep(int x1, int y1, int x2, int y2, int w, uint8_t colour) {
  int left = -((w + 1) / 2), right = left + w, top = -((w + 1) / 2), bottom = top + w;
  double vx = x2 - x1, vy = y2 - y1;
  int first = std::max(0, std::min(y1, y2) + top), last = std::min(kHeight - 1, std::max(y1, y2) + bottom);
  for (int y = first; y <= last; ++y) {
    // The part of the line whose rectangles reach row y: y1 + t vy in [y - bottom, y - top].
    double t0 = 0, t1 = 1;
    if (vy != 0) {
      double a = (y - bottom - y1) / vy, b = (y - top - y1) / vy;
      t0 = std::max(0.0, std::min(a, b));
      t1 = std::min(1.0, std::max(a, b));
      if (t0 > t1) continue;
    }
    double xa = x1 + t0 * vx, xb = x1 + t1 * vx;
    Span(y, std::min(xa, xb) + left, std::max(xa, xb) + right, colour);
  }
}

// Every pixel within r of the line.
void Capsule(int x1, int y1, int x2, int y2, int w, uint8_t colour) {
  double r = (w + 1) / 2, vx = x2 - x1, vy = y2 - y1, len2 = vx * vx + vy * vy;
  int first = std::max(0, static_cast<int>(std::min(y1, y2) - r));
  int last = std::min(kHeight - 1, static_cast<int>(std::max(y1, y2) + r));
  for (int y = first; y <= last; ++y) {
    double lo = INFINITY, hi = -INFINITY;
    for (int end = 0; end < 2; ++end) {  // the round ends
      double cx = end ? x2 : x1, cy = end ? y2 : y1, h = r * r - (y - cy) * (y - cy);
      if (h < 0) continue;
      lo = std::min(lo, cx - std::sqrt(h));
      hi = std::max(hi, cx + std::sqrt(h));
    }
    if (vy != 0) {  // the band between them: distance to the line <= r, projection inside
      double centre = x1 + (y - y1) * vx / vy, reach = r * std::sqrt(len2) / std::fabs(vy);
      double band_lo = centre - reach, band_hi = centre + reach;
      if (vx != 0) {
        double ta = -(y - y1) * vy / vx, tb = (len2 - (y - y1) * vy) / vx;
        band_lo = std::max(band_lo, x1 + std::min(ta, tb));
        band_hi = std::min(band_hi, x1 + std::max(ta, tb));
      } else if (y < std::min(y1, y2) || y > std::max(y1, y2)) {
        band_lo = INFINITY;
      }
      if (band_lo <= band_hi) lo = std::min(lo, band_lo), hi = std::max(hi, band_hi);
    } else if (std::fabs(y - y1) <= r) {
      lo = std::min(lo, static_cast<double>(std::min(x1, x2)));
      hi = std::max(hi, static_cast<double>(std::max(x1, x2)));
    }
    if (lo <= hi) Span(y, lo, hi, colour);
  }
}

void BrushLine(const Brush& brush, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (brush.width == 0) {
    Line(x1, y1, x2, y2, colour);
  } else if (brush.square) {
    SquareSweep(x1, y1, x2, y2, brush.width, colour);
  } else {
    Capsule(x1, y1, x2, y2, brush.width, colour);
  }
}

void Glyph(int x, int y, uint8_t code, uint8_t colour, const RasterFont& font) {
  if (code <= 32 || !font.table) return;
  const uint8_t* rows = font.table + (code - 32) * font.height;
  int repeat = font.double_height ? 2 : 1;
  for (int r = 0; r < font.height; ++r)
    for (int k = 0; k < repeat; ++k)
      for (int j = 0; j < 8; ++j)
        if (rows[r] & (0x80 >> j)) Plot(x + j, y + repeat * r + k, colour);
}

int16_t Word(const std::vector<uint8_t>& f, size_t& i) {
  int16_t w = static_cast<int16_t>(f[i] | f[i + 1] << 8);
  i += 2;
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  Brush brush;
  if (argc == 4 && (std::strcmp(argv[2], "round") == 0 || std::strcmp(argv[2], "square") == 0)) {
    brush.square = argv[2][0] == 's';
    brush.width = std::max(1, std::atoi(argv[3]));
  } else if (argc != 2) {
    std::fprintf(stderr, "usage: bresenham_floor DRAWING.vd [round|square WIDTH]\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto start = std::chrono::steady_clock::now();
  size_t i = f[0] == 0 && f[1] == 0 ? 5 : 3;
  size_t fields = i == 5 ? 2 : 0;
  RasterFont font = ChooseRasterFont(kHeight, f[fields + 2], static_cast<int16_t>(f[fields] | f[fields + 1] << 8));
  if (i == 5)
    for (int name = 0; name < 2; ++name)
      while (f[i++] != 0) {}
  uint8_t colour = 1;
  int cx = 0, cy = 0;
  long lines = 0, glyphs = 0;
  while (i + 2 <= f.size()) {
    int16_t w = Word(f, i);
    if (w >= 32001) {
      colour = static_cast<uint8_t>(w - 32001);
      continue;
    }
    int16_t y = Word(f, i);
    int px = ((w < 0 ? -w : w) - 1) / 50, py = ((y < 0 ? -y : y) - 1) * kHeight / 24000;
    if (y < 0) {
      if (w < 0 && i < f.size()) Glyph(px, py, f[i], colour, font);
      ++i;
      ++glyphs;
      continue;
    }
    if (w > 0) {
      BrushLine(brush, cx, cy, px, py, colour);
      ++lines;
    }
    cx = px;
    cy = py;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  long lit = 0;
  for (uint8_t p : screen) lit += p != 0;
  std::printf("%ld lines and %ld characters in %.1f ms (%ld pixels lit)\n", lines, glyphs, ms, lit);
  return 0;
}
