#include "dosgraphics/thickline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dosgraphics/video.h"
#include "pc/base/to_integer.h"

int16_t BrushWidth = 0;
int16_t BrushHeight = 0;
BrushFunction Brush = EllipseBrush;

namespace {

constexpr int32_t kScreenWidth = 640;

int32_t screen_lines = 480;
// W * W, BH * BH and the ellipse's bound, wide enough for every width.
int64_t width_squared = 0, height_squared = 0, ellipse_limit = 0;

// The chosen brush as one span per row: its row first_row + k covers
// x + left[k] .. x + right[k] of a stamp at (x, y). Rows it leaves empty
// are not kept, so every span holds the stamp's own column x.
struct StampRows {
  int32_t first_row = 0;
  std::vector<int32_t> left, right;
};
StampRows stamp;

// The largest j >= 0 with j * j <= n.
int64_t SquareRootDown(int64_t n) {
  constexpr int64_t kLargestRoot = 3037000499;  // of INT64_MAX
  int64_t j = pc::ClampToInteger<int64_t>(std::sqrt(static_cast<double>(n)), 0, kLargestRoot);
  while (j > 0 && j * j > n) --j;
  while ((j + 1) * (j + 1) <= n) ++j;
  return j;
}

void RectStampRows() {
  int32_t w = BrushWidth, bh = BrushHeight;
  int32_t left = -((w + 1) / 2), right = left + w;
  if (right < left) return;
  stamp.first_row = -((bh + 1) / 2);
  stamp.left.assign(static_cast<size_t>(std::max<int32_t>(bh, 0)) + 1, left);
  stamp.right.assign(stamp.left.size(), right);
}

void EllipseStampRows() {
  int32_t a = (int32_t{BrushWidth} + 1) / 2, b = (int32_t{BrushHeight} + 1) / 2;
  for (int32_t i = -b; i <= b; ++i) {
    int64_t rest = ellipse_limit - int64_t{i} * i * width_squared;
    if (a < 0 || rest < 0) continue;
    int64_t j = height_squared == 0 ? a : std::min<int64_t>(a, SquareRootDown(rest / height_squared));
    if (stamp.left.empty()) stamp.first_row = i;
    stamp.left.push_back(static_cast<int32_t>(-j));
    stamp.right.push_back(static_cast<int32_t>(j));
  }
}

// Row y + first_row + k of the line's stamps reaches from left[k] of the
// leftmost to right[k] of the rightmost; rows outside rows.first..last are cut.
struct LineRows {
  int32_t first = 0, last = -1;
  std::vector<int32_t> left, right;
};
LineRows line_rows;  // kept to reuse its memory

// The run of each row of the line itself, top row first: the Bresenham points
// give exactly one run per row.
struct RowRuns {
  int32_t top = 0;
  std::vector<int32_t> first, last;
};
RowRuns row_runs;  // kept to reuse its memory

// Whether every row of the stamp spans the same columns (the square brush).
bool StampIsRectangle() {
  for (size_t k = 1; k < stamp.left.size(); ++k)
    if (stamp.left[k] != stamp.left[0] || stamp.right[k] != stamp.right[0]) return false;
  return true;
}
bool stamp_is_rectangle = false;

// Two plain loops over contiguous rows, so that the compiler can do several
// rows at once.
void AddRun(LineRows& rows, int32_t y, int32_t x_first, int32_t x_last) {
  int32_t count = static_cast<int32_t>(stamp.left.size());
  int32_t k_first = std::max(0, rows.first - y - stamp.first_row);
  int32_t k_last = std::min(count - 1, rows.last - y - stamp.first_row);
  if (k_first > k_last) return;
  size_t n = static_cast<size_t>(k_last - k_first + 1);
  size_t r = static_cast<size_t>(y + stamp.first_row + k_first - rows.first);
  int32_t* left = rows.left.data() + r;
  int32_t* right = rows.right.data() + r;
  const int32_t* stamp_left = stamp.left.data() + k_first;
  const int32_t* stamp_right = stamp.right.data() + k_first;
  for (size_t k = 0; k < n; ++k) left[k] = std::min(left[k], x_first + stamp_left[k]);
  for (size_t k = 0; k < n; ++k) right[k] = std::max(right[k], x_last + stamp_right[k]);
}

// to[i] = from[i + shift] + add for i = 0 .. count - 1, the index held to
// 0 .. n - 1; the middle part is a plain loop the compiler can widen.
void ClampedCopy(int32_t* to, int32_t count, const int32_t* from, int32_t n, int32_t shift, int32_t add) {
  int32_t i = 0;
  for (; i < count && i + shift <= 0; ++i) to[i] = from[0] + add;
  for (; i < count && i + shift < n - 1; ++i) to[i] = from[i + shift] + add;
  for (; i < count; ++i) to[i] = from[n - 1] + add;
}

// A rectangular stamp widens row r by the runs of the line's rows r - stamp's
// last row .. r - stamp's first row. Along a line x only grows or only
// shrinks, so of those runs the outermost are the window's first or last:
// the leftmost start and the rightmost end are each one end of the window.
void AddRectangleRuns(LineRows& rows, const RowRuns& runs) {
  int32_t stamp_last = stamp.first_row + static_cast<int32_t>(stamp.left.size()) - 1;
  int32_t n = static_cast<int32_t>(runs.first.size());
  int32_t count = rows.last - rows.first + 1;
  // Row rows.first + i: its window's first run is i + to_first, its last i + to_last.
  int32_t to_first = rows.first - stamp_last - runs.top, to_last = rows.first - stamp.first_row - runs.top;
  bool rightwards = runs.first[static_cast<size_t>(n - 1)] >= runs.first[0];
  ClampedCopy(rows.left.data(), count, runs.first.data(), n, rightwards ? to_first : to_last, stamp.left[0]);
  ClampedCopy(rows.right.data(), count, runs.last.data(), n, rightwards ? to_last : to_first, stamp.right[0]);
}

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
  stamp = StampRows{};
  if (square) {
    RectStampRows();
  } else {
    EllipseStampRows();
  }
  stamp_is_rectangle = StampIsRectangle();
}

