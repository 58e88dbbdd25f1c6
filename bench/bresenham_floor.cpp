// The floor of the preview's speed: the lines of a drawing drawn by a plain
// Bresenham loop into a 640 x 480 byte buffer, scaled as the preview scales
// them, and its characters' glyphs bit by bit from the preview's raster font.
// bresenham_floor DRAWING.vd
#include <chrono>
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: bresenham_floor DRAWING.vd\n");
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
      Line(cx, cy, px, py, colour);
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
