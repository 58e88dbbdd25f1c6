#include "pc/machine/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "pc/base/codepage.h"
#include "pc/machine/ctrlbreak.h"
#include "pc/machine/frontend.h"

namespace pc {
namespace {

// DOS has room for 20 handles; 0 to 4 are the standard devices.
constexpr int kFirstFileHandle = 5;
constexpr int kHandleCount = 20;
int host_fd[kHandleCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint8_t host_drive[kHandleCount] = {};
// For a handle of DosCreateReplacing: the temporary file and the file it replaces.
struct Replacement {
  std::string temporary, target;
};
Replacement replacement[kHandleCount];

// A disk file opened for reading is read ahead: the host gives a whole
// buffer at a time and the program's reads are served from it. The host
// file then stands at the end of what the buffer holds.
constexpr std::size_t kReadAheadBytes = 32768;
struct ReadAhead {
  bool on = false;
  dev_t device = 0;  // of the file, whether read ahead or not
  ino_t inode = 0;
  std::vector<uint8_t> bytes;  // allocated at the first read
  std::size_t position = 0;    // next byte to hand out
  std::size_t fill = 0;        // valid bytes
};
ReadAhead read_ahead[kHandleCount];

std::size_t TakeBuffered(ReadAhead& ra, uint8_t* p, std::size_t n) {
  const std::size_t taken = std::min(n, ra.fill - ra.position);
  if (taken == 0) return 0;  // the buffer may not be allocated yet
  std::memcpy(p, ra.bytes.data() + ra.position, taken);
  ra.position += taken;
  return taken;
}

// Gives back what the buffer holds unread: the host file stands where the
// program reads on, and its next read sees the file as it is now.
void DropReadAhead(int16_t handle) {
  ReadAhead& ra = read_ahead[handle];
  if (ra.position < ra.fill) lseek(host_fd[handle], -static_cast<off_t>(ra.fill - ra.position), SEEK_CUR);
  ra.position = ra.fill = 0;
}

// After a change of the file (device, inode) through another handle.
void DropReadAheadOf(dev_t device, ino_t inode) {
  for (int h = kFirstFileHandle; h < kHandleCount; ++h)
    if (read_ahead[h].on && host_fd[h] >= 0 && read_ahead[h].device == device && read_ahead[h].inode == inode)
      DropReadAhead(static_cast<int16_t>(h));
}

uint16_t ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE: case ENFILE: return kDosTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    default: return kDosGeneralFailure;
  }
}

int FdOf(int16_t handle) {
  if (handle < kFirstFileHandle || handle >= kHandleCount) return -1;
  return host_fd[handle];
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` but for the case of ASCII letters;
// the smallest such name when there are several, so that the choice is stable.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  std::string found;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return found;
  while (struct dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0 && (found.empty() || found > e->d_name)) found = e->d_name;
  }
  closedir(d);
  return found;
}

int16_t TakeHandle(int fd) {
  for (int h = kFirstFileHandle; h < kHandleCount; ++h) {
    if (host_fd[h] < 0) {
      host_fd[h] = fd;
      return static_cast<int16_t>(h);
    }
  }
  return -1;
}

// ---- Device errors and the critical-error handler ----

CriticalErrorHook critical_handler = nullptr;

struct Fault {
  int host_error = 0;
  int count = 0;
};
Fault faults[4];

// The host error injected into the next call of `operation`, or 0.
int TakeFault(DosOperation operation) {
  Fault& f = faults[static_cast<int>(operation)];
  if (f.count <= 0) return 0;
  --f.count;
  return f.host_error;
}

bool IsDeviceError(int error) {
  switch (error) {
    case EIO: case ENOSPC: case EDQUOT: case EROFS: case ENXIO: case ENODEV: case ENOMEDIUM: return true;
    default: return false;
  }
}

uint8_t CriticalCode(int error, DosOperation operation) {
  switch (error) {
    case EROFS: return kCriticalWriteProtected;
    case ENXIO: case ENODEV: case ENOMEDIUM: return kCriticalNotReady;
    case ENOSPC: case EDQUOT: return kCriticalWriteFault;
    default:
      if (operation == DosOperation::kRead) return kCriticalReadFault;
      if (operation == DosOperation::kWrite) return kCriticalWriteFault;
      return kCriticalGeneralFailure;
  }
}

// A drive letter at the front of a DOS name gives its drive; any other name
// is on the current drive, C.
uint8_t DriveOf(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(name[0])) - 'A');
  return 2;
}

bool IsDisk(const struct stat& st) { return !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode); }

uint16_t DeviceInfoOfPath(const std::string& path, std::string_view name) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !IsDisk(st)) return kCriticalNotDisk;
  return DriveOf(name);
}

uint16_t DeviceInfoOfHandle(int16_t handle) {
  struct stat st;
  if (fstat(host_fd[handle], &st) == 0 && !IsDisk(st)) return kCriticalNotDisk;
  return host_drive[handle];
}

enum class Answer { kNone, kRetry, kIgnore, kFail };

// What to do about a host error: kNone when it is no device error or no
// handler is installed, so that the error stands.
Answer AskHandler(int error, DosOperation operation, uint16_t device_info) {
  if (!critical_handler || !IsDeviceError(error)) return Answer::kNone;
  switch (critical_handler(CriticalCode(error, operation), device_info)) {
    case kCriticalIgnore: return Answer::kIgnore;
    case kCriticalRetry: return Answer::kRetry;
    case kCriticalAbort: EndByCtrlBreak();
    default: return Answer::kFail;
  }
}

// An ignored read or write counts as done: the position moves past it, and
// a read gives zeros.
void PassOver(int fd, uint8_t* read_into, uint16_t n) {
  if (read_into) std::memset(read_into, 0, n);
  lseek(fd, n, SEEK_CUR);
}

int OpenOnce(const std::string& path, int flags, DosOperation operation) {
  if (int error = TakeFault(operation)) {
    errno = error;
    return -1;
  }
  return open(path.c_str(), flags | O_CLOEXEC, 0666);
}

ssize_t ReadOnce(int fd, uint8_t* p, std::size_t n) {
  if (int error = TakeFault(DosOperation::kRead)) {
    errno = error;
    return -1;
  }
  return read(fd, p, n);
}

ssize_t WriteOnce(int fd, const uint8_t* p, std::size_t n) {
  if (int error = TakeFault(DosOperation::kWrite)) {
    errno = error;
    return -1;
  }
  return write(fd, p, n);
}

// A new temporary file beside `target`, with `mode` as its permissions.
int CreateTemporaryOnce(const std::string& target, mode_t mode, std::string* temporary) {
  if (int error = TakeFault(DosOperation::kCreate)) {
    errno = error;
    return -1;
  }
  std::size_t slash = target.find_last_of('/');
  std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::string pattern = target.substr(0, name_start) + "." + target.substr(name_start) + ".XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(pattern.c_str());
    errno = error;
    return -1;
  }
  *temporary = pattern;
  return fd;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Where DosCreateReplacing writes: `target` is the file to replace (a link
// followed), empty when the name is to be written directly.
struct ReplacingPlan {
  std::string target;
  mode_t mode = 0;
};

ReplacingPlan PlanReplacing(const std::string& path) {
  ReplacingPlan plan;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      plan.target = path;
      plan.mode = NewFileMode();
    }
    return plan;
  }
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return plan;  // a dangling link
  if (!S_ISREG(st.st_mode)) return plan;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return plan;
  plan.target = real;
  std::free(real);
  plan.mode = st.st_mode & 07777;
  return plan;
}

// An open or create that the handler let go cannot go on: it fails. With
// `plan` set, a temporary file is made for plan->target instead.
uint16_t OpenHost(std::string_view name, int flags, DosOperation operation, int16_t* handle,
                  const ReplacingPlan* plan = nullptr) {
  std::string path = HostPath(name);
  std::string temporary;
  int fd;
  for (;;) {
    fd = plan ? CreateTemporaryOnce(plan->target, plan->mode, &temporary) : OpenOnce(path, flags, operation);
    if (fd >= 0) break;
    const int error = errno;
    switch (AskHandler(error, operation, DeviceInfoOfPath(path, name))) {
      case Answer::kRetry: continue;
      case Answer::kIgnore: case Answer::kFail: return kDosFailOnCriticalError;
      case Answer::kNone: break;
    }
    if (error == ENOENT && (flags & O_CREAT)) return kDosPathNotFound;
    return ErrorFromErrno(error);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  int16_t h = TakeHandle(fd);
  if (h < 0) {
    close(fd);
    if (!temporary.empty()) unlink(temporary.c_str());
    return kDosTooManyOpenFiles;
  }
  host_drive[h] = DriveOf(name);
  replacement[h] = plan ? Replacement{temporary, plan->target} : Replacement{};
  ReadAhead& ra = read_ahead[h];
  ra.on = (flags & O_ACCMODE) == O_RDONLY && S_ISREG(st.st_mode);
  ra.device = st.st_dev;
  ra.inode = st.st_ino;
  ra.position = ra.fill = 0;
  // A file truncated by its creation holds nothing that a reader may keep.
  if (flags & O_TRUNC) DropReadAheadOf(st.st_dev, st.st_ino);
  *handle = h;
  return kDosOk;
}

}  // namespace

std::string HostPath(std::string_view dos_name) {
  std::string name = Cp866NameToHost(dos_name);
  for (char& c : name) if (c == '\\') c = '/';
  // `path` is empty or ends with "/" before each part is added.
  std::string path = !name.empty() && name[0] == '/' ? "/" : "";
  for (std::size_t start = 0;;) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (!part.empty()) {
      if (part != "." && part != ".." && !Exists(path + part)) {
        std::string other = FindIgnoringCase(path, part);
        if (!other.empty()) part = other;
      }
      path += part;
      if (end < name.size()) path += '/';
    }
    if (end >= name.size()) break;
    start = end + 1;
  }
  return path;
}

bool DosFileExists(std::string_view dos_name) { return Exists(HostPath(dos_name)); }

std::string HostName(std::string_view dos_name) { return Cp866NameToHost(dos_name); }

void SetCriticalErrorHandler(CriticalErrorHook handler) { critical_handler = handler; }

void InjectDosFault(DosOperation operation, int host_error, int count) {
  faults[static_cast<int>(operation)] = Fault{host_error, count};
}

void ClearDosFaults() {
  for (Fault& f : faults) f = Fault{};
}

uint16_t DosOpen(std::string_view name, int16_t* handle) {
  return OpenHost(name, O_RDONLY, DosOperation::kOpen, handle);
}

uint16_t DosCreate(std::string_view name, int16_t* handle) {
  return OpenHost(name, O_WRONLY | O_CREAT | O_TRUNC, DosOperation::kCreate, handle);
}

uint16_t DosCreateReplacing(std::string_view name, int16_t* handle) {
  ReplacingPlan plan = PlanReplacing(HostPath(name));
  if (plan.target.empty()) return DosCreate(name, handle);
  uint16_t result = OpenHost(name, O_WRONLY | O_CREAT | O_TRUNC, DosOperation::kCreate, handle, &plan);
  // A file that may be written in a folder that may not: written directly.
  if (result == kDosAccessDenied && access(plan.target.c_str(), W_OK) == 0) return DosCreate(name, handle);
  return result;
}

bool DosSameFile(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  return stat(HostPath(a).c_str(), &sa) == 0 && stat(HostPath(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

namespace {

// Reads into `dest` (room for `room` bytes) until `wanted` bytes have come or
// the file ends; *got counts them. A device error is the program's: the
// handler may retry, fail, or ignore, which makes the `wanted` bytes zeros
// past what came and moves the file past them.
uint16_t ReadHost(int16_t handle, uint8_t* dest, std::size_t room, std::size_t wanted, std::size_t* got) {
  const int fd = host_fd[handle];
  *got = 0;
  while (*got < wanted) {
    ssize_t n = ReadOnce(fd, dest + *got, room - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      switch (AskHandler(error, DosOperation::kRead, DeviceInfoOfHandle(handle))) {
        case Answer::kRetry: continue;
        case Answer::kIgnore:
          PassOver(fd, dest + *got, static_cast<uint16_t>(wanted - *got));
          *got = wanted;
          return kDosOk;
        case Answer::kFail: return kDosFailOnCriticalError;
        case Answer::kNone: return ErrorFromErrno(error);
      }
    }
    if (n == 0) break;
    *got += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

}  // namespace

uint16_t DosRead(int16_t handle, void* buffer, uint16_t n, uint16_t* done) {
  ServiceFrontendWhileWorking();
  *done = 0;
  if (FdOf(handle) < 0) return kDosInvalidHandle;
  auto* p = static_cast<uint8_t*>(buffer);
  ReadAhead& ra = read_ahead[handle];
  // An injected fault belongs to this read: it goes to the host.
  if (faults[static_cast<int>(DosOperation::kRead)].count > 0) DropReadAhead(handle);
  std::size_t served = ra.on ? TakeBuffered(ra, p, n) : 0;
  const std::size_t rest = n - served;
  std::size_t got = 0;
  uint16_t result = kDosOk;
  if (rest == 0) {
  } else if (!ra.on || rest >= kReadAheadBytes) {
    result = ReadHost(handle, p + served, rest, rest, &got);
  } else {
    ra.bytes.resize(kReadAheadBytes);
    result = ReadHost(handle, ra.bytes.data(), kReadAheadBytes, rest, &ra.fill);
    ra.position = 0;
    got = TakeBuffered(ra, p + served, rest);
  }
  *done = static_cast<uint16_t>(served + got);
  return result;
}

uint16_t DosWrite(int16_t handle, const void* buffer, uint16_t n, uint16_t* done) {
  ServiceFrontendWhileWorking();
  *done = 0;
  int fd = FdOf(handle);
  if (fd < 0) return kDosInvalidHandle;
  auto* p = static_cast<const uint8_t*>(buffer);
  while (*done < n) {
    ssize_t put = WriteOnce(fd, p + *done, n - *done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      const int error = errno;
      switch (AskHandler(error, DosOperation::kWrite, DeviceInfoOfHandle(handle))) {
        case Answer::kRetry: continue;
        case Answer::kIgnore:
          PassOver(fd, nullptr, static_cast<uint16_t>(n - *done));
          *done = n;
          return kDosOk;
        case Answer::kFail: return kDosFailOnCriticalError;
        case Answer::kNone: break;
      }
      if (error == ENOSPC || error == EDQUOT) break;
      return ErrorFromErrno(error);
    }
    if (put == 0) break;
    *done = static_cast<uint16_t>(*done + put);
  }
  if (*done > 0) DropReadAheadOf(read_ahead[handle].device, read_ahead[handle].inode);
  return kDosOk;
}

namespace {

// A file of DosCreateReplacing takes its place when `keep` is set, else goes.
uint16_t CloseHandle(int16_t handle, bool keep) {
  int fd = FdOf(handle);
  if (fd < 0) return kDosInvalidHandle;
  host_fd[handle] = -1;
  read_ahead[handle] = ReadAhead{};
  Replacement r = std::move(replacement[handle]);
  replacement[handle] = Replacement{};
  uint16_t result = close(fd) == 0 ? uint16_t{kDosOk} : ErrorFromErrno(errno);
  if (r.temporary.empty()) return result;
  // A file whose close failed may not hold what was written: it goes too.
  if (keep && result == kDosOk && rename(r.temporary.c_str(), r.target.c_str()) == 0) return result;
  if (keep && result == kDosOk) result = ErrorFromErrno(errno);
  unlink(r.temporary.c_str());
  return result;
}

}  // namespace

uint16_t DosClose(int16_t handle) { return CloseHandle(handle, true); }

uint16_t DosCloseDiscarding(int16_t handle) { return CloseHandle(handle, false); }

void DosForgetReadAhead() {
  for (int16_t h = kFirstFileHandle; h < kHandleCount; ++h)
    if (host_fd[h] >= 0) DropReadAhead(h);
}

void DosCloseAll() {
  for (int16_t h = kFirstFileHandle; h < kHandleCount; ++h)
    if (host_fd[h] >= 0) DosCloseDiscarding(h);
}

uint16_t DosFileLength(int16_t handle, int32_t* length) {
  int fd = FdOf(handle);
  if (fd < 0) return kDosInvalidHandle;
  off_t here = lseek(fd, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : lseek(fd, 0, SEEK_END);
  if (end < 0 || lseek(fd, here, SEEK_SET) < 0) return ErrorFromErrno(errno);
  if (end > INT32_MAX) return kDosAccessDenied;  // beyond what a DOS file can hold
  *length = static_cast<int32_t>(end);
  return kDosOk;
}

uint16_t DosGetFileTime(int16_t handle, uint16_t* date, uint16_t* time) {
  int fd = FdOf(handle);
  if (fd < 0) return kDosInvalidHandle;
  struct stat st;
  if (fstat(fd, &st) != 0) return ErrorFromErrno(errno);
  struct tm t;
  if (!localtime_r(&st.st_mtime, &t)) return kDosGeneralFailure;
  int year = t.tm_year + 1900;
  if (year < 1980) {  // DOS dates begin in 1980
    *date = (1 << 5) | 1;
    *time = 0;
    return kDosOk;
  }
  if (year > 2107) year = 2107;
  *date = static_cast<uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  *time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
  return kDosOk;
}

}  // namespace pc
