// The send's loop: the plot command by command through the writer to the
// plotter's driver, the progress shown, the journal kept as the plotter
// confirms; Space pauses after the stroke, a pen change by hand stops or
// waits as the policy says, Ctrl+C stops with the pen raised.
#pragma once

#include <functional>
#include <string>

#include "vdplot/model/settings.h"
#include "vdplot/model/plotfile.h"
#include "vdplot/plotter/console.h"
#include "vdplot/plotter/plan.h"
#include "vdplot/plotter/serial.h"
#include "vdplot/plotter/time.h"

namespace vdplot {

// What the send was given: what was settled before the plotter was opened.
struct SendJob {
  const PlotSettings* settings = nullptr;
  PenPlan pens;
  SendStart start;
  uint64_t identity = 0;
  std::string file;    // the plot file, as it was named
  std::string device;  // as the closing line names it
  bool progress = false;
  // Opens the plot at its start (again); false with *error.
  std::function<bool(PlotReader* reader, std::string* error)> open_plot;
};

// How a send ended.
enum class SendEnd {
  kDone,           // sent to its end
  kStoppedForPen,  // stopped with the pen up for a change by hand
  kBadInput,       // the plot changed since it was first read
  kStopped,        // by a stop signal or a key
  kFailed,         // the plotter refused a line, went away or stopped answering
};

// Sends the plot (job.open_plot) on the open `port`, timed once the
// controller has told its axes; every end is said on the standard error.
SendEnd SendPlot(const SendJob& job, const Keys& keys, SerialPort* port);

// Everything but the device: the instructions the plotter would be sent on
// the standard output, each pen change by hand and the time on the
// standard error.
SendEnd DryRun(PlotReader* reader, const SendJob& job);

}  // namespace vdplot
