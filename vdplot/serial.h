// A plotter on a serial device: raw 8N1 at a baud rate, XON/XOFF or RTS/CTS
// held by the driver, writes and answers timed, and the lines that come back.
#pragma once

#include <cstddef>
#include <string>

#include "vdplot/settings.h"

namespace vdplot {

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // False with Error() set.
  bool Open(const std::string& device, int baud, Flow flow, double timeout_s);

  // Results of writing and waiting.
  enum Result { kOk, kTimeout, kGone };

  // Writes all of `data`, waiting while the plotter holds the line; a
  // started instruction is always finished or fails.
  Result Write(const char* data, std::size_t n);
  // The next line the plotter sends (without CR LF), within the timeout.
  Result ReadLine(std::string* line);

  const std::string& Error() const { return error_; }
  // Shorter waits for the last words after a failure.
  void SetTimeout(double seconds) { timeout_ms_ = static_cast<int>(seconds * 1000); }

 private:
  // Takes what has arrived without waiting; waits up to `wait_ms` for more.
  Result Take(int wait_ms);
  Result Gone(const char* what);

  std::string device_;
  std::string error_;
  std::string incoming_;  // bytes read, not yet taken as lines
  int fd_ = -1;
  int timeout_ms_ = 30000;
};

}  // namespace vdplot
