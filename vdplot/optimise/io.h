// Plot files in and out of the optimiser.
#pragma once

#include "vdplot/operate/inputs.h"

#include <functional>
#include <string>

#include "vdplot/model/figures.h"
#include "vdplot/optimise/optimise.h"

namespace vdplot {

// Reads a plot file's pen-down runs and measures the file as it stands;
// `each`, where given, sees every command as it is read. False with *error
// "FILE:LINE: what is wrong" (or why it cannot be read).
bool LoadPlotStrokes(const std::string& path, StrokeSet* set, Figures* figures, std::string* error,
                     const InputOptions& input = InputOptions(),
                     const std::function<void(const PlotCommand&)>& each = nullptr);

// The commands that WritePlotFile writes for the order, one call each: SC
// first, SP at each change of pen, MA where the pen must travel, PA; then
// what the plot does after its last stroke.
template <typename F>
void ForEachPlotCommand(const StrokeSet& set, const PlotOrder& order, F&& command);

// The figures of the plot file WritePlotFile writes for the order.
Figures OrderFigures(const StrokeSet& set, const PlotOrder& order);

// Writes the order as a plot file in vdpen's form (SC, SP, MA, PA, CR LF)
// through a temporary file renamed over `path` only when all is written.
bool WritePlotFile(const std::string& path, const StrokeSet& set, const PlotOrder& order,
                   std::string* error);

template <typename F>
void ForEachPlotCommand(const StrokeSet& set, const PlotOrder& order, F&& command) {
  command(PlotCommand{PlotOp::kScale, 0, 0, 0});
  int pen = -1;
  OptPoint at{};
  ForEachPlotPoint(set, order, [&](int path_pen, OptPoint p, bool down) {
    if (!down) {
      if (path_pen != pen && path_pen >= 0) command(PlotCommand{PlotOp::kPen, path_pen, 0, 0});
      pen = path_pen;
      if (p != at) command(PlotCommand{PlotOp::kMove, 0, p.x, p.y});
    } else {
      command(PlotCommand{PlotOp::kDraw, 0, p.x, p.y});
    }
    at = p;
  });
  const PlotEnd& end = set.end;
  if (end.pen >= 0 && !end.pen_last) command(PlotCommand{PlotOp::kPen, end.pen, 0, 0});
  if (end.moves && end.at != at) command(PlotCommand{PlotOp::kMove, 0, end.at.x, end.at.y});
  if (end.pen >= 0 && end.pen_last) command(PlotCommand{PlotOp::kPen, end.pen, 0, 0});
}

}  // namespace vdplot
