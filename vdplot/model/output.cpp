/*
 * Formats numbers fast, writes output files so that a failed or interrupted run leaves an existing
 * regular target whole, and makes text fit to show. An OutputFile writes to a temporary file
 * beside the target, and Commit renames it into place; until then Discard, which the destructor
 * also calls, removes it. The temporary names also stand in a fixed global table, from which a
 * signal handler deletes them. Changes to that table are made with the signals blocked.
 */
#include "vdplot/model/output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/base/codepage.h"

namespace vdplot {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int DigitCount(uint64_t v) {
  int n = 1;
  // The longest 64-bit number has 20 digits. The test on n stops the loop before the limit, which
  // wraps after 10^19, is compared again.
  for (uint64_t limit = 10; n < 20 && v >= limit; limit *= 10) ++n;
  return n;
}

// The decimal digits of v at p, written from the last two at a time.
template <typename Unsigned>
char* WriteDigits(char* p, Unsigned v) {
  // The length is counted first so that the digits can be filled in from the right: 1234567 is
  // written as 67, 45, 23 and then 1.
  char* end = p + DigitCount(v);
  char* b = end;
  while (v >= 100) {
    b -= 2;
    std::memcpy(b, kDigitPairs + 2 * static_cast<unsigned>(v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    std::memcpy(b - 2, kDigitPairs + 2 * static_cast<unsigned>(v), 2);
  } else {
    b[-1] = static_cast<char>('0' + v);
  }
  return end;
}

// A number's text of up to four bytes, written in one copy.
struct ShortText {
  char text[4];
  uint8_t size;
};
using ShortTable = std::array<ShortText, 1000>;

// "0" to "999"; with `padded` always three digits, "000" to "999".
constexpr ShortTable MakeWholeTable(bool padded) {
  ShortTable table{};
  for (unsigned v = 0; v < 1000; ++v) {
    ShortText& t = table[v];
    const char digits[3] = {static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                            static_cast<char>('0' + v % 10)};
    // The leading zeros to leave out: 7 skips two and gives "7", 42 skips one, and padded 7 stays
    // "007".
    unsigned skip = padded ? 0 : v >= 100 ? 0 : v >= 10 ? 1 : 2;
    for (unsigned i = skip; i < 3; ++i) t.text[t.size++] = digits[i];
  }
  return table;
}

// Thousandths as decimals without trailing zeros: "", ".5", ".25", ".125".
constexpr ShortTable MakeFractionTable() {
  ShortTable table{};
  for (unsigned v = 1; v < 1000; ++v) {
    ShortText& t = table[v];
    t.text[0] = '.';
    t.text[1] = static_cast<char>('0' + v / 100);
    t.text[2] = static_cast<char>('0' + v / 10 % 10);
    t.text[3] = static_cast<char>('0' + v % 10);
    // 500 gives ".5", 250 gives ".25" and 125 gives ".125"; entry 0 keeps size 0 and adds nothing.
    t.size = v % 10 != 0 ? 4 : v % 100 != 0 ? 3 : 2;
  }
  return table;
}

constexpr ShortTable kWhole = MakeWholeTable(false);
constexpr ShortTable kPadded = MakeWholeTable(true);
constexpr ShortTable kFraction = MakeFractionTable();

// Copies all four bytes: the room for a number covers them.
char* WriteShort(char* p, const ShortText& t) {
  std::memcpy(p, t.text, 4);
  // Steps over the real text only, so the next write covers the surplus bytes.
  return p + t.size;
}

// Numbers below a million, as most coordinates are, from the tables.
char* WriteUnsigned(char* p, uint64_t v) {
  if (v < 1000) return WriteShort(p, kWhole[v]);
  if (v < 1000000) {
    p = WriteShort(p, kWhole[v / 1000]);
    // The lower three digits need their zeros: 12005 is "12" and "005".
    return WriteShort(p, kPadded[v % 1000]);
  }
  return v <= UINT32_MAX ? WriteDigits(p, static_cast<uint32_t>(v)) : WriteDigits(p, v);
}

uint64_t Magnitude(int64_t v) {
  // Negated as unsigned, since the lowest 64-bit value has no positive counterpart.
  return v < 0 ? 0u - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

char* WriteInt(char* p, int64_t v) {
  if (v < 0) *p++ = '-';
  return WriteUnsigned(p, Magnitude(v));
}

// Writes -1500 as "-1.5", and 500 as "0.5" or, without the leading zero, ".5". The sign comes from
// the whole value, as -500 has no whole part to carry it. No terminating null is added; the return
// value is the end.
char* WriteMm(char* p, int64_t micrometres, bool leading_zero) {
  uint64_t m = Magnitude(micrometres);
  uint64_t whole = m / 1000;
  uint32_t fraction = static_cast<uint32_t>(m % 1000);
  if (micrometres < 0) *p++ = '-';
  if (whole > 0 || fraction == 0 || leading_zero) p = WriteUnsigned(p, whole);
  return WriteShort(p, kFraction[fraction]);
}

void TextOut::PutFixed(double v, int decimals) {
  char text[64];
  if (!std::isfinite(v)) v = 0;
  int n = std::snprintf(text, sizeof text, "%.*f", decimals, v);
  if (n <= 0 || n >= static_cast<int>(sizeof text)) return;
  std::string_view s(text, static_cast<std::size_t>(n));
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
  }
  // A small negative such as -0.0001 to three decimals is trimmed to "-0".
  if (s == "-0") s = "0";
  Put(s);
}

// ---- Temporary files removed on a signal ----

namespace {

// The temporary files being written, for the signal handler: fixed slots, so
// that it needs no memory of its own.
constexpr int kTempSlots = 4;
struct TempSlot {
  char path[4096];
  // The handler may run between any two instructions, and this is the type the language lets it
  // read.
  volatile sig_atomic_t used;
};
TempSlot temp_slots[kTempSlots];
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Uses only calls allowed in a signal handler. With the default action restored, raising the
// signal again ends the process by that signal, so its parent sees the true cause.
void RemoveTempsAndDie(int signal_number) {
  for (TempSlot& slot : temp_slots)
    if (slot.used) ::unlink(slot.path);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void InstallCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal_number : kCleanedSignals) {
    struct sigaction old {};
    ::sigaction(signal_number, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // nohup's SIGHUP stays ignored
    struct sigaction action {};
    action.sa_handler = RemoveTempsAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

// The cleaned signals held off while the slots change.
struct SignalsHeld {
  sigset_t old;
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kCleanedSignals) sigaddset(&set, signal_number);
    ::sigprocmask(SIG_BLOCK, &set, &old);
  }
  // Puts back the earlier mask and does not simply unblock, so holds can nest: when Commit fails,
  // Discard holds the signals again inside Commit's own hold.
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old, nullptr); }
};

// mkstemp beside `target`, the name kept in a slot; -1 with errno.
int CreateTemp(const std::string& target, std::string* temp, int* slot_index) {
  // In the target's own folder, so that the later rename normally stays within one file system.
  std::string pattern = target + ".XXXXXX";
  if (pattern.size() >= sizeof temp_slots[0].path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  InstallCleanup();
  // Without this a signal between mkstemp and the setting of `used` would leave the file behind.
  SignalsHeld held;
  int free_slot = -1;
  for (int i = 0; i < kTempSlots && free_slot < 0; ++i)
    if (!temp_slots[i].used) free_slot = i;
  if (free_slot < 0) {
    errno = EMFILE;
    return -1;
  }
  TempSlot& slot = temp_slots[free_slot];
  // mkstemp replaces the X's in place, so the slot ends up with the real name.
  std::memcpy(slot.path, pattern.c_str(), pattern.size() + 1);
  int fd = ::mkstemp(slot.path);
  if (fd < 0) return -1;
  slot.used = 1;
  *temp = slot.path;
  *slot_index = free_slot;
  return fd;
}

void ReleaseSlot(int* slot_index) {
  if (*slot_index >= 0) temp_slots[*slot_index].used = 0;
  *slot_index = -1;
}

// The file a chain of symbolic links ends at (which may not exist yet).
std::string FollowLinks(std::string path) {
  // The bound ends a circle of links.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // Some links report a size of 0, hence the 255. The spare bytes let a link that has grown
    // since lstat show itself by filling the buffer.
    std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size() - 1);
    if (n < 0 || static_cast<std::size_t>(n) >= link.size() - 1) return path;
    std::string to(link.data(), static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    // A relative link counts from the folder it lies in: a/b pointing to ../c becomes a/../c.
    path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  return path;
}

}  // namespace

FileId IdOfDescriptor(int fd) {
  FileId id;
  struct stat st;
  // Only regular files get an identity, so pipes and terminals never count as the input being
  // replaced.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.known = true;
  }
  return id;
}

FileId IdOfPath(const std::string& path) {
  if (path == "-") return IdOfDescriptor(0);
  FileId id;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.known = true;
  }
  return id;
}

