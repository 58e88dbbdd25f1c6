/*
 * Runs a serial line on a non-blocking descriptor: opens it raw under the port lock, paces what it
 * writes, collects what comes back and restores the settings on closing. Take does the reading for
 * the others, sorting watched XON and XOFF into held_ and other bytes into incoming_, where Await
 * looks for answers. The paced writes call it between pieces, so a hold is noticed and answers are
 * kept while sending. Waits are short polls, between which stoppable calls look at the signal
 * handler's flag. StopSignals shares its saved actions, so only one may exist at a time.
 */
#include "vdplot/plotter/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "vdplot/model/output.h"

namespace vdplot {

namespace {

// Small writes, so that a Ctrl+C or an answer is seen soon.
constexpr std::size_t kWriteChunk = 256;

speed_t BaudConstant(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
  }
  // No match. B0 asks termios to hang up the line, so Open must turn it away before setting the
  // speed.
  return B0;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The longest single wait, so that a stop signal is seen soon even when it
// comes just before a poll.
constexpr int kSliceMs = 50;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t stop_signal = 0;
struct sigaction saved_actions[3];

void OnStopSignal(int signal_number) { stop_signal = signal_number; }

}  // namespace

Deadline Deadline::In(double seconds) { return Deadline{NowMs() + static_cast<int64_t>(seconds * 1000)}; }

int Deadline::LeftMs() const {
  int64_t left = at_ms - NowMs();
  // Kept between 0 and INT32_MAX because poll takes an int and reads a negative one as no limit.
  return left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
}

StopSignals::StopSignals() {
  // Cleared before the handlers go in; afterwards, a signal just caught would be lost.
  stop_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) ::sigaction(kStopSignals[i], &action, &saved_actions[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) ::sigaction(kStopSignals[i], &saved_actions[i], nullptr);
}

bool StopSignals::Requested() { return stop_signal != 0; }

const char* StopSignals::Name() {
  switch (stop_signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "";
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& device, int baud, Flow flow, double timeout_s) {
  device_ = Visible(device);
  timeout_ms_ = static_cast<int>(timeout_s * 1000);
  if (!lock_.Claim(device, device_, &error_)) return false;
  // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
  // EAGAIN; O_NOCTTY keeps the line from becoming the controlling terminal.
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = device_ + ": cannot open: " + std::strerror(errno);
    lock_.Release();
    return false;
  }
  // Not through Close, which would drop output the holder has queued and lift its exclusive use.
  if (!lock_.Hold(fd_, device_, &error_)) {  // the holder's line left as it is
    ::close(fd_);
    fd_ = -1;
    lock_.Release();
    return false;
  }
  termios t;
  if (::tcgetattr(fd_, &t) != 0) {
    error_ = device_ + ": not a serial device";
    Close();
    return false;
  }
  saved_settings_ = t;
  saved_ = true;
  speed_t speed = BaudConstant(baud);
  if (speed == B0) {
    error_ = device_ + ": no such baud rate " + std::to_string(baud);
    Close();
    return false;
  }
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB);
  if (flow == Flow::kRtsCts)
    t.c_cflag |= CRTSCTS;
  else
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  // XON/XOFF is watched here, between small paced pieces: the driver's own
  // lets whatever sits in an adapter's buffers through after an XOFF.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  watch_xoff_ = flow == Flow::kXonXoff;
  held_ = false;
  bytes_per_ms_ = baud / 10.0 / 1000.0;  // 8N1: ten bits a byte
  line_free_ms_ = 0;
  // With VMIN 0 a read of an empty line may return 0, which Take would take for end of file.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    error_ = device_ + ": cannot set the line up: " + std::strerror(errno);
    Close();
    return false;
  }
  ::ioctl(fd_, TIOCEXCL);  // one sender at a time
  ::tcflush(fd_, TCIOFLUSH);  // what came before is no answer to us
  return true;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // What the plotter would not take goes, so that closing does not wait for
  // it and it does not reach the plotter later.
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) ::tcflush(fd_, TCOFLUSH);
  if (saved_) ::tcsetattr(fd_, TCSANOW, &saved_settings_);
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  saved_ = false;
  // Last, so that no other sender claims the port while its settings are being restored.
  lock_.Release();
}

SerialPort::Result SerialPort::Gone(const char* what) {
  error_ = device_ + ": the plotter went away (" + what + ")";
  return kGone;
}

