// Plot files in and out of the optimiser.
#pragma once

#include <string>

#include "vdplot/optimise.h"

namespace vdplot {

// What a plot file does as it stands.
struct PlotFigures {
  uint64_t strokes = 0;      // pen-down runs
  uint64_t pen_changes = 0;  // SP lines
  double pen_up = 0;         // micrometres, from the origin
  double pen_down = 0;       // micrometres
};

// Reads a plot file's pen-down runs. On failure, *error is "FILE:LINE: what is
// wrong" (or "FILE: why it cannot be read") and the result is false.
bool LoadPlotStrokes(const std::string& path, StrokeSet* set, PlotFigures* figures, std::string* error);

// The figures of an order as WritePlotFile writes it.
PlotFigures OrderFigures(const StrokeSet& set, const PlotOrder& order);

// Writes the order as a plot file in vdpen's form (SC, SP, MA, PA, CR LF)
// through a temporary file renamed over `path` only when all is written.
bool WritePlotFile(const std::string& path, const StrokeSet& set, const PlotOrder& order,
                   std::string* error);

}  // namespace vdplot
