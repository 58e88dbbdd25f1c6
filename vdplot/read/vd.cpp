/*
 * Checks a VD drawing first, then opens it again and walks it, turning pen changes and points into
 * PlotCommands for a CommandSink. The check also supplies the file's size and f_ymax, which the
 * scale and the walk need. ReadVd is the same walk with a sink that stores the commands in a
 * Drawing. When a sink refuses a command, its reason stays in CommandWalk while a failure code
 * goes back through the walk.
 */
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

// The walk's pens and points as commands; stops once the sink refuses one.
struct CommandWalk : PlotSink {
  CommandSink* sink;
  std::string why;
  // Tells a refusal by the sink from a failure of the walk itself, as both come back as a
  // PlotFailure.
  bool stopped = false;
  explicit CommandWalk(CommandSink* s) : sink(s) {}
  PlotFailure pen(int16_t colour) override { return Pass({PlotOp::kPen, colour, 0, 0}); }
  PlotFailure point(bool pen_down, int32_t x, int32_t y) override {
    return Pass({pen_down ? PlotOp::kDraw : PlotOp::kMove, 0, x, y});
  }
  PlotFailure Pass(const PlotCommand& c) {
    // Once stopped is set, the || skips Take, so a sink that has refused is not called again and
    // its reason stays in why.
    stopped = stopped || !sink->Take(c, &why);
    return stopped ? kPlotNoMemory : kPlotOk;
  }
};

// Stops the walk once the drawing holds all the points it may.
struct DrawingSink : CommandSink {
  Drawing* drawing;
  explicit DrawingSink(Drawing* d) : drawing(d) {}
  bool Take(const PlotCommand& c, std::string* why) override {
    if (AddCommand(drawing, c)) return true;
    *why = OverBudget(*drawing);
    return false;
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

bool WalkVd(const std::string& path, double width_mm, CommandSink* sink, std::string* error) {
  double tenths = std::round(width_mm * 10);
  // Written so that NaN fails too. The upper bound is the largest int16_t, so the cast below fits:
  // 3276.7 mm gives 32767, and 0.16 mm rounds to 2 and passes.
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
  CommandWalk walk(sink);
  const PlotFailure r =
      vd_skip_header(&source) == kDrawingOk ? plot_walk(&source, info.FileSize, scale, &walk) : kPlotReadError;
  vd_close(&source);
  if (walk.stopped) {
    *error = path + ": " + walk.why;
    return false;
  }
  if (r != kPlotOk) {
    *error = path + (r == kPlotChanged ? ": changed while it was read" : ": cannot be read");
    return false;
  }
  return true;
}

bool ReadVd(const std::string& path, double width_mm, Drawing* drawing, std::string* error) {
  DrawingSink sink(drawing);
  return WalkVd(path, width_mm, &sink, error);
}

}  // namespace vdplot