SerialPort::Result SerialPort::Stopped() {
  error_ = std::string("stopped by ") + StopSignals::Name();
  return kStopped;
}

// Waits up to wait_ms for the first bytes, then empties what is already there. kOk does not tell
// whether bytes came: callers look at incoming_ and held_.
SerialPort::Result SerialPort::Take(int wait_ms) {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, wait_ms);
    if (r < 0) {
      if (errno == EINTR) return kOk;  // a signal: the caller looks
      return Gone(std::strerror(errno));
    }
    if (r == 0) return kOk;
    // A hang-up is left to the read, so that bytes still waiting are taken before it shows as 0 or
    // an error.
    if (p.revents & (POLLERR | POLLNVAL)) return Gone("device error");
    char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) return kOk;
      return Gone(std::strerror(errno));
    }
    if (n == 0) return Gone("end of file");
    for (ssize_t i = 0; i < n; ++i) {
      if (watch_xoff_ && (buf[i] == '\x13' || buf[i] == '\x11')) {
        held_ = buf[i] == '\x13';
        if (held_) ++xoffs_;
        continue;
      }
      incoming_ += buf[i];
    }
    // Bounds what nobody asks for: past 65536 bytes only the newest 4096 stay, so the first line
    // left may lack its beginning.
    if (incoming_.size() > 65536) incoming_.erase(0, incoming_.size() - 4096);
    wait_ms = 0;  // take the rest that is there, then return
  }
}

SerialPort::Result SerialPort::Write(const char* data, std::size_t n, std::size_t* written) {
  return WriteUntil(data, n, Deadline::In(Timeout()), true, kStoppable, written);
}

// One deadline for the whole write, deaf to stop signals, so it can still send after one was
// caught.
SerialPort::Result SerialPort::WriteBy(const char* data, std::size_t n, Deadline deadline,
                                       std::size_t* written) {
  return WriteUntil(data, n, deadline, false, kUnstoppable, written);
}

// A plotter held by XOFF is paused, not gone: a stoppable wait waits for it
// as long as it takes, telling the pause; the last words of a stop do not.
SerialPort::Result SerialPort::AwaitLine(Deadline* deadline, Stop stop) {
  int64_t held_since = -1, checked_at = -1;
  for (;;) {
    if (stop == kStoppable && StopSignals::Requested()) return Stopped();
    if (Take(0) == kGone) return kGone;
    // Without pacing (piece_ 0) only an XOFF holds the line; otherwise also the time the bytes
    // written so far need on the wire.
    double wait = piece_ > 0 ? line_free_ms_ - static_cast<double>(NowMs()) : 0;
    if (!held_ && wait <= 0) {
      if (held_since >= 0 && on_pause_) on_pause_("XOFF", -1);
      return kOk;
    }
    if (held_ && stop == kStoppable) {
      if (held_since < 0) held_since = checked_at = NowMs();
      if (on_pause_) on_pause_("XOFF", static_cast<double>(NowMs() - held_since) / 1000);
      // A failed check ends a hold that could otherwise go on without limit, as the deadline is
      // renewed on each round below.
      if (on_held_ && NowMs() - checked_at >= static_cast<int64_t>(HeldCheckEvery() * 1000)) {
        Result r = on_held_();
        if (r != kOk) return r;
        checked_at = NowMs();
        continue;  // what the answer brought (an XON) is looked at first
      }
      *deadline = Deadline::In(Timeout());
    }
    int left = deadline->LeftMs();
    if (left == 0) {
      error_ = device_ + ": the plotter takes nothing more (timeout; held by XOFF or CTS?)";
      return kTimeout;
    }
    // One more than the whole milliseconds: a wait of 0.4 would give 0 and spin.
    int slice = held_ ? kSliceMs : static_cast<int>(wait) + 1;
    slice = std::min({slice, left, kSliceMs});
    if (Take(slice) == kGone) return kGone;
  }
}

