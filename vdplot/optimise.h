// The pen-travel optimiser over strokes in memory: joins strokes whose ends meet,
// orders each pen's paths nearest first through a k-d tree of path ends, then improves
// the order by 2-opt and Or-opt moves within a time budget. The drawn segments
// stay the same; only order, direction, joins and the start of closed paths change.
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

// The strokes as they came, one path each, each pen's together in the order
// of the pens' first strokes: the input itself when it changes pen only for
// a pen not used before.
PlotOrder InputOrder(const StrokeSet& set);

// The optimised order: pens in the order of their first stroke, each pen's
// paths together. Its pen-up travel is never above that of InputOrder.
PlotOrder OptimiseOrder(const StrokeSet& set, const OptimiseOptions& options);

// Calls point(pen, p, pen_down) for every point of the order as it is drawn:
// pen_down false for the first point of each path.
template <typename F>
void ForEachPlotPoint(const StrokeSet& set, const PlotOrder& order, F&& point);

// Pen-up travel in micrometres, from the origin where the plotter's pen starts.
double PenUpTravel(const StrokeSet& set, const PlotOrder& order);

// The points of one path in drawing order (gaps of joins within the tolerance
// drawn, repeated join points once).
void PathPoints(const StrokeSet& set, const PlotOrder& order, const PlotPath& path,
                std::vector<OptPoint>* out);

template <typename F>
void ForEachPlotPoint(const StrokeSet& set, const PlotOrder& order, F&& point) {
  std::vector<OptPoint> pts;
  for (const PlotPath& path : order.paths) {
    PathPoints(set, order, path, &pts);
    for (std::size_t i = 0; i < pts.size(); ++i) point(path.pen, pts[i], i != 0);
  }
}

}  // namespace vdplot
