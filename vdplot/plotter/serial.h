// A plotter on a serial device: raw 8N1 at a baud rate, RTS/CTS held by the
// driver and XON/XOFF watched here, writes and answers within deadlines, and
// the lines that come back. Every wait ends within a tenth of a second of a
// stop signal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <termios.h>

#include "vdplot/model/settings.h"
#include "vdplot/plotter/port_lock.h"

namespace vdplot {

// A moment on the monotonic clock by which something must happen.
struct Deadline {
  int64_t at_ms = 0;
  static Deadline In(double seconds);
  int LeftMs() const;  // 0 once passed
};

// SIGINT, SIGTERM and SIGHUP caught while one lives: each asks every
// stoppable wait to end. The dispositions found are put back at its end.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  static bool Requested();
  static const char* Name();  // "SIGINT" and so on; "" when none came
};

// How often a paused plotter is asked whether it is still there (or every
// timeout, where that is shorter).
constexpr double kHeldCheckEvery = 5;

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // False with Error() set. The device's own settings are kept for Close.
  bool Open(const std::string& device, int baud, Flow flow, double timeout_s);
  // Drops what the plotter did not take, puts the device's settings back and
  // closes it. Also at destruction.
  void Close();

  // Results of writing and waiting.
  enum Result { kOk, kTimeout, kGone, kStopped };
  // How a wait treats a stop signal: the work ends at it, or (the last
  // words of a stop) goes on to its deadline.
  enum Stop { kStoppable, kUnstoppable };

  // From now on writes go in pieces of `piece` bytes, each no sooner than
  // the line has carried the one before at the baud rate (a USB adapter or
  // a pseudo-terminal takes bytes faster than the line does).
  void PaceWrites(std::size_t piece) { piece_ = piece; }
  // Writes all of `data`; the plotter must take some of it within the
  // timeout each time (it may hold the line by XOFF or CTS meanwhile).
  // *written: the bytes it took.
  Result Write(const char* data, std::size_t n, std::size_t* written);
  // The same by a fixed deadline, for the last words after a stop or failure.
  Result WriteBy(const char* data, std::size_t n, Deadline deadline, std::size_t* written);
  // Waits for the answer: lines (ended by CR, LF or both) until `is_answer`
  // takes one (given in *answer, without the ending), all by the one deadline.
  Result Await(const std::function<bool(const std::string&)>& is_answer, Deadline deadline,
               Stop stop, std::string* answer);
  // Waits until the device has sent every byte written to it.
  Result Drain(Deadline deadline, Stop stop);

  // Told while the plotter pauses: why, and for how long so far (seconds);
  // -1 once it goes on.
  using PauseReport = std::function<void(const char* why, double seconds)>;
  void OnPause(PauseReport report) { on_pause_ = std::move(report); }
  void Paused(const char* why, double seconds) const {
    if (on_pause_) on_pause_(why, seconds);
  }
  // Asked every HeldCheckEvery() seconds while XOFF holds the line in a
  // stoppable wait, to tell a paused plotter from one that is gone: kOk
  // goes on waiting, anything else ends the wait with it.
  using HeldCheck = std::function<Result()>;
  void OnHeld(HeldCheck check) { on_held_ = std::move(check); }
  // Writes a device-control instruction past any XOFF and the pacing: the
  // plotter answers these at once, its buffer full or not.
  Result WriteNow(const char* data, std::size_t n, Deadline deadline);
  // The XOFF bytes heard so far.
  uint64_t Xoffs() const { return xoffs_; }
  // A plotter taken for gone holds the line no more: the last words of a
  // stop go out to it all the same.
  void ForgetHold() { held_ = false; }

  const std::string& Error() const { return error_; }
  double Timeout() const { return timeout_ms_ / 1000.0; }
  double HeldCheckEvery() const { return std::min(kHeldCheckEvery, Timeout()); }
  // The last write ended while the device would take nothing.
  bool Blocked() const { return blocked_; }

 private:
  Result WriteUntil(const char* data, std::size_t n, Deadline deadline, bool renew, Stop stop,
                    std::size_t* written);
  // Takes what has arrived without waiting; waits up to `wait_ms` for more.
  Result Take(int wait_ms);
  // Waits until a paced piece may go and no XOFF holds the line.
  Result AwaitLine(Deadline* deadline, Stop stop);
  Result Gone(const char* what);
  Result Stopped();

  PauseReport on_pause_;
  HeldCheck on_held_;
  uint64_t xoffs_ = 0;
  std::string device_;  // as errors show it
  PortLock lock_;
  std::string error_;
  std::string incoming_;  // bytes read, not yet taken as lines
  int fd_ = -1;
  int timeout_ms_ = 30000;
  bool watch_xoff_ = false;  // XON/XOFF: the bytes taken out of what comes
  bool held_ = false;        // an XOFF came, no XON yet
  bool blocked_ = false;
  std::size_t piece_ = 0;    // paced writes: bytes a piece; 0 not paced
  double bytes_per_ms_ = 0.96;
  double line_free_ms_ = 0;  // when the line has carried what was written
  bool saved_ = false;
  termios saved_settings_{};
};

}  // namespace vdplot
