#include "vdplot/read/vd.h"

#include <cmath>

#include "drawing/check.h"
#include "drawing/progress.h"
#include "drawing/records.h"
#include "drawing/source.h"
#include "kit/converter_settings.h"
#include "pc/base/codepage.h"
#include "plot/walk.h"

namespace vdplot {

namespace {

// Stops the walk once the drawing holds all the points it may.
struct DrawingSink : PlotSink {
  Drawing* drawing;
  bool full = false;
  explicit DrawingSink(Drawing* d) : drawing(d) {}
  int16_t pen(int16_t colour) override { return Stop(!AddPen(drawing, colour)); }
  int16_t point(bool pen_down, int32_t x, int32_t y) override {
    return Stop(!AddPoint(drawing, pen_down, x, y));
  }
  int16_t Stop(bool over) {
    full = full || over;
    return full ? 1 : 0;
  }
};

std::string CheckFailure(int16_t r) {
  switch (r) {
    case -1: return "cannot be read";
    case -2: return "is not a valid VD drawing (the check refuses it)";
    case -3: return "cannot open";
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
  ConverterSettingsRecord settings;
  settings.BatchMode = 1;  // no windows, progress on a terminal's standard error
  settings.ScreenWidth = static_cast<int16_t>(tenths);
  settings.ScreenHeight = static_cast<int16_t>(ScreenHeightFor(settings.ScreenWidth));
  std::string name = pc::HostNameToCp866(path);
  int16_t checked = check_drawing(name, settings);
  end_batch_progress();
  if (checked != 1) {
    *error = path + ": " + CheckFailure(checked);
    return false;
  }
  VdSource source;
  if (vd_open(&source, name) < 0) {
    *error = path + ": cannot open";
    return false;
  }
  PlotScale scale;
  plot_scale(settings, &scale);
  DrawingSink sink(drawing);
  int16_t r = vd_skip_header(&source) == 0 ? plot_walk(&source, DrawingInfo.FileSize, scale, &sink) : -1;
  vd_close(&source);
  if (sink.full) {
    *error = path + ": " + OverBudget(*drawing);
    return false;
  }
  if (r != 0) {
    *error = path + (r == -2 ? ": changed while it was read" : ": cannot be read");
    return false;
  }
  return true;
}

}  // namespace vdplot
