// One sender per serial port. Two locks, as serial programs keep them: a
// lock file LCK..NAME in the lock folder (/run/lock, /var/lock) holding the
// holder's process id in the HDB form (ten characters, right-aligned, and a
// newline), which other programs honour; and flock on the open device,
// which two vdplots cannot both hold. Root is bound by them as anyone is.
#pragma once

#include <string>
#include <vector>

namespace vdplot {

// The lock folders looked at, in order; the lock file goes in the first
// that can be written.
std::vector<std::string> DefaultLockFolders();

// "LCK..ttyUSB0" for /dev/ttyUSB0 or a link to it: the device's own name
// after links; "" when it does not exist.
std::string LockFileName(const std::string& device);

class PortLock {
 public:
  PortLock() = default;
  ~PortLock() { Release(); }
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;

  // Before the device is opened: takes its lock file where a folder can be
  // written (one whose process is gone is taken over). False, with *error
  // naming `shown` (the device as messages show it), when another holds it.
  bool Claim(const std::string& device, const std::string& shown, std::string* error,
             const std::vector<std::string>& folders = DefaultLockFolders());
  // The device opened as `fd`: flock on it. False with *error when another
  // process holds it.
  bool Hold(int fd, const std::string& shown, std::string* error);
  // Removes the lock file while it is still this process's. The flock ends
  // with the device's descriptor.
  void Release();

  const std::string& File() const { return file_; }  // "" when none was made

 private:
  std::string file_;
};

}  // namespace vdplot
