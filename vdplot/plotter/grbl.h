// GRBL controllers: G-code lines streamed within the controller's 128-byte
// input buffer, each answered "ok" (or "error:N", or an "ALARM:N" that ends
// the send). The machine is still once a G4 P0 is answered; a stop holds
// the feed, flushes the planner by a soft reset and raises the pen, and
// tells where the machine stood.
#pragma once

#include "vdplot/plotter/answered.h"

namespace vdplot {

class GrblDriver : public AnsweredLines {
 public:
  explicit GrblDriver(SerialPort* port);
  // An empty line answered by "ok" shows it listens; a banner after a reset
  // on opening asks for another.
  Result Wake() override;
  // Every line answered and the motion done (G4 P0 answered).
  Result Finish(double timeout_s) override;
  // Feed hold, Hold:0, soft reset (the place kept), $X where the reset or
  // an alarm locked it, pen up.
  std::string Stop(const PlotterWriter& writer) override;
  bool StoppedAt(double* x_mm, double* y_mm) const override;
  // From the Bf: of its status after the hold ($10=3).
  bool PlannedAtStop(uint64_t* lines) const override;
  // Its axes as its $$ told them.
  MachineLimits ControllerLimits() const override { return limits_; }

 protected:
  bool IsAnswer(const std::string& line) const override;
  bool IsAlarm(const std::string& line) const override;
  // A status report "<Run|MPos:...>", kept; one of a machine at work
  // (Run, Hold, Jog, Home) puts off the timeout, an Idle one does not.
  bool SignOfLife(const std::string& line) override;
  void Poke() override;
  Result AfterStop(const std::string&, Deadline) override { return SerialPort::kOk; }

 private:
  // Holds the feed until the machine is still: true with where it stands.
  bool HoldStill(Deadline deadline);
  // Ctrl+X, and the banner that says it is back.
  Result Reset(Deadline deadline);
  // A line of the stop's own and its answer.
  enum Said { kNotSent, kUnanswered, kAnswered };
  Said Say(const std::string& text, Deadline deadline, std::string* answer);
  // Its settings ($$): the axes' rates and accelerations taken from them.
  Result AskSettings(Deadline deadline);
  MachineLimits limits_;
  bool statuses_ = false;  // the controller has reported its status
  std::string status_;  // the last status report
  double wco_x_ = 0, wco_y_ = 0;  // the work offset, where reported
  bool stopped_at_known_ = false;
  int planned_at_stop_ = -1;  // blocks; -1 not told
  double stopped_x_ = 0, stopped_y_ = 0;
};

}  // namespace vdplot