// Compares device and inode, not names, so another path, a link or a redirected standard output is
// recognised as the same file.
bool ReplacesInput(const std::string& target, const FileId& input) {
  if (!input.known) return false;
  struct stat st;
  int r = target == "-" ? ::fstat(1, &st) : ::stat(target.c_str(), &st);
  return r == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == input.device &&
         static_cast<uint64_t>(st.st_ino) == input.inode;
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  // Standard output belongs to the process and stays open.
  if (fd_ >= 0 && fd_ != 1) ::close(fd_);
  if (!temp_.empty()) {
    SignalsHeld held;
    ::unlink(temp_.c_str());
    ReleaseSlot(&temp_slot_);
  }
  temp_.clear();
  fd_ = -1;
}

bool OutputFile::Fail() {
  // The message is made before Discard, whose own calls may change errno.
  error_ = shown_ + ": cannot write: " + std::strerror(errno);
  Discard();
  return false;
}

bool OutputFile::Open(const std::string& target) {
  error_.clear();
  shown_ = Visible(target);
  if (target == "-") {
    target_ = target;
    fd_ = 1;
    return true;
  }
  // The rename must replace the file a link points to, not the link itself.
  target_ = FollowLinks(target);
  struct stat st;
  bool exists = ::stat(target_.c_str(), &st) == 0;
  // A folder goes on to the temporary file and fails at Commit, as a file cannot be renamed over
  // it.
  if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A device or a pipe is written in place: a file renamed over it would
    // take its place.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    return fd_ >= 0 || Fail();
  }
  fd_ = CreateTemp(target_, &temp_, &temp_slot_);
  if (fd_ < 0) return Fail();
  // mkstemp gives access to the owner alone, so both branches set a mode. The owner is set before
  // the mode because changing it may clear the set-user-ID bits.
  if (exists && S_ISREG(st.st_mode)) {
    // The target's mode and owner, as far as we may give them.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
    ::fchmod(fd_, st.st_mode & 07777);
  } else {
    // The mode a plain new file would have.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
  return true;
}

