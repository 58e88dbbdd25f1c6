// The commands of a checked drawing as plot coordinates: what both the plot
// file writer and other readers of a drawing take from it.
#pragma once
#include <cstdint>

#include "drawing/source.h"
#include "plot/plotfile.h"

// Where the walk puts what it reads; each returns false to stop it.
struct PlotSink {
  virtual ~PlotSink() = default;
  // Before each command, with the bytes consumed so far.
  virtual void progress(int32_t consumed) {}
  virtual bool pen(int16_t colour) = 0;
  virtual bool point(bool pen_down, int32_t x, int32_t y) = 0;
};

// Reads the commands after the header up to `file_size` bytes, characters as
// the strokes of their glyphs. Results: 0 done, 1 the sink stopped, or the
// failure of plot_read_command (-1, -2).
int16_t plot_walk(VdSource* source, int32_t file_size, const PlotScale& scale, PlotSink* sink);
