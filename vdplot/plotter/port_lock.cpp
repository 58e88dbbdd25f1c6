#include "vdplot/plotter/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vdplot {

namespace {

// The lock file's process id: 0 when it holds none (missing, empty, not a
// number).
long ReadHolder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char buf[32];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  char* end = nullptr;
  long pid = std::strtol(buf, &end, 10);
  while (*end == ' ' || *end == '\n' || *end == '\r') ++end;
  return pid > 0 && pid <= INT_MAX && *end == '\0' && end != buf ? pid : 0;
}

bool Alive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

enum class Made { kYes, kTaken, kCannot };

// The lock file made whole at once: written aside, then linked in its
// place, so that nobody reads it half-written.
Made MakeLockFile(const std::string& folder, const std::string& path) {
  char content[16];
  std::snprintf(content, sizeof content, "%10ld\n", static_cast<long>(::getpid()));
  std::string aside = folder + "/LTMP." + std::to_string(::getpid());
  int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return Made::kCannot;
  bool written = ::write(fd, content, 11) == 11;
  ::close(fd);
  int linked = written ? ::link(aside.c_str(), path.c_str()) : -1;
  int why = errno;
  ::unlink(aside.c_str());
  if (linked == 0) return Made::kYes;
  return written && why == EEXIST ? Made::kTaken : Made::kCannot;
}

std::string Busy(const std::string& shown, long pid, const std::string& by) {
  return shown + " is busy: process " + std::to_string(pid) + " holds it (" + by + ")";
}

// Who holds a flock on the file of `fd`, from /proc/locks; 0 when not told.
long FlockHolder(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:19:7 0 EOF"
    std::istringstream words(line);
    std::string number, kind, mode, access, file;
    long pid = 0;
    if (words >> number >> kind >> mode >> access >> pid >> file && kind == "FLOCK" && file == id)
      return pid;
  }
  return 0;
}

}  // namespace

std::vector<std::string> DefaultLockFolders() { return {"/run/lock", "/var/lock"}; }

std::string LockFileName(const std::string& device) {
  char* real = ::realpath(device.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string path = real;
  std::free(real);
  return "LCK.." + path.substr(path.rfind('/') + 1);
}

bool PortLock::Claim(const std::string& device, const std::string& shown, std::string* error,
                     const std::vector<std::string>& folders) {
  Release();
  std::string name = LockFileName(device);
  if (name.empty()) return true;  // no such device: opening it says so
  std::vector<std::string> seen;
  bool made = false;
  for (const std::string& folder : folders) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) continue;
    std::string place = real;
    std::free(real);
    bool again = false;
    for (const std::string& s : seen) again = again || s == place;
    if (again) continue;  // /var/lock is often /run/lock
    seen.push_back(place);
    std::string path = folder + "/" + name;
    bool writable = !made && ::access(place.c_str(), W_OK) == 0;
    // A stale one is removed and made again, twice at most (another
    // process may be doing the same). Where it cannot be written, only a
    // live holder counts.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (writable) {
        Made m = MakeLockFile(place, path);
        if (m == Made::kYes) {
          file_ = path;
          made = true;
          break;
        }
        if (m == Made::kCannot) break;
      }
      long pid = ReadHolder(path);
      if (pid == 0 && ::access(path.c_str(), F_OK) != 0) {
        if (writable) continue;  // gone meanwhile
        break;
      }
      if (pid == 0 && writable) {
        *error = shown + " is busy: " + path + " names no process; remove it if no program uses the port";
        Release();
        return false;
      }
      if (pid != 0 && pid != ::getpid() && Alive(pid)) {
        *error = Busy(shown, pid, path);
        Release();
        return false;
      }
      if (!writable) break;
      // Its process is gone: the lock is stale.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        *error = shown + ": cannot remove the stale lock " + path + " of process " +
                 std::to_string(pid) + ": " + std::strerror(errno);
        Release();
        return false;
      }
    }
  }
  return true;
}

bool PortLock::Hold(int fd, const std::string& shown, std::string* error) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return true;  // a device that knows no flock: the lock file decides
  long pid = FlockHolder(fd);
  *error = pid > 0 ? Busy(shown, pid, "flock") : shown + " is busy: another process holds it (flock)";
  return false;
}

void PortLock::Release() {
  if (!file_.empty() && ReadHolder(file_) == ::getpid()) ::unlink(file_.c_str());
  file_.clear();
}

}  // namespace vdplot
