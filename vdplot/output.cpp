/*
 * Formats numbers into a caller's buffer and puts finished text into an output file. Small numbers
 * are copied from tables built at compile time, larger ones are written two digits at a time. An
 * output goes to standard output, straight into a device or pipe, or into a temporary file beside
 * the target. The calls run Open, then Write or Drain, then Commit, which renames the temporary
 * file over the target; without a successful Commit the destructor removes it and the target stays
 * as it was.
 */
#include "vdplot/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vdplot {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int DigitCount(uint64_t v) {
  int n = 1;
  // The test on n comes first: at 20 digits, the most a uint64_t can have, limit has already
  // wrapped round. Zero counts as one digit.
  for (uint64_t limit = 10; n < 20 && v >= limit; limit *= 10) ++n;
  return n;
}

// The decimal digits of v at p, written from the last two at a time.
template <typename Unsigned>
char* WriteDigits(char* p, Unsigned v) {
  // The length is needed first because the digits are filled in from the back: 12345 takes five
  // places, gets 45, then 23, and the remaining 1 goes in front.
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
  // Zeroed, so each size starts at 0 and counts up as digits are added.
  ShortTable table{};
  for (unsigned v = 0; v < 1000; ++v) {
    ShortText& t = table[v];
    const char digits[3] = {static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                            static_cast<char>('0' + v % 10)};
    // Leading zeros to leave out: 7 skips two, 42 skips one, and 0 skips two so that a single "0"
    // remains.
    unsigned skip = padded ? 0 : v >= 100 ? 0 : v >= 10 ? 1 : 2;
    for (unsigned i = skip; i < 3; ++i) t.text[t.size++] = digits[i];
  }
  return table;
}

// Thousandths as decimals without trailing zeros: "", ".5", ".25", ".125".
constexpr ShortTable MakeFractionTable() {
  ShortTable table{};
  // Entry 0 keeps size 0, so whole millimetres get no decimal point.
  for (unsigned v = 1; v < 1000; ++v) {
    ShortText& t = table[v];
    t.text[0] = '.';
    t.text[1] = static_cast<char>('0' + v / 100);
    t.text[2] = static_cast<char>('0' + v / 10 % 10);
    t.text[3] = static_cast<char>('0' + v % 10);
    t.size = v % 10 != 0 ? 4 : v % 100 != 0 ? 3 : 2;
  }
  return table;
}

constexpr ShortTable kWhole = MakeWholeTable(false);
constexpr ShortTable kPadded = MakeWholeTable(true);
constexpr ShortTable kFraction = MakeFractionTable();

// Copies all four bytes: the room for a number covers them.
char* WriteShort(char* p, const ShortText& t) {
  // A fixed size makes this a single small copy. Bytes beyond t.size are overwritten by whatever
  // follows, but the buffer needs room for four bytes from p even when the text is shorter or
  // empty.
  std::memcpy(p, t.text, 4);
  return p + t.size;
}

// Numbers below a million, as most coordinates are, from the tables.
char* WriteUnsigned(char* p, uint64_t v) {
  if (v < 1000) return WriteShort(p, kWhole[v]);
  if (v < 1000000) {
    // The lower three digits must be padded: 12034 is "12" followed by "034", not "34".
    p = WriteShort(p, kWhole[v / 1000]);
    return WriteShort(p, kPadded[v % 1000]);
  }
  // Values that fit 32 bits are divided in 32 bits, which is cheaper on many processors.
  return v <= UINT32_MAX ? WriteDigits(p, static_cast<uint32_t>(v)) : WriteDigits(p, v);
}

uint64_t Magnitude(int64_t v) {
  // Negating after the conversion to unsigned is defined even for INT64_MIN, whose magnitude does
  // not fit int64_t.
  return v < 0 ? 0u - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

char* WriteInt(char* p, int64_t v) {
  if (v < 0) *p++ = '-';
  return WriteUnsigned(p, Magnitude(v));
}

char* WriteMm(char* p, int64_t micrometres, bool leading_zero) {
  uint64_t m = Magnitude(micrometres);
  uint64_t whole = m / 1000;
  uint32_t fraction = static_cast<uint32_t>(m % 1000);
  if (micrometres < 0) *p++ = '-';
  // The whole part is left out only when decimals follow: -250 gives "-.25", or "-0.25" with
  // leading_zero, while 0 still gives "0".
  if (whole > 0 || fraction == 0 || leading_zero) p = WriteUnsigned(p, whole);
  return WriteShort(p, kFraction[fraction]);
}

void TextOut::PutFixed(double v, int decimals) {
  char text[64];
  if (!std::isfinite(v)) v = 0;
  int n = std::snprintf(text, sizeof text, "%.*f", decimals, v);
  if (n <= 0 || n >= static_cast<int>(sizeof text)) return;
  std::string_view s(text, static_cast<std::size_t>(n));
  // Zeros are trimmed only after a decimal point, or "100" would shrink to "1". "2.500" becomes
  // "2.5", and "3.000" loses its point too.
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
  }
  // A small negative value can round to "-0.00", which the trimming leaves as "-0".
  if (s == "-0") s = "0";
  Put(s);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  // Standard output belongs to the process and is left open. After a successful Commit of a file
  // there is neither a descriptor nor a temporary name left, so calling this again does nothing.
  if (fd_ >= 0 && fd_ != 1) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  fd_ = -1;
}

bool OutputFile::Open(const std::string& target) {
  target_ = target;
  error_.clear();
  if (target == "-") {
    fd_ = 1;
    return true;
  }
  struct stat st;
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A device or a pipe is written in place: a file renamed over it would
    // take its place.
    fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = target + ": cannot write: " + std::strerror(errno);
      return false;
    }
    return true;
  }
  std::string pattern = target + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) {
    error_ = target + ": cannot write: " + std::strerror(errno);
    return false;
  }
  // Set only once the file exists, since a name in temp_ tells Discard to remove it and Commit to
  // rename it.
  temp_ = name.data();
  // The mode a plain new file would have.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  return true;
}

bool OutputFile::Write(const char* data, std::size_t n) {
  while (n > 0) {
    // write may take fewer bytes than asked for, so data and n move on by what was taken.
    ssize_t w = ::write(fd_, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      error_ = target_ + ": cannot write: " + std::strerror(errno);
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool OutputFile::Drain(TextOut* text) {
  std::string_view v = text->View();
  text->Clear();
  return Write(v.data(), v.size());
}

bool OutputFile::Commit() {
  if (fd_ == 1) return true;
  int fd = fd_;
  // Forgotten before the close, so that Discard cannot close the same descriptor twice if close
  // reports an error.
  fd_ = -1;
  if (::close(fd) != 0) {
    error_ = target_ + ": cannot write: " + std::strerror(errno);
    Discard();
    return false;
  }
  if (temp_.empty()) return true;  // written in place
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = target_ + ": cannot write: " + std::strerror(errno);
    Discard();
    return false;
  }
  temp_.clear();
  return true;
}

std::string DefaultOutputName(const std::string& input, const std::string& extension) {
  std::size_t slash = input.rfind('/');
  std::size_t dot = input.rfind('.');
  // A dot in a directory name is no extension, nor is one that begins the name after a slash. With
  // ".svg", "out/map.plt" gives "out/map.svg" and "v1.2/map" gives "v1.2/map.svg".
  bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? input.substr(0, dot) : input) + extension;
}

}  // namespace vdplot
