// The pen-travel optimiser over strokes in memory: joins strokes whose ends meet,
// orders each pen's paths nearest first through a k-d tree of path ends (a big pen
// part by part, order.h), then improves the order by 2-opt and Or-opt moves, the
// closed paths' own move and kicks, for a fixed amount of work or a time budget;
// each pen's order ends near where the next pen's may begin. The drawn segments
// stay the same; only order, direction, joins and the start of closed paths change.
#pragma once

#include <cstdint>
#include <vector>

#include "vdplot/optimise/strokes.h"

namespace vdplot {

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
