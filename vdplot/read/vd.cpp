#include "vdplot/read/vd.h"

#include <cmath>

#include "drawing/check.h"
#include "drawing/progress.h"
#include "drawing/records.h"
#include "drawing/source.h"
#include "pc/base/codepage.h"
#include "plot/screen.h"
#include "plot/walk.h"

namespace vdplot {

namespace {

// Stops the walk once the drawing holds all the points it may.
struct DrawingSink : PlotSink {
  Drawing* drawing;
  bool full = false;
  explicit DrawingSink(Drawing* d) : drawing(d) {}
  PlotFailure pen(int16_t colour) override { return Stop(!AddPen(drawing, colour)); }
  PlotFailure point(bool pen_down, int32_t x, int32_t y) override {
    return Stop(!AddPoint(drawing, pen_down, x, y));
  }
  PlotFailure Stop(bool over) {
    full = full || over;
    return full ? kPlotNoMemory : kPlotOk;
  }
};

std::string CheckFailure(DrawingFailure failure) {
  switch (failure) {
    case kDrawingIoError: return "cannot be read";
    case kDrawingBadFormat: return "is not a valid VD drawing (the check refuses it)";
    case kDrawingCannotOpen: return "cannot open";
    default: return "no memory for the disk buffer";
  }
}

}  // namespace

bool ReadVd(const std::string& path, double width_mm, Drawing* drawing, std::string* error) {
  double tenths = std::round(width_mm * 10);
  if (!(tenths >= 2 && tenths <= 32767)) {
    *error = path + ": --width takes millimetres from 0.2 to 3276.7";
    return false;
  }
  const auto width = static_cast<int16_t>(tenths);
  const std::string name = pc::HostNameToCp866(path);
  DrawingInfoRecord info;
  ProgressLineReport line("checking", name);  // on a terminal's standard error
  const DrawingFailure checked = check_drawing(name, &info, line);
  if (checked != kDrawingOk) {
    *error = path + ": " + CheckFailure(checked);
    return false;
  }
  VdSource source;
  if (vd_open(&source, name) < 0) {
    *error = path + ": cannot open";
    return false;
  }
  PlotScale scale;
  plot_scale(width, ScreenHeightFor(width), info.f_ymax, &scale);
  DrawingSink sink(drawing);
  const PlotFailure r =
      vd_skip_header(&source) == kDrawingOk ? plot_walk(&source, info.FileSize, scale, &sink) : kPlotReadError;
  vd_close(&source);
  if (sink.full) {
    *error = path + ": " + OverBudget(*drawing);
    return false;
  }
  if (r != kPlotOk) {
    *error = path + (r == kPlotChanged ? ": changed while it was read" : ": cannot be read");
    return false;
  }
  return true;
}

}  // namespace vdplot
