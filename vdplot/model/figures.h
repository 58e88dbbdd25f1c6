// The figures of a plot: counts, lengths and extent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vdplot/model/plotfile.h"

namespace vdplot {

struct Figures {
  uint64_t lines = 0;        // commands read
  uint64_t points = 0;       // MA and PA
  uint64_t strokes = 0;      // pen-down runs
  uint64_t pen_changes = 0;  // SP selecting another pen than the one held
  std::vector<int32_t> pens;  // pens that draw, in the order of first use
  double down_mm = 0;        // pen-down length
  double up_mm = 0;          // pen-up travel, from the origin
  bool any_drawn = false;    // the box holds only drawn points
  int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // micrometres
};

// Follows the plot command by command: where the pen is, whether it draws.
struct PenState {
  int32_t x = 0, y = 0;  // the plotter's pen starts at the origin
  int32_t pen = -1;      // none held yet
  bool drawing = false;  // the last command drew
};
// The pen that draws: lines before any SP take pen 1.
inline int32_t DrawingPen(const PenState& s) { return s.pen < 0 ? 1 : s.pen; }

// Adds one command to the figures.
void Measure(const PlotCommand& c, PenState* state, Figures* f);
// The same without the lengths (down_mm, up_mm stay as they are).
void Track(const PlotCommand& c, PenState* state, Figures* f);
// Reads the whole plot. False with the reader's error.
bool MeasurePlot(PlotReader* reader, Figures* f);

// The sheet: width and height in micrometres. Given (--sheet), or the
// smallest 4:3 sheet from the origin holding the drawing, at least vdpen's
// default of 160 by 120 mm.
struct Sheet {
  int32_t width = 160000, height = 120000;
};
Sheet SheetFor(const Figures& f);
// "297x210" or "297.5x210" in millimetres.
bool ParseSheet(const std::string& text, Sheet* sheet);

// "1 h 02 min", "3 min 05 s", "12 s".
std::string FormatDuration(double seconds);

}  // namespace vdplot
