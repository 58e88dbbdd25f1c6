#include "vdplot/plotter/hpgl.h"

#include <poll.h>

#include <algorithm>

namespace vdplot {

namespace {

// How long a plotter has to answer ESC . B before it is taken for one that
// does not.
constexpr double kHandshakeProbe = 0.3;

bool IsNumber(const std::string& line) {
  return !line.empty() && line.size() < 10 &&
         std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

HpglDriver::HpglDriver(SerialPort* port, Flow flow) : PlotterDriver(port), flow_(flow) {
  port->PaceWrites(kHpglPiece);
}

PlotterDriver::Result HpglDriver::Wake() {
  if (flow_ == Flow::kRtsCts) return SerialPort::kOk;
  std::size_t free = 0;
  Result r = AskFree(Deadline::In(std::min(kHandshakeProbe, port_->Timeout())), &free);
  if (r == SerialPort::kTimeout) return SerialPort::kOk;  // a plotter that does not answer
  if (r == SerialPort::kOk) {
    handshake_ = true;
    free_ = free;
  }
  return r;
}

PlotterDriver::Result HpglDriver::Send(std::string_view text) {
  ++lines_;
  Result r = free_ > 0 || handshake_ ? SendCounted(text) : Write(text);
  if (r == SerialPort::kOk) done_lines_ = lines_;
  return r;
}

PlotterDriver::Result HpglDriver::Finish(double timeout_s) {
  return port_->Drain(Deadline::In(timeout_s), SerialPort::kStoppable);
}

PlotterDriver::Result HpglDriver::AfterStop(const std::string&, Deadline deadline) {
  return port_->Drain(deadline, SerialPort::kUnstoppable);
}

PlotterDriver::Result HpglDriver::AskFree(Deadline deadline, std::size_t* free) {
  Result r = WriteAll("\x1b.B");
  std::string answer;
  if (r == SerialPort::kOk) r = port_->Await(IsNumber, deadline, SerialPort::kStoppable, &answer);
  if (r == SerialPort::kOk) *free = static_cast<std::size_t>(std::stoul(answer));
  return r;
}

PlotterDriver::Result HpglDriver::SendCounted(std::string_view text) {
  while (!text.empty()) {
    if (free_ < kHpglPiece && free_ < text.size()) {
      Result r = AskFree(Deadline::In(port_->Timeout()), &free_);
      if (r != SerialPort::kOk) return r;
      if (free_ < kHpglPiece && free_ < text.size()) {
        // Full: a moment for it to draw.
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 10);
        continue;
      }
    }
    std::size_t n = std::min(free_, text.size());
    Result r = Write(text.substr(0, n));
    if (r != SerialPort::kOk) {
      // The rest of the instruction is owed too.
      unsent_ += std::string(text.substr(n));
      return r;
    }
    free_ -= n;
    text.remove_prefix(n);
  }
  return SerialPort::kOk;
}

}  // namespace vdplot
