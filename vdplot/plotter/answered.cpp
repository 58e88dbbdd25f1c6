#include "vdplot/plotter/answered.h"

#include <algorithm>

namespace vdplot {

namespace {

// The answers still due at a stop get this much of its grace first.
constexpr double kDueAnswersGrace = 0.4;

}  // namespace

PlotterDriver::Result AnsweredLines::Send(std::string_view text) {
  ++lines_;
  while (!due_.empty() && in_flight_ + text.size() > room_) {
    Result r = AwaitOne(Deadline::In(port_->Timeout()), SerialPort::kStoppable);
    if (r != SerialPort::kOk) return r;
  }
  Result r = Write(text);
  if (unsent_.empty()) {
    due_.push_back(text.size());
    in_flight_ += text.size();
  }
  return r;
}

PlotterDriver::Result AnsweredLines::Finish(double timeout_s) {
  while (!due_.empty()) {
    Result r = AwaitOne(Deadline::In(port_->Timeout()), SerialPort::kStoppable);
    if (r != SerialPort::kOk) return r;
  }
  return port_->Drain(Deadline::In(timeout_s), SerialPort::kStoppable);
}

bool AnsweredLines::IsAlarm(const std::string&) const { return false; }

PlotterDriver::Result AnsweredLines::Unlock(Deadline) { return SerialPort::kOk; }

PlotterDriver::Result AnsweredLines::AwaitOne(Deadline deadline, SerialPort::Stop stop) {
  std::string answer;
  Result r = port_->Await([this](const std::string& l) { return IsAnswer(l); }, deadline, stop, &answer);
  if (r != SerialPort::kOk) return r;
  uint64_t line = done_lines_ + 1;
  if (IsAlarm(answer)) {
    alarm_ = true;
  } else {
    in_flight_ -= due_.front();
    due_.pop_front();
    ++done_lines_;
    if (answer == "ok" || answer == "OK") return SerialPort::kOk;
  }
  Refused(answer, line);
  return SerialPort::kGone;
}

PlotterDriver::Result AnsweredLines::BeforeStop(Deadline* deadline) {
  Result r = SerialPort::kOk;
  if (!due_.empty() && !alarm_) {
    // The answers still due first, if they come.
    Deadline due = Deadline::In(std::min(kDueAnswersGrace, port_->Timeout()));
    while (!due_.empty() && AwaitOne(due, SerialPort::kUnstoppable) == SerialPort::kOk) {
    }
    *deadline = Deadline::In(std::min(kStopGrace, port_->Timeout()));
  }
  if (alarm_) r = Unlock(*deadline);
  due_.clear();
  return r;
}

PlotterDriver::Result AnsweredLines::AfterStop(const std::string& stop, Deadline deadline) {
  for (char c : stop)
    if (c == '\n' || c == '\r') due_.push_back(0);
  Result r = SerialPort::kOk;
  while (!due_.empty() && r == SerialPort::kOk) r = AwaitOne(deadline, SerialPort::kUnstoppable);
  return r;
}

}  // namespace vdplot
