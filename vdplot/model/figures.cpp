/*
 * Follows a plot one command at a time and keeps its totals, its extent and the pens that draw,
 * then derives a sheet and a readable duration from them. The caller's PenState links one command
 * to the next, so a plot needs one state from start to end. Track can be used alone where lengths
 * are not wanted.
 */
#include "vdplot/model/figures.h"

#include <algorithm>
#include <cmath>

#include "vdplot/model/output.h"

namespace vdplot {

namespace {

double Distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
  return std::sqrt(dx * dx + dy * dy) / 1000.0;
}

void Include(Figures* f, int32_t x, int32_t y) {
  if (!f->any_drawn) {
    f->any_drawn = true;
    f->x_min = f->x_max = x;
    f->y_min = f->y_max = y;
    return;
  }
  f->x_min = std::min(f->x_min, x);
  f->x_max = std::max(f->x_max, x);
  f->y_min = std::min(f->y_min, y);
  f->y_max = std::max(f->y_max, y);
}

}  // namespace

void Track(const PlotCommand& c, PenState* st, Figures* f) {
  ++f->lines;
  switch (c.op) {
    case PlotOp::kScale:
      // A scale command counts as a line only; position and stroke go on as before.
      return;
    case PlotOp::kPen:
      // The state starts with pen -1, so a plot's first SP normally counts as a change.
      if (c.pen != st->pen) ++f->pen_changes;
      st->pen = c.pen;
      st->drawing = false;
      return;
    case PlotOp::kMove:
      ++f->points;
      st->drawing = false;
      break;
    case PlotOp::kDraw:
      ++f->points;
      if (!st->drawing) {
        ++f->strokes;
        Include(f, st->x, st->y);
        int32_t pen = DrawingPen(*st);
        // Looked up only as a stroke starts: a change of pen ends the stroke, so the pen cannot
        // differ within one.
        if (std::find(f->pens.begin(), f->pens.end(), pen) == f->pens.end())
          f->pens.push_back(pen);
      }
      Include(f, c.x, c.y);
      st->drawing = true;
      break;
  }
  st->x = c.x;
  st->y = c.y;
}

void Measure(const PlotCommand& c, PenState* st, Figures* f) {
  // Both lengths start from the position that Track, called last, replaces.
  if (c.op == PlotOp::kMove) f->up_mm += Distance(st->x, st->y, c.x, c.y);
  if (c.op == PlotOp::kDraw) f->down_mm += Distance(st->x, st->y, c.x, c.y);
  Track(c, st, f);
}

bool MeasurePlot(PlotReader* reader, Figures* f) {
  PenState state;
  PlotCommand c;
  int r;
  while ((r = reader->Next(&c)) == 1) Measure(c, &state, f);
  return r == 0;
}

Sheet SheetFor(const Figures& f) {
  Sheet sheet;
  if (!f.any_drawn) return sheet;
  // Whole millimetres, 4:3 as vdpen's screens are.
  int64_t need = std::max<int64_t>(f.x_max, (int64_t{f.y_max} * 4 + 2) / 3);
  int64_t width = std::max<int64_t>(160000, (need + 999) / 1000 * 1000);
  // Keeps the width within 32 bits; the height, three quarters of it, then fits too.
  width = std::min<int64_t>(width, 2000000000);
  sheet.width = static_cast<int32_t>(width);
  sheet.height = static_cast<int32_t>(width * 3 / 4);
  return sheet;
}

bool ParseSheet(const std::string& text, Sheet* sheet) {
  std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int32_t w, h;
  if (!ParsePlotNumber(text.data(), text.data() + x, &w) ||
      !ParsePlotNumber(text.data() + x + 1, text.data() + text.size(), &h))
    return false;
  // Checked before the sheet is touched, so a refused text leaves the caller's values.
  if (w <= 0 || h <= 0 || w > 100000000 || h > 100000000) return false;
  sheet->width = w;
  sheet->height = h;
  return true;
}

std::string FormatDuration(double seconds) {
  if (!(seconds >= 0)) seconds = 0;
  char text[64];
  if (seconds >= 1e15) {
    // Beyond whole seconds in 64 bits' exactness: hours, to three digits.
    std::snprintf(text, sizeof text, "%.3g h", seconds / 3600);
    return text;
  }
  // 3725 s gives "1 h 02 min": from an hour up the seconds are dropped, not rounded into the
  // minutes.
  int64_t s = std::llround(seconds);
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld h %02lld min", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60));
  else if (s >= 60)
    std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
  else
    std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(s));
  return text;
}

}  // namespace vdplot
