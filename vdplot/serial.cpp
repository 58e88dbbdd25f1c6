/*
 * Drives a plotter through a non-blocking terminal descriptor, waiting in poll slices of at most
 * 50 ms. Open must succeed before Write or ReadLine is of use. Both call Take, which moves arrived
 * bytes into incoming_, so answers that come during a long write are kept for a later ReadLine.
 * Failures come back as kGone or kTimeout with the text in error_.
 */
#include "vdplot/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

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
  // B0 means "hang up" to termios and is no usable speed, so it can stand for an unknown rate,
  // which Open refuses.
  return B0;
}

// The steady clock keeps timeouts right when the system's time is changed.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SerialPort::~SerialPort() {
  // Open leaves the descriptor in fd_ even when a later step of it fails; it is closed here.
  if (fd_ >= 0) ::close(fd_);
}

bool SerialPort::Open(const std::string& device, int baud, Flow flow, double timeout_s) {
  device_ = device;
  timeout_ms_ = static_cast<int>(timeout_s * 1000);
  // O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK keeps open from
  // waiting for a carrier and lets poll do the timing later.
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = device + ": cannot open: " + std::strerror(errno);
    return false;
  }
  termios t;
  if (::tcgetattr(fd_, &t) != 0) {
    error_ = device + ": not a serial device";
    return false;
  }
  speed_t speed = BaudConstant(baud);
  if (speed == B0) {
    error_ = device + ": no such baud rate " + std::to_string(baud);
    return false;
  }
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB);
  if (flow == Flow::kRtsCts)
    t.c_cflag |= CRTSCTS;
  else
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  // XON/XOFF by the driver: it holds what is queued at once, where a
  // sender's own bookkeeping would let a whole output buffer through.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Only IXON: the driver obeys the plotter's XOFF but sends none of its own.
  if (flow == Flow::kXonXoff) t.c_iflag |= IXON;
  // With VMIN 0 a read may return 0 when nothing is there, which Take would report as end of file.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    error_ = device + ": cannot set the line up: " + std::strerror(errno);
    return false;
  }
  ::ioctl(fd_, TIOCEXCL);  // one sender at a time
  ::tcflush(fd_, TCIOFLUSH);  // what came before is no answer to us
  return true;
}

SerialPort::Result SerialPort::Gone(const char* what) {
  error_ = device_ + ": the plotter went away (" + what + ")";
  return kGone;
}

// kOk does not promise that bytes came: a timeout and a signal give it too, so callers look in
// incoming_.
SerialPort::Result SerialPort::Take(int wait_ms) {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, wait_ms);
    if (r < 0) {
      if (errno == EINTR) return kOk;  // a Ctrl+C: the caller looks
      return Gone(std::strerror(errno));
    }
    if (r == 0) return kOk;
    if (p.revents & (POLLERR | POLLNVAL)) return Gone("device error");
    char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) return kOk;
      return Gone(std::strerror(errno));
    }
    if (n == 0) return Gone("end of file");
    incoming_.append(buf, static_cast<std::size_t>(n));
    // Input that nobody reads as lines must not grow without end; past 65536 bytes only the newest
    // 4096 stay.
    if (incoming_.size() > 65536) incoming_.erase(0, incoming_.size() - 4096);
    wait_ms = 0;  // take the rest that is there, then return
  }
}

SerialPort::Result SerialPort::Write(const char* data, std::size_t n) {
  // The timeout runs from the last bytes accepted, so a write may last much longer in all as long
  // as it advances.
  int64_t last_progress = NowMs();
  while (n > 0) {
    // Empties the input during a long write and notices a device that has gone.
    if (Take(0) == kGone) return kGone;
    pollfd p{fd_, POLLOUT, 0};
    int left = static_cast<int>(last_progress + timeout_ms_ - NowMs());
    int r = left <= 0 ? 0 : ::poll(&p, 1, left < 50 ? left : 50);
    if (r < 0 && errno != EINTR) return Gone(std::strerror(errno));
    if (r <= 0 || !(p.revents & POLLOUT)) {
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return Gone("hang-up");
      if (left <= 0) {
        error_ = device_ + ": the plotter takes nothing more (timeout; held by XOFF or CTS?)";
        return kTimeout;
      }
      continue;
    }
    ssize_t w = ::write(fd_, data, n < kWriteChunk ? n : kWriteChunk);
    if (w < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return Gone(std::strerror(errno));
    }
    // The driver may take less than was offered; the next round starts at the first byte it left.
    data += w;
    n -= static_cast<std::size_t>(w);
    last_progress = NowMs();
  }
  return kOk;
}

SerialPort::Result SerialPort::ReadLine(std::string* line) {
  // Fixed once for the whole line: bytes that arrive without a line end do not extend it.
  int64_t deadline = NowMs() + timeout_ms_;
  for (;;) {
    std::size_t end = incoming_.find('\n');
    if (end != std::string::npos) {
      *line = incoming_.substr(0, end);
      incoming_.erase(0, end + 1);
      while (!line->empty() && (line->back() == '\r')) line->pop_back();
      return kOk;
    }
    int left = static_cast<int>(deadline - NowMs());
    if (left <= 0) {
      error_ = device_ + ": no answer from the plotter (timeout)";
      return kTimeout;
    }
    if (Take(left < 50 ? left : 50) == kGone) return kGone;
  }
}

}  // namespace vdplot
