// What the optimiser works on: strokes of points in micrometres, and the
// order in which paths of them are drawn, and what the optimiser may change.
#pragma once

#include <cstdint>
#include <vector>

namespace vdplot {

// Micrometres, x to the right and y upwards, as a plot file's millimetres.
struct OptPoint {
  int32_t x = 0, y = 0;
};
inline bool operator==(OptPoint a, OptPoint b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(OptPoint a, OptPoint b) { return !(a == b); }

// A pen-down run: points[first .. first + count) drawn with `pen` (count >= 2;
// two equal points are a dot). pen -1: drawn before any pen was selected.
struct Stroke {
  int pen = -1;
  uint32_t first = 0;
  uint32_t count = 0;
};

// What a plot does after its last stroke (put the pen away, park the pen
// somewhere), kept at the end of the optimised plot.
struct PlotEnd {
  int pen = -1;            // the last pen selected, or -1 for none
  bool moves = false;      // whether it moves, last to `at`
  OptPoint at{};
  bool pen_last = false;   // the pen selected after the move
};

struct StrokeSet {
  std::vector<OptPoint> points;
  std::vector<Stroke> strokes;
  PlotEnd end;
};

// One piece of an output path: an input stroke, forwards or backwards.
struct PathPiece {
  uint32_t stroke = 0;
  bool reversed = false;
};

// An output path: pieces[first_piece .. first_piece + piece_count), drawn as
// one pen-down run. A closed path (its first point is its last) starts at its
// point number `start` (0: the first piece's first point).
struct PlotPath {
  int pen = -1;
  uint32_t first_piece = 0;
  uint32_t piece_count = 0;
  uint32_t start = 0;
};

struct PlotOrder {
  std::vector<PathPiece> pieces;
  std::vector<PlotPath> paths;
};

struct OptimiseOptions {
  bool reverse = true;     // strokes may be drawn backwards
  bool join = true;        // strokes whose ends meet become one path
  int32_t tolerance = 0;   // ends this close (micrometres) meet; the gap is drawn
  // Seconds for the improving moves when given; 0: none; below 0 (the
  // default): a fixed amount of work, the same order on every machine.
  double time_limit = -1;
};

}  // namespace vdplot
