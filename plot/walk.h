// The commands of a checked drawing as plot coordinates: what both the plot
// file writer and other readers of a drawing take from it.
#pragma once
#include <cstdint>

#include "drawing/source.h"
#include "plot/plotfile.h"
#include "plot/report.h"

// Where the walk puts what it reads; each returns kPlotOk, or a failure that
// stops the walk.
struct PlotSink {
  virtual ~PlotSink() = default;
  // Before each command, with the bytes consumed so far.
  virtual void progress(int32_t consumed) {}
  virtual PlotFailure pen(int16_t colour) = 0;
  virtual PlotFailure point(bool pen_down, int32_t x, int32_t y) = 0;
};

// Reads the commands after the header up to `file_size` bytes, characters as
// the strokes of their glyphs. Results: kPlotOk done, the failure of
// plot_read_command (kPlotReadError, kPlotChanged), or the sink's failure.
PlotFailure plot_walk(VdSource* source, int32_t file_size, const PlotScale& scale, PlotSink* sink);