// One write may take only part of the data, so the loop goes on with the rest. A failure leaves
// the temporary file to Discard.
bool OutputFile::Write(const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd_, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      error_ = shown_ + ": cannot write: " + std::strerror(errno);
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool OutputFile::Drain(TextOut* text) {
  // The view is written after Clear, which must therefore leave the bytes in place. The text is
  // emptied even if the write fails.
  std::string_view v = text->View();
  text->Clear();
  return Write(v.data(), v.size());
}

bool OutputFile::Commit() {
  if (fd_ == 1) return true;
  int fd = fd_;
  // Forgotten before closing, so that Discard does not close the same number twice on failure.
  fd_ = -1;
  // Some file systems report a failed write only here, so the target is not replaced before this
  // succeeds.
  if (::close(fd) != 0) return Fail();
  if (temp_.empty()) return true;  // written in place
  SignalsHeld held;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail();
  ReleaseSlot(&temp_slot_);
  // With no name left, the destructor has nothing to delete.
  temp_.clear();
  return true;
}

// Control bytes become visible characters, so that a file name cannot steer the terminal. Other
// bytes pass unchanged.
std::string Visible(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      pc::AppendUtf8(shown, pc::Cp866ScreenCharacter(b));
    } else if (b == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x80 &&
               static_cast<uint8_t>(text[i + 1]) <= 0x9F) {
      pc::AppendUtf8(shown, 0xFFFD);  // a C1 control in UTF-8
      ++i;
    } else {
      shown += static_cast<char>(b);
    }
  }
  return shown;
}

std::string DefaultOutputName(const std::string& input, const std::string& extension) {
  std::size_t slash = input.rfind('/');
  std::size_t dot = input.rfind('.');
  // The dot must lie in the last part of the path and not begin it: out.d/plan.plt loses .plt,
  // while out.d/plan and out.d/.plan are only added to.
  bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? input.substr(0, dot) : input) + extension;
}

OwnFile ReadOwnFile(const std::string& path, std::size_t limit, std::string* text,
                    std::string* error) {
  // Non-blocking, so that opening a FIFO never waits for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A missing file is a result of its own, with no error text.
  if (fd < 0 && errno == ENOENT) return OwnFile::kMissing;
  struct stat st;
  std::string why;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    why = "too large (" + std::to_string(st.st_size) + " bytes)";
  }
  // Runs only if no reason to refuse was found above.
  for (char buf[1 << 14]; why.empty();) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::strerror(errno);
    if (n <= 0) break;
    text->append(buf, static_cast<std::size_t>(n));
    // Checked again while reading, as the file may grow after fstat. A refusal here leaves what
    // was read in `text`.
    if (text->size() > limit) why = "too large";
  }
  if (fd >= 0) ::close(fd);
  if (why.empty()) return OwnFile::kRead;
  *error = Visible(path) + ": " + why;
  return OwnFile::kRefused;
}

}  // namespace vdplot