// The stamps of one colour overlap, so the line is painted as their union:
// the Bresenham points gathered into runs of one row, each run widening the
// spans of the rows its stamps reach, and then every span filled once.
void ThickLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  if (stamp.left.empty()) return;
  LineRows& rows = line_rows;
  int32_t stamp_last = stamp.first_row + static_cast<int32_t>(stamp.left.size()) - 1;
  rows.first = std::max<int32_t>(std::min(y1, y2) + stamp.first_row, 0);
  rows.last = std::min<int32_t>(std::max(y1, y2) + stamp_last, screen_lines - 1);
  if (rows.first > rows.last) return;
  // A rectangle's rows are all written; a round stamp's rows are widened from empty.
  const size_t count = static_cast<size_t>(rows.last - rows.first + 1);
  if (stamp_is_rectangle) {
    rows.left.resize(count);
    rows.right.resize(count);
  } else {
    rows.left.assign(count, INT32_MAX);
    rows.right.assign(count, INT32_MIN);
  }

  if (stamp_is_rectangle) {
    row_runs.top = std::min(y1, y2);
    row_runs.first.resize(static_cast<size_t>(std::max(y1, y2) - row_runs.top + 1));
    row_runs.last.resize(row_runs.first.size());
  }

  int32_t sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  int32_t dx = x2 < x1 ? x1 - x2 : x2 - x1, dy = y2 < y1 ? y1 - y2 : y2 - y1;
  bool steep = dy > dx;
  int32_t major = steep ? dy : dx, minor = steep ? dx : dy;
  int32_t x = x1, y = y1, e = -major;
  int32_t run_first = x, run_last = x;
  for (int32_t n = 0; n <= major; ++n) {
    run_first = std::min(run_first, x);
    run_last = std::max(run_last, x);
    e += 2 * minor;
    bool next_row = steep || e >= 0;
    if (e >= 0) {
      if (steep) x += sx; else y += sy;
      e -= 2 * major;
    }
    if (steep) y += sy; else x += sx;
    if (next_row || n == major) {
      int32_t run_row = next_row ? y - sy : y;
      if (stamp_is_rectangle) {
        size_t i = static_cast<size_t>(run_row - row_runs.top);
        row_runs.first[i] = run_first;
        row_runs.last[i] = run_last;
      } else {
        AddRun(rows, run_row, run_first, run_last);
      }
      run_first = run_last = x;
    }
  }
  if (stamp_is_rectangle) AddRectangleRuns(rows, row_runs);

  VideoDriver.FillSpans(static_cast<int16_t>(rows.first), static_cast<int16_t>(rows.left.size()), rows.left.data(),
                        rows.right.data(), colour);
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
