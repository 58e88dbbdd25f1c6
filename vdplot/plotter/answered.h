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
  // A line that shows the controller is there while an answer is long in
  // coming (GRBL's status report); kept by the driver as it likes.
  virtual bool SignOfLife(const std::string& line);
  // Asks for a sign of life (GRBL: "?"); nothing by default.
  virtual void Poke() {}
  // What the controller needs after an alarm before it takes the stop.
  virtual Result Unlock(Deadline deadline);
  // A line of the link's own, not of the plot: sent within the room, its
  // answer awaited like the others but confirming nothing of the plot.
  Result SendOwn(std::string_view line);
  // Every answer due: the controller is given as long as it shows signs of
  // life, the timeout from the last of them.
  Result AwaitAll();
  // The next answer: one for the oldest line due; a refusal or an alarm
  // ends the send.
  Result AwaitOne(Deadline deadline, SerialPort::Stop stop);
  // The same while the controller shows signs of life.
  Result AwaitOneAlive();
  Result BeforeStop(Deadline* deadline) override;
  Result AfterStop(const std::string& stop, Deadline deadline) override;
  // The answers still due are given up (after a reset, none come).
  void ForgetDue();
  bool AnswersDue() const { return !due_.empty(); }
  // One answer taken: the oldest line due answered, or an alarm.
  Result Answered(const std::string& answer);
  bool Alarmed() const { return alarm_; }
  const std::string& AlarmText() const { return alarm_text_; }

 private:
  struct Due {
    std::size_t bytes;
    bool own;  // a line of the link's, not the plot's
  };
  Result MakeRoom(std::size_t bytes);
  std::size_t room_;
  std::deque<Due> due_;  // lines not yet answered, in order
  std::size_t in_flight_ = 0;
  bool alarm_ = false;
  std::string alarm_text_;
};

}  // namespace vdplot
