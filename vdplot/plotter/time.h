// How long a plot takes on the configured plotter: each command as its
// writer makes it for the settings' language, timed as the plotter makes it
// (PlotTimer: its motion, pen lifts and changes, and the link's bytes).
// stats, view, optimise --report and send all ask this one clock.
#pragma once

#include <cstddef>
#include <memory>

#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/model/plotfile.h"
#include "vdplot/model/settings.h"
#include "vdplot/plotter/motion.h"
#include "vdplot/write/exports.h"

namespace vdplot {

class PlotClock {
 public:
  // `settings` must outlive the clock.
  PlotClock(const PlotSettings& settings, const PenTable& pens);
  // The writer's start appended to *out; its bytes count with the first command.
  void Begin(TextOut* out);
  void Begin();  // the same, only timed
  // The command's instructions appended to *out, and their time counted.
  void Add(const PlotCommand& c, TextOut* out);
  // The same, only timed.
  void Add(const PlotCommand& c);
  // The writer's end appended to *out, timed: the pen raised and, where the
  // writer goes there, the way back to the origin.
  void End(TextOut* out);
  void End();  // the same, only timed
  // The time of what was added, in seconds.
  double Seconds() const { return timer_.Seconds(); }
  // The writer, for what is sent untimed (a pause's lift, a stop).
  PlotterWriter& Writer() { return *writer_; }
  void UseLimits(MachineLimits m) { timer_.UseLimits(m); }
  uint64_t Ups() const { return timer_.Ups(); }
  uint64_t Downs() const { return timer_.Downs(); }

 private:
  std::unique_ptr<PlotterWriter> writer_;
  PlotTimer timer_;
  TextOut scratch_;
  std::size_t begin_bytes_ = 0;
};

// A plot's figures (into *f) and its time, fed command by command.
class MeasureClock {
 public:
  MeasureClock(const PlotSettings& settings, const PenTable& pens, Figures* f);
  void Add(const PlotCommand& c) {
    Measure(c, &state_, f_);
    clock_.Add(c);
  }
  // The plot's end timed; Seconds() is the whole plot's after it.
  void End() { clock_.End(); }
  double Seconds() const { return clock_.Seconds(); }

 private:
  PlotClock clock_;
  PenState state_;
  Figures* f_;
};

// The whole plot's time, on a controller that told `limits` where it did.
// False with the reader's error.
bool EstimatePlot(PlotReader* reader, const PlotSettings& settings, const PenTable& pens,
                  double* seconds, MachineLimits limits = {});
// Its figures and its time in one reading. False with the reader's error.
bool MeasureAndEstimate(PlotReader* reader, const PlotSettings& settings, const PenTable& pens,
                        Figures* f, double* seconds);

}  // namespace vdplot
