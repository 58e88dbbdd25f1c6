// Controllers that answer every line (GRBL "ok", EBB "OK"): lines stream
// while the controller's input buffer has room for them, counting the bytes
// of those not yet answered, so the loop never waits on one answer.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "vdplot/plotter/driver.h"

namespace vdplot {

class AnsweredLines : public PlotterDriver {
 public:
  // `room`: the bytes the controller's input buffer holds.
  AnsweredLines(SerialPort* port, std::size_t room) : PlotterDriver(port), room_(room) {}
  Result Send(std::string_view instruction) override;
  Result Finish(double timeout_s) override;

 protected:
  // Whether a line that came is an answer (or an alarm), not chatter.
  virtual bool IsAnswer(const std::string& line) const = 0;
  // An alarm answers no line: it ends the send.
  virtual bool IsAlarm(const std::string& line) const;
  // What the controller needs after an alarm before it takes the stop.
  virtual Result Unlock(Deadline deadline);
  // The next answer: one for the oldest line due; a refusal or an alarm
  // ends the send.
  Result AwaitOne(Deadline deadline, SerialPort::Stop stop);
  Result BeforeStop(Deadline* deadline) override;
  Result AfterStop(const std::string& stop, Deadline deadline) override;

 private:
  std::size_t room_;
  std::deque<std::size_t> due_;  // bytes of each line not yet answered
  std::size_t in_flight_ = 0;
  bool alarm_ = false;
};

}  // namespace vdplot
