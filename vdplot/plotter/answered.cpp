/*
 * Keeps a queue of the lines written and not yet answered, and lets a new line out while their
 * bytes fit the controller's buffer. Sending adds to the back of the queue, and an answer that is
 * no alarm takes the oldest line off the front, so answers must come in the order the lines went.
 * At a stop the queue is settled or dropped first, then filled afresh from the stop's own line
 * ends.
 */
#include "vdplot/plotter/answered.h"

#include <algorithm>

namespace vdplot {

namespace {

// The answers still due at a stop get this much of its grace first.
constexpr double kDueAnswersGrace = 0.4;
// A long answer is waited for in slices this long, the controller asked
// for a sign of life after each.
constexpr double kPokeSeconds = 0.25;

}  // namespace

PlotterDriver::Result AnsweredLines::MakeRoom(std::size_t bytes) {
  // With a room of 64, 50 bytes in flight and a line of 20, 70 is too many and one answer is
  // awaited. A line longer than the room still goes once nothing is due, instead of waiting for
  // ever.
  while (!due_.empty() && in_flight_ + bytes > room_) {
    Result r = AwaitOneAlive();
    if (r != SerialPort::kOk) return r;
  }
  return SerialPort::kOk;
}

PlotterDriver::Result AnsweredLines::Send(std::string_view text) {
  ++lines_;
  Result r = MakeRoom(text.size());
  if (r != SerialPort::kOk) return r;
  r = Write(text);
  // A line taken in part has no line end yet, so no answer to it can be due; its rest stays in
  // unsent_ for the stop to finish.
  if (unsent_.empty()) {
    due_.push_back(Due{text.size(), false});
    in_flight_ += text.size();
  }
  return r;
}

PlotterDriver::Result AnsweredLines::SendOwn(std::string_view line) {
  Result r = MakeRoom(line.size());
  if (r != SerialPort::kOk) return r;
  std::size_t written = 0;
  // Goes past Write, so last_ and unsent_ go on describing the plot's bytes.
  r = port_->Write(line.data(), line.size(), &written);
  if (r == SerialPort::kOk) {
    due_.push_back(Due{line.size(), true});
    in_flight_ += line.size();
  }
  return r;
}

PlotterDriver::Result AnsweredLines::AwaitAll() {
  while (!due_.empty()) {
    Result r = AwaitOneAlive();
    if (r != SerialPort::kOk) return r;
  }
  return SerialPort::kOk;
}

PlotterDriver::Result AnsweredLines::Finish(double timeout_s) {
  Result r = AwaitAll();
  if (r != SerialPort::kOk) return r;
  return port_->Drain(Deadline::In(timeout_s), SerialPort::kStoppable);
}

bool AnsweredLines::IsAlarm(const std::string&) const { return false; }

bool AnsweredLines::SignOfLife(const std::string&) { return false; }

PlotterDriver::Result AnsweredLines::Unlock(Deadline) { return SerialPort::kOk; }

void AnsweredLines::ForgetDue() {
  due_.clear();
  in_flight_ = 0;
}

PlotterDriver::Result AnsweredLines::Answered(const std::string& answer) {
  uint64_t line = done_lines_ + 1;
  if (IsAlarm(answer)) {
    alarm_ = true;
    alarm_text_ = answer;
  } else {
    // Needs a line due, which is why the loops here check due_ before they await.
    bool own = due_.front().own;
    in_flight_ -= due_.front().bytes;
    due_.pop_front();
    if (!own) ++done_lines_;
    if (answer == "ok" || answer == "OK") return SerialPort::kOk;
    if (own) line = 0;
  }
  Refused(answer, line);
  return SerialPort::kGone;
}

PlotterDriver::Result AnsweredLines::AwaitOne(Deadline deadline, SerialPort::Stop stop) {
  std::string answer;
  Result r = port_->Await(
      [this](const std::string& l) {
        if (IsAnswer(l)) return true;
        SignOfLife(l);
        return false;
      },
      deadline, stop, &answer);
  return r == SerialPort::kOk ? Answered(answer) : r;
}

PlotterDriver::Result AnsweredLines::AwaitOneAlive() {
  // The deadline is for silence, not for the whole wait: any slice with a sign of life in it
  // starts the full timeout again.
  Deadline deadline = Deadline::In(port_->Timeout());
  for (;;) {
    bool heard = false;
    Deadline slice = Deadline::In(kPokeSeconds);
    if (slice.at_ms > deadline.at_ms) slice = deadline;
    std::string answer;
    Result r = port_->Await(
        [this, &heard](const std::string& l) {
          if (IsAnswer(l)) return true;
          // SignOfLife stands first in the "or" so that it sees every such line, even after one
          // was heard.
          heard = SignOfLife(l) || heard;
          return false;
        },
        slice, SerialPort::kStoppable, &answer);
    if (r == SerialPort::kOk) return Answered(answer);
    if (r != SerialPort::kTimeout) return r;
    if (heard) deadline = Deadline::In(port_->Timeout());
    if (deadline.LeftMs() == 0) return r;
    Poke();
  }
}

PlotterDriver::Result AnsweredLines::BeforeStop(Deadline* deadline) {
  Result r = SerialPort::kOk;
  // With a timeout of 5 s the answers get 0.4 s and the stop then a fresh 1 s; a timeout of 0.3 s
  // limits both.
  if (!due_.empty() && !alarm_) {
    // The answers still due first, if they come.
    Deadline due = Deadline::In(std::min(kDueAnswersGrace, port_->Timeout()));
    while (!due_.empty() && AwaitOne(due, SerialPort::kUnstoppable) == SerialPort::kOk) {
    }
    *deadline = Deadline::In(std::min(kStopGrace, port_->Timeout()));
  }
  // Asked again here because the alarm may have come in the loop above.
  if (alarm_) r = Unlock(*deadline);
  ForgetDue();
  return r;
}

PlotterDriver::Result AnsweredLines::AfterStop(const std::string& stop, Deadline deadline) {
  // One answer is expected for each line end: "ES\rSP,1,150\rHM,4000\r" makes three. They are
  // marked own, so they confirm no plot line.
  for (char c : stop)
    if (c == '\n' || c == '\r') due_.push_back(Due{0, true});
  Result r = SerialPort::kOk;
  while (!due_.empty() && r == SerialPort::kOk) r = AwaitOne(deadline, SerialPort::kUnstoppable);
  return r;
}

}  // namespace vdplot