// `renew`: each byte taken gives the plotter the whole timeout again.
SerialPort::Result SerialPort::WriteUntil(const char* data, std::size_t n, Deadline deadline,
                                          bool renew, Stop stop, std::size_t* written) {
  *written = 0;
  // The count in `written` grows with each piece, so it is right on an early return too; it tells
  // what the driver took, not what the plotter received.
  while (n > 0) {
    if (stop == kStoppable && StopSignals::Requested()) return Stopped();
    if (Take(0) == kGone) return kGone;
    if (held_ || piece_ > 0) {
      Result r = AwaitLine(&deadline, stop);
      if (r != kOk) return r;
    }
    int left = deadline.LeftMs();
    if (left == 0) {
      error_ = device_ + ": the plotter takes nothing more (timeout; held by XOFF or CTS?)";
      return kTimeout;
    }
    pollfd p{fd_, POLLOUT, 0};
    int r = ::poll(&p, 1, left < kSliceMs ? left : kSliceMs);
    if (r < 0 && errno != EINTR) return Gone(std::strerror(errno));
    blocked_ = r <= 0;
    if (r <= 0) continue;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return Gone("hang-up");
    if (!(p.revents & POLLOUT)) continue;
    std::size_t chunk = piece_ > 0 ? piece_ : kWriteChunk;
    ssize_t w = ::write(fd_, data, n < chunk ? n : chunk);
    if (w < 0) {
      blocked_ = errno == EAGAIN;
      if (errno == EAGAIN || errno == EINTR) continue;
      return Gone(std::strerror(errno));
    }
    blocked_ = static_cast<std::size_t>(w) < std::min(n, chunk);  // it took only part
    double now = static_cast<double>(NowMs());
    // Bytes queue behind those still on the line, or start now if it is idle. At 9600 baud (0.96
    // bytes a ms) 48 bytes take 50 ms: with the line free at 1020 and now 1000 it becomes 1070,
    // with now 1100 it becomes 1150.
    line_free_ms_ = std::max(line_free_ms_, now) + static_cast<double>(w) / bytes_per_ms_;
    data += w;
    n -= static_cast<std::size_t>(w);
    *written += static_cast<std::size_t>(w);
    if (renew) deadline = Deadline::In(Timeout());
  }
  return kOk;
}

// Goes past a watched XOFF, the pacing and stop signals; only the deadline bounds it. It reads
// nothing, does not move line_free_ms_, and on failure does not tell how much went out.
SerialPort::Result SerialPort::WriteNow(const char* data, std::size_t n, Deadline deadline) {
  while (n > 0) {
    int left = deadline.LeftMs();
    if (left == 0) {
      error_ = device_ + ": the plotter takes nothing more (timeout)";
      return kTimeout;
    }
    pollfd p{fd_, POLLOUT, 0};
    int r = ::poll(&p, 1, std::min(left, kSliceMs));
    if (r < 0 && errno != EINTR) return Gone(std::strerror(errno));
    if (r <= 0) continue;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return Gone("hang-up");
    ssize_t w = ::write(fd_, data, n);
    if (w < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return Gone(std::strerror(errno));
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return kOk;
}

SerialPort::Result SerialPort::Await(const std::function<bool(const std::string&)>& is_answer,
                                     Deadline deadline, Stop stop, std::string* answer) {
  for (;;) {
    std::size_t end;
    // Lines already here are looked at before the stop flag and the deadline, so an answer that
    // came in time counts even with no time left. Lines refused by is_answer are dropped, and an
    // unfinished one waits in incoming_ for its end.
    while ((end = incoming_.find_first_of("\r\n")) != std::string::npos) {
      std::string line = incoming_.substr(0, end);
      incoming_.erase(0, end + 1);
      if (line.empty()) continue;  // the LF of a CR LF
      if (is_answer(line)) {
        *answer = line;
        return kOk;
      }
    }
    if (stop == kStoppable && StopSignals::Requested()) return Stopped();
    int left = deadline.LeftMs();
    if (left == 0) {
      error_ = device_ + ": no answer from the plotter (timeout)";
      return kTimeout;
    }
    if (Take(left < kSliceMs ? left : kSliceMs) == kGone) return kGone;
  }
}

SerialPort::Result SerialPort::Drain(Deadline deadline, Stop stop) {
  // The line carries what was paced, held meanwhile by any XOFF.
  if (piece_ > 0 || held_) {
    // A stoppable wait held by XOFF renews the deadline, so the loop below may have longer than
    // the caller gave.
    Result r = AwaitLine(&deadline, stop);
    if (r != kOk) return r;
  }
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return kOk;
    if (stop == kStoppable && StopSignals::Requested()) return Stopped();
    int left = deadline.LeftMs();
    if (left == 0) {
      error_ = device_ + ": the plotter takes nothing more (timeout; held by XOFF or CTS?)";
      return kTimeout;
    }
    // Take serves as the sleep, so answers and XOFFs are still collected while the queue empties.
    if (Take(left < 10 ? left : 10) == kGone) return kGone;
  }
}

}  // namespace vdplot
