/*
 * Adds up a plot's commands into counts, lengths and a bounding box, then turns those figures into
 * a sheet size, a time estimate and a text or JSON report. MeasurePlot pulls commands from a
 * reader and hands each to Measure, which adds its length and lets Track do the counting and move
 * the pen. The PenState carries position, pen and stroke from one command to the next, so commands
 * must come in file order. The report writers only read the finished figures and append to the
 * caller's string.
 */
#include "vdplot/figures.h"

#include <algorithm>
#include <cmath>

#include "vdplot/output.h"

namespace vdplot {

// A plotter_seconds of zero or more is taken as the answer. Otherwise 600 mm drawn at 30 mm/s, 200
// mm travelled at 100 mm/s and 10 strokes at 0.2 s give 20 + 2 + 2 = 24 s. The speeds are
// divisors, so they must not be zero.
double EstimatedSeconds(const Figures& f, const PlotSettings& s) {
  if (f.plotter_seconds >= 0) return f.plotter_seconds;
  return f.down_mm / s.draw_speed + f.up_mm / s.travel_speed +
         static_cast<double>(f.strokes) * s.lift_time;
}

namespace {

double Distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Widened before subtracting, as the difference of two 32-bit coordinates may not fit 32 bits.
  double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
  return std::sqrt(dx * dx + dy * dy) / 1000.0;
}

// The first point sets all four edges; starting from the zeros instead would pull the origin into
// every box.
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

// MA 10,10 then PA 20,10 and PA 20,30 count three points and one stroke, and the box runs from
// 10,10 to 20,30.
void Track(const PlotCommand& c, PenState* st, Figures* f) {
  ++f->lines;
  switch (c.op) {
    case PlotOp::kScale:
      return;
    case PlotOp::kPen:
      if (c.pen != st->pen) ++f->pen_changes;
      st->pen = c.pen;
      // Selecting a pen ends the stroke, even the pen already held, but leaves the position alone.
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
        // A stroke's start was reached by a move, which does not touch the box, so it is added
        // once the stroke really draws.
        Include(f, st->x, st->y);
        int32_t pen = DrawingPen(*st);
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
  // The length needs the old position, so it is taken before Track overwrites it.
  if (c.op == PlotOp::kMove) f->up_mm += Distance(st->x, st->y, c.x, c.y);
  if (c.op == PlotOp::kDraw) f->down_mm += Distance(st->x, st->y, c.x, c.y);
  Track(c, st, f);
}

// Adds to whatever f already holds. After a reader's error f keeps the commands counted up to it.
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
  // The need is rounded up to whole millimetres: a y_max of 130000 needs a width of 173334, which
  // becomes 174000 with a height of 130500.
  int64_t width = std::max<int64_t>(160000, (need + 999) / 1000 * 1000);
  // Rounding up could pass the 32-bit limit, so the width stops here.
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
  // Each side must be above zero and at most 100 m. The sheet is written only once both numbers
  // have passed.
  if (w <= 0 || h <= 0 || w > 100000000 || h > 100000000) return false;
  sheet->width = w;
  sheet->height = h;
  return true;
}

std::string FormatDuration(double seconds) {
  // Written as a negation so that a NaN becomes 0 too.
  if (!(seconds >= 0)) seconds = 0;
  char text[64];
  if (seconds >= 1e15) {
    // Beyond whole seconds in 64 bits' exactness: hours, to three digits.
    std::snprintf(text, sizeof text, "%.3g h", seconds / 3600);
    return text;
  }
  // Rounded before the unit is chosen, so 59.6 s reads "1 min 00 s" and not "60 s".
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

namespace {

std::string Mm(double v) {
  TextOut t;
  t.PutFixed(v, 3);
  return std::string(t.View());
}

std::string Micro(int64_t v) {
  TextOut t;
  t.PutMm(v, true);
  return std::string(t.View());
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that the bytes of UTF-8 text are not taken for negative values and escaped as
  // controls.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      out += e;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

void WriteFiguresText(const std::string& name, const Figures& f, const PlotSettings& s,
                      std::string* out) {
  std::string pens;
  for (int32_t p : f.pens) pens += (pens.empty() ? "" : " ") + std::to_string(p);
  // Pads labels to 15 columns. A longer label would make the unsigned subtraction wrap round.
  auto row = [&](const char* label, const std::string& value) {
    *out += label;
    *out += std::string(15 - std::string(label).size(), ' ');
    *out += value + "\n";
  };
  row("file", Visible(name));
  row("lines", std::to_string(f.lines));
  row("points", std::to_string(f.points));
  row("strokes", std::to_string(f.strokes));
  row("pen changes", std::to_string(f.pen_changes));
  row("pens used", pens.empty() ? "none" : pens);
  row("pen down", Mm(f.down_mm) + " mm");
  row("pen up", Mm(f.up_mm) + " mm");
  if (f.any_drawn) {
    // The sides are subtracted in 64 bits, as a box may be wider than a 32-bit number holds.
    row("bounding box", Micro(f.x_min) + "," + Micro(f.y_min) + " to " + Micro(f.x_max) + "," +
                            Micro(f.y_max) + " mm (" + Micro(int64_t{f.x_max} - f.x_min) + " x " +
                            Micro(int64_t{f.y_max} - f.y_min) + " mm)");
  } else {
    row("bounding box", "none (nothing drawn)");
  }
  std::string plotter = std::string(LanguageName(s.language));
  if (s.language == Language::kHpgl) plotter += " at " + std::to_string(s.baud) + " baud";
  row("time", FormatDuration(EstimatedSeconds(f, s)) + " (" + plotter + ", drawing " + Mm(s.draw_speed) +
                  " mm/s, travel " + Mm(s.travel_speed) + " mm/s, " + Mm(s.lift_time) +
                  " s a pen lift)");
}

void WriteFiguresJson(const std::string& name, const Figures& f, const PlotSettings& s,
                      std::string* out) {
  std::string pens;
  for (int32_t p : f.pens) pens += (pens.empty() ? "" : ", ") + std::to_string(p);
  *out += "{\n";
  *out += "  \"file\": " + JsonString(name) + ",\n";
  *out += "  \"lines\": " + std::to_string(f.lines) + ",\n";
  *out += "  \"points\": " + std::to_string(f.points) + ",\n";
  *out += "  \"strokes\": " + std::to_string(f.strokes) + ",\n";
  *out += "  \"pen_changes\": " + std::to_string(f.pen_changes) + ",\n";
  *out += "  \"pens\": [" + pens + "],\n";
  *out += "  \"pen_down_mm\": " + Mm(f.down_mm) + ",\n";
  *out += "  \"pen_up_mm\": " + Mm(f.up_mm) + ",\n";
  // With nothing drawn the edges are still zeros, so null keeps them from passing for a box at the
  // origin.
  if (f.any_drawn) {
    *out += "  \"bounding_box_mm\": {\"x_min\": " + Micro(f.x_min) + ", \"y_min\": " +
            Micro(f.y_min) + ", \"x_max\": " + Micro(f.x_max) + ", \"y_max\": " +
            Micro(f.y_max) + "},\n";
  } else {
    *out += "  \"bounding_box_mm\": null,\n";
  }
  *out += "  \"time_s\": " + Mm(EstimatedSeconds(f, s)) + ",\n";
  *out += "  \"draw_speed_mm_s\": " + Mm(s.draw_speed) + ",\n";
  *out += "  \"travel_speed_mm_s\": " + Mm(s.travel_speed) + ",\n";
  *out += "  \"lift_time_s\": " + Mm(s.lift_time) + "\n";
  *out += "}\n";
}

}  // namespace vdplot
