#include "vdplot/plotter/hpgl.h"

#include <poll.h>

#include <algorithm>

#include "vdplot/plotter/console.h"

namespace vdplot {

namespace {

// How long a plotter has to answer ESC . B before it is taken for one that
// does not.
constexpr double kHandshakeProbe = 0.3;
constexpr double kAskEverySeconds = 0.05;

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
    port_->OnHeld([this] { return AskState(); });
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

PlotterDriver::Result HpglDriver::BeforeStop(Deadline* deadline) {
  if (!handshake_) return SerialPort::kOk;
  std::size_t written = 0;
  return port_->WriteBy("\x1b.K", 3, *deadline, &written);
}

PlotterDriver::Result HpglDriver::AfterStop(const std::string&, Deadline deadline) {
  return port_->Drain(deadline, SerialPort::kUnstoppable);
}

PlotterDriver::Result HpglDriver::AskFree(Deadline deadline, std::size_t* free) {
  // Asked at most this often: an answer is no newer than the plotter's drawing.
  double wait_ms = (asked_at_ + kAskEverySeconds - NowSeconds()) * 1000;
  if (wait_ms > 0) {
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, static_cast<int>(wait_ms) + 1);
  }
  asked_at_ = NowSeconds();
  Result r = WriteAll("\x1b.B");
  std::string answer;
  if (r == SerialPort::kOk) r = port_->Await(IsNumber, deadline, SerialPort::kStoppable, &answer);
  if (r == SerialPort::kOk) *free = static_cast<std::size_t>(std::stoul(answer));
  return r;
}

PlotterDriver::Result HpglDriver::AskState() {
  const uint64_t xoffs = port_->Xoffs();
  std::string answer;
  Deadline deadline = Deadline::In(port_->Timeout());
  Result r = port_->WriteNow("\x1b.O", 3, deadline);
  if (r == SerialPort::kOk) r = port_->Await(IsNumber, deadline, SerialPort::kStoppable, &answer);
  if (r == SerialPort::kTimeout && port_->Xoffs() != xoffs) return SerialPort::kOk;
  if (r == SerialPort::kTimeout) port_->ForgetHold();
  return r;
}

// Asked again only once the bytes sent since the last answer could have
// filled the room it told; a plotter with no room is paused, and waited for.
PlotterDriver::Result HpglDriver::SendCounted(std::string_view text) {
  double full_since = -1, checked_at = -1;
  while (!text.empty()) {
    if (free_ < kHpglPiece && free_ < text.size()) {
      Result r = AskFree(Deadline::In(port_->Timeout()), &free_);
      if (r != SerialPort::kOk) return r;
      if (free_ < kHpglPiece && free_ < text.size()) {
        if (full_since < 0) full_since = checked_at = NowSeconds();
        port_->Paused("no room", NowSeconds() - full_since);
        if (NowSeconds() - checked_at >= port_->HeldCheckEvery()) {
          r = AskState();
          if (r != SerialPort::kOk) return r;
          checked_at = NowSeconds();
        }
        continue;
      }
    }
    if (full_since >= 0) port_->Paused("no room", -1);
    full_since = -1;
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
