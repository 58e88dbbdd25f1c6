#include "dosgraphics/thickline.h"

#include <algorithm>

#include "dosgraphics/video.h"

int16_t BrushWidth = 0;
int16_t BrushHeight = 0;
BrushFunction Brush = EllipseBrush;

namespace {

constexpr int32_t kScreenWidth = 640;

int32_t screen_lines = 480;
// W * W, BH * BH and the ellipse's bound, wide enough for every width.
int64_t width_squared = 0, height_squared = 0, ellipse_limit = 0;

}  // namespace

int16_t BrushHeightFor(int16_t width, int32_t lines) {
  int32_t w = width;
  if (lines == 480) return width;
  if (lines == 350) return static_cast<int16_t>((w + 1) * 3 / 4 - 1);
  return static_cast<int16_t>((w + 1) * 5 / 12 - 1);
}

void ChooseBrush(int16_t width, int32_t lines, bool square) {
  screen_lines = lines;
  BrushWidth = width;
  BrushHeight = BrushHeightFor(width, lines);
  Brush = square ? RectBrush : EllipseBrush;
  width_squared = int64_t{BrushWidth} * BrushWidth;
  height_squared = int64_t{BrushHeight} * BrushHeight;
  ellipse_limit = width_squared * height_squared / 4;
}

void ThickLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  int32_t sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  int32_t dx = x2 < x1 ? x1 - x2 : x2 - x1, dy = y2 < y1 ? y1 - y2 : y2 - y1;
  bool steep = dy > dx;
  int32_t major = steep ? dy : dx, minor = steep ? dx : dy;
  int32_t x = x1, y = y1, e = -major;
  for (int32_t n = 0; n <= major; ++n) {
    Brush(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
    e += 2 * minor;
    if (e >= 0) {
      if (steep) x += sx; else y += sy;
      e -= 2 * major;
    }
    if (steep) y += sy; else x += sx;
  }
}

// Both brushes stop at the screen's edges, the bottom one too: what lies
// beyond would be left out pixel by pixel anyway, and a huge brush must not
// spend its time there.
void RectBrush(int16_t x, int16_t y, int16_t colour) {
  int32_t w = BrushWidth, bh = BrushHeight;
  int32_t left = x - (w + 1) / 2, top = y - (bh + 1) / 2;
  int32_t right = left + w, bottom = top + std::max<int32_t>(bh, 0);
  right = std::min(right, kScreenWidth - 1);
  left = std::max(left, 0);
  top = std::max(top, 0);
  bottom = std::min(bottom, screen_lines - 1);
  for (int32_t column = left; column <= right; ++column)
    for (int32_t row = top; row <= bottom; ++row)
      VideoDriver.PutPixel(static_cast<int16_t>(column), static_cast<int16_t>(row), colour);
}

void EllipseBrush(int16_t x, int16_t y, int16_t colour) {
  int32_t a = (int32_t{BrushWidth} + 1) / 2, b = (int32_t{BrushHeight} + 1) / 2;
  int32_t first_row = std::max(-b, -int32_t{y}), last_row = std::min(b, screen_lines - 1 - y);
  int32_t first_column = std::max(-a, -int32_t{x}), last_column = std::min(a, kScreenWidth - 1 - x);
  for (int32_t i = first_row; i <= last_row; ++i) {
    int64_t row_part = int64_t{i} * i * width_squared;
    for (int32_t j = first_column; j <= last_column; ++j) {
      if (row_part + int64_t{j} * j * height_squared <= ellipse_limit)
        VideoDriver.PutPixel(static_cast<int16_t>(x + j), static_cast<int16_t>(y + i), colour);
    }
  }
}
