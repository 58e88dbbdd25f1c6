// One interface for every plotter send talks to: HP-GL (hpgl.h), GRBL
// (grbl.h) and EBB (ebb.h) behind it. A driver keeps the link's own
// handshake (HP-GL's free buffer, the answered lines of GRBL and EBB) and
// account of what the plotter took and confirmed; the send's loop
// (stream.h) asks it at the moments where plotters differ: the start, each
// instruction, a hold (the finish: every answer in and the plotter still)
// and a stop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vdplot/plotter/motion.h"
#include "vdplot/plotter/serial.h"
#include "vdplot/write/exports.h"

namespace vdplot {

// The longest the last words of a stop wait for the plotter: long enough for
// one that works, short for one that is stuck.
constexpr double kStopGrace = 1.0;

class PlotterDriver {
 public:
  using Result = SerialPort::Result;
  explicit PlotterDriver(SerialPort* port) : port_(port) {}
  virtual ~PlotterDriver() = default;
  PlotterDriver(const PlotterDriver&) = delete;
  PlotterDriver& operator=(const PlotterDriver&) = delete;

  // The start: that the plotter listens, and how it takes what comes.
  virtual Result Wake() = 0;
  // One whole instruction with its line end.
  virtual Result Send(std::string_view instruction) = 0;
  // Every answer due, and the line carried all: the plotter has everything.
  virtual Result Finish(double timeout_s) = 0;
  // The one way a send ends early: the instruction cut off finished, the
  // stroke ended and the pen raised (and put away), within a short grace
  // whatever the signals. What the pen did, in words.
  virtual std::string Stop(const PlotterWriter& writer);
  // Where the plotter reported it stood after a stop (in the plot's
  // millimetres), where it tells it: the motion done ends there.
  virtual bool StoppedAt(double* x_mm, double* y_mm) const;
  // The confirmed lines still in the plotter's planner after a stop, where
  // it tells them: those before were drawn whole.
  virtual bool PlannedAtStop(uint64_t*) const { return false; }

  // What the controller told of its axes, where it did.
  virtual MachineLimits ControllerLimits() const { return {}; }

  // Whether the plotter tells how far it has got (answers, its free room, or
  // a handshake on the line); one that does not is paced by the time model.
  virtual bool Confirms() const { return true; }

  const std::string& Refusal() const { return refusal_; }
  uint64_t RefusedLine() const { return refused_line_; }
  uint64_t Lines() const { return lines_; }
  // Lines the plotter has confirmed: answered, or (HP-GL) taken.
  uint64_t DoneLines() const { return done_lines_; }

 protected:
  // The stop's parts where plotters differ: before the stop's own lines (the
  // answers still due), and after them (their answers, or the line drained).
  virtual Result BeforeStop(Deadline* deadline);
  virtual Result AfterStop(const std::string& stop, Deadline deadline) = 0;
  // A plotter that took nothing when the stop came cannot be told to raise
  // the pen where its language holds what follows.
  virtual bool StuckHoldsTheStop() const { return false; }

  // Writes of the plot's bytes, keeping account of what the plotter took.
  Result Write(std::string_view text);
  Result WriteRest(std::string text, Deadline deadline);
  // Writes of the link's own questions, not part of the plot.
  Result WriteAll(const char* text);
  void Refused(const std::string& answer, uint64_t line);

  SerialPort* port_;
  std::string unsent_;  // the rest of an instruction the plotter did not take
  char last_ = '\n';    // the last byte it took
  uint64_t lines_ = 0, done_lines_ = 0;

 private:
  // A piece it took none of is left out, one it took part of must be finished.
  void Took(std::string_view text, std::size_t written);
  std::string refusal_;
  uint64_t refused_line_ = 0;
};

bool StartsWith(const std::string& s, const char* prefix);

}  // namespace vdplot
