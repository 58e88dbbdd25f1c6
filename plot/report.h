// What the conversions and the walk of a drawing can fail on, and how they
// tell the program that runs them.
#pragma once
#include <cstdint>

#include "drawing/report.h"

// The failure codes of plot/; 0 is success.
enum PlotFailure : int16_t {
  kPlotOk = 0,
  kPlotReadError = -1,     // reading the drawing failed
  kPlotChanged = -2,       // the drawing is no longer the one checked
  kPlotCannotOpen = -3,    // the drawing cannot be opened
  kPlotNoBuffer = -4,      // no memory for a file's buffer
  kPlotCannotCreate = -5,  // the plot file cannot be created
  kPlotWriteError = -6,    // writing the plot file failed
  kPlotDiskError = -7,     // closing a file failed
  kPlotNoMemory = -8,      // no memory for the optimiser's tables
};

struct PlotReport : WorkReport {
  // The plot file is about to be created: an old one is lost from here on.
  virtual void creating() {}
  // Each failure as it happens; the work then closes what it has opened.
  virtual void failed(PlotFailure failure) {}
};
