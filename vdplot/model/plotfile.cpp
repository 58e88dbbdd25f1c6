#include "vdplot/model/plotfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vdplot {

namespace {

constexpr std::size_t kChunk = 1 << 20;
// Far longer than any line of the format; a longer one is not a plot file.
constexpr std::size_t kMaxLine = 4096;
// Bytes after the text and its NUL that the line parser may read (and ignore).
constexpr std::size_t kReadPast = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return p;
}

// The text of a number ends at a comma, a blank or the end of the line.
const char* NumberEnd(const char* p, const char* end) {
  while (p < end && *p != ',' && *p != ' ' && *p != '\t') ++p;
  return p;
}

// 0 a number, 1 not a number, 2 a number too large for 32 bits.
int ParseNumber(const char* p, const char* end, int32_t* micrometres) {
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int64_t whole = 0;
  int digits = 0;
  bool too_large = false;
  for (; p < end && IsDigit(*p); ++p, ++digits) {
    whole = whole * 10 + (*p - '0');
    if (whole > INT32_MAX / 1000 + 1) {
      too_large = true;
      whole = INT32_MAX / 1000 + 1;
    }
  }
  int64_t fraction = 0;
  if (p < end && *p == '.') {
    ++p;
    int places = 0;
    bool round_up = false;
    for (; p < end && IsDigit(*p); ++p, ++digits, ++places) {
      if (places < 3) fraction = fraction * 10 + (*p - '0');
      if (places == 3) round_up = *p >= '5';
    }
    for (; places < 3; ++places) fraction *= 10;
    if (round_up) ++fraction;
  }
  if (digits == 0 || p != end) return 1;
  int64_t value = whole * 1000 + fraction;
  if (negative) value = -value;
  if (too_large || value > INT32_MAX || value < -static_cast<int64_t>(INT32_MAX)) return 2;
  *micrometres = static_cast<int32_t>(value);
  return 0;
}

// Eight bytes of text as a little-endian word.
uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// How many of the eight bytes of `w`, from the first, are digits; 8 when all.
int LeadingDigits(uint64_t w) {
  uint64_t x = w ^ 0x3030303030303030u;  // digits become 0 to 9
  // A byte that is not a digit has its high half set here; carries only run
  // into the bytes after it, which do not count.
  uint64_t not_digit = (x | (x + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
  return not_digit == 0 ? 8 : __builtin_ctzll(not_digit) / 8;
}

// The value of the first `n` (1 to 8) bytes of `w`, all digits.
uint32_t DigitsValue(uint64_t w, int n) {
  if (n <= 4) {  // most numbers: half the steps
    uint32_t v = (static_cast<uint32_t>(w) << (8 * (4 - n))) & 0x0F0F0F0Fu;
    v = (v * 10 + (v >> 8)) & 0x00FF00FFu;
    return (v * 100 + (v >> 16)) & 0xFFFFu;
  }
  uint64_t v = (w << (8 * (8 - n))) & 0x0F0F0F0F0F0F0F0Fu;  // leading zeros before them
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  return static_cast<uint32_t>((v * 10000 + (v >> 32)) & 0xFFFFFFFFu);
}

// The usual number of a coordinate: an optional '-', up to six whole digits
// and up to three decimals, read eight bytes at a time. Gives the end of its
// text, or nullptr for any other form, which ParseNumber then reads. The
// text ends in a NUL at the latest and may be read 16 bytes beyond it.
// Always inlined: it is most of the time of reading a plot.
__attribute__((always_inline)) inline const char* ParsePlainNumber(const char* p,
                                                                    int32_t* micrometres) {
  bool negative = *p == '-';
  p += negative;
  uint64_t w = Load8(p);
  int whole_digits = LeadingDigits(w);
  if (whole_digits > 6) return nullptr;
  int32_t value = whole_digits == 0 ? 0 : static_cast<int32_t>(DigitsValue(w, whole_digits)) * 1000;
  p += whole_digits;
  int decimals = 0;
  if (*p == '.') {
    ++p;
    w = Load8(p);
    decimals = LeadingDigits(w);
    if (decimals > 3) return nullptr;
    static const int32_t kPlaceScale[] = {1000, 100, 10, 1};
    if (decimals > 0) value += static_cast<int32_t>(DigitsValue(w, decimals)) * kPlaceScale[decimals];
    p += decimals;
  }
  if (whole_digits + decimals == 0) return nullptr;
  *micrometres = negative ? -value : value;
  return p;
}

// A whole line of the form vdpen writes, "MA x,y" or "PA x,y" with its line
// end (CR LF or LF), in text that ends in a NUL. Gives the start of the next
// line, or nullptr when the line is of any other form or its end is not yet
// in the buffer.
const char* ParseCoordinateLine(const char* p, PlotCommand* command) {
  PlotOp op;
  if (p[0] == 'M') {
    op = PlotOp::kMove;
  } else if (p[0] == 'P') {
    op = PlotOp::kDraw;
  } else {
    return nullptr;
  }
  if (p[1] != 'A' || p[2] != ' ') return nullptr;
  int32_t x, y;
  const char* q = ParsePlainNumber(p + 3, &x);
  if (q == nullptr || *q != ',') return nullptr;
  q = ParsePlainNumber(q + 1, &y);
  if (q == nullptr) return nullptr;
  if (*q == '\r') ++q;
  if (*q != '\n') return nullptr;
  command->op = op;
  command->x = x;
  command->y = y;
  return q + 1;
}

}  // namespace

bool ParsePlotNumber(const char* begin, const char* end, int32_t* micrometres) {
  return ParseNumber(begin, end, micrometres) == 0;
}

PlotReader::PlotReader() : buffer_(1 + kReadPast, '\0') {}

PlotReader::~PlotReader() { Close(); }

void PlotReader::Close() {
  if (own_fd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  own_fd_ = false;
}

bool PlotReader::Open(const std::string& path) {
  if (path == "-") return Start(path, 0, false);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Start(path, -1, false);
    error_ = shown_ + ": cannot open: " + std::strerror(errno);
    failed_ = true;
    return false;
  }
  return Start(path, fd, true);
}

bool PlotReader::OpenDescriptor(const std::string& path, int fd) {
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0 || ::lseek(copy, 0, SEEK_SET) != 0) {
    Start(path, copy, copy >= 0);
    error_ = shown_ + ": cannot read: " + std::strerror(errno);
    failed_ = true;
    Close();
    return false;
  }
  return Start(path, copy, true);
}

// Reads from `fd`, closed at the end when `own`; -1: nothing to read.
bool PlotReader::Start(const std::string& path, int fd, bool own) {
  Close();
  name_ = path == "-" ? "(standard input)" : path;
  shown_ = Visible(name_);
  error_.clear();
  begin_ = end_ = 0;
  buffer_[0] = '\0';
  eof_ = failed_ = false;
  line_ = offset_ = size_ = 0;
  from_commands_ = false;
  commands_.clear();
  fd_ = fd;
  own_fd_ = own;
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd_, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error_ = shown_ + ": is a folder, not a plot file";
      failed_ = true;
      Close();
      return false;
    }
    if (S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
  }
  buffer_.resize(kChunk + kMaxLine + 1 + kReadPast);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return true;
}

void PlotReader::OpenText(const std::string& name, std::string text) {
  Close();
  name_ = name;
  shown_ = Visible(name_);
  error_.clear();
  failed_ = false;
  eof_ = true;
  from_commands_ = false;
  commands_.clear();
  line_ = offset_ = 0;
  size_ = text.size();
  buffer_.assign(text.begin(), text.end());
  begin_ = 0;
  end_ = buffer_.size();
  buffer_.resize(buffer_.size() + 1 + kReadPast, '\0');
}

// Moves the unread tail to the front and reads more. False at the end of the
// file or on a failed read (failed_ then set).
bool PlotReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    buffer_[end_] = '\0';
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - 1 - kReadPast - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      buffer_[end_] = '\0';
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    Fail(std::string("read failed: ") + std::strerror(errno));
    return false;
  }
}

int PlotReader::Fail(const std::string& what) {
  if (!failed_) error_ = shown_ + ":" + std::to_string(line_) + ": " + what;
  failed_ = true;
  return -1;
}

void PlotReader::OpenCommands(const std::string& name, std::vector<PlotCommand> commands) {
  OpenText(name, std::string());
  size_ = commands.size();
  commands_ = std::move(commands);
  next_command_ = 0;
  from_commands_ = true;
}

int PlotReader::Next(PlotCommand* command) {
  if (from_commands_) {
    if (next_command_ == commands_.size()) return 0;
    *command = commands_[next_command_++];
    ++line_;
    offset_ = next_command_;
    return 1;
  }
  for (;;) {
    if (failed_) return -1;
    const char* base = buffer_.data();
    const char* p = base + begin_;
    const char* end = base + end_;
    if (const char* next = ParseCoordinateLine(p, command)) {
      std::size_t consumed = static_cast<std::size_t>(next - p);
      begin_ += consumed;
      offset_ += consumed;
      ++line_;
      return 1;
    }
    const char* nl = p < end ? static_cast<const char*>(std::memchr(p, '\n', end - p)) : nullptr;
    const char* line_end = nl;
    if (static_cast<std::size_t>((nl != nullptr ? nl : end) - p) > kMaxLine) {
      ++line_;
      return Fail("line too long");
    }
    if (nl == nullptr) {
      if (Fill()) continue;
      if (failed_) return -1;
      if (p == end) return 0;
      line_end = end;  // the last line, without its line end
    }
    std::size_t consumed = static_cast<std::size_t>(line_end - p) + (nl != nullptr ? 1 : 0);
    begin_ += consumed;
    offset_ += consumed;
    ++line_;
    if (line_end > p && line_end[-1] == '\r') --line_end;
    int result = ParseLine(p, line_end, command);
    if (result != 0) return result;  // 0: a blank line, read on
  }
}

// 1 a command, 0 an empty line, -1 a bad line.
int PlotReader::ParseLine(const char* p, const char* end, PlotCommand* command) {
  const char* q = SkipBlanks(p, end);
  if (q == end) return 0;
  if (end - p < 2) return Fail("unknown command (a plot file has SC, SP, MA and PA lines)");
  char a = p[0], b = p[1];
  PlotOp op;
  if (a == 'M' && b == 'A') {
    op = PlotOp::kMove;
  } else if (a == 'P' && b == 'A') {
    op = PlotOp::kDraw;
  } else if (a == 'S' && b == 'P') {
    op = PlotOp::kPen;
  } else if (a == 'S' && b == 'C') {
    op = PlotOp::kScale;
  } else {
    return Fail("unknown command (a plot file has SC, SP, MA and PA lines)");
  }
  const char* args = p + 2;
  if (args < end && *args != ' ' && *args != '\t') {
    return Fail("unknown command (a plot file has SC, SP, MA and PA lines)");
  }
  args = SkipBlanks(args, end);

  if (op == PlotOp::kPen) {
    const char* num_end = NumberEnd(args, end);
    int32_t pen = 0;
    bool whole = num_end > args;
    for (const char* d = args; d < num_end && whole; ++d) {
      whole = IsDigit(*d);
      if (whole) pen = pen * 10 + (*d - '0');
      if (pen > kMaxPen) whole = false;
    }
    if (!whole) return Fail("SP needs a pen number from 0 to 255");
    if (SkipBlanks(num_end, end) != end) return Fail("SP takes one pen number");
    command->op = op;
    command->pen = pen;
    return 1;
  }

  // Two numbers separated by a comma.
  const char* x_end = NumberEnd(args, end);
  const char* comma = SkipBlanks(x_end, end);
  if (comma == end || *comma != ',') {
    return Fail(std::string(a == 'S' ? "SC" : a == 'M' ? "MA" : "PA") + " needs x,y");
  }
  const char* y_begin = SkipBlanks(comma + 1, end);
  const char* y_end = NumberEnd(y_begin, end);
  if (SkipBlanks(y_end, end) != end) return Fail("unexpected text after x,y");

  if (op == PlotOp::kScale) {
    // The unit must be the millimetre that every coordinate is read in.
    auto is_mm = [](const char* b0, const char* e0) {
      std::string t(b0, e0);
      return t == ".03937" || t == "0.03937";
    };
    if (!is_mm(args, x_end) || !is_mm(y_begin, y_end)) {
      return Fail("only the millimetre scale SC .03937,.03937 is supported");
    }
    command->op = op;
    return 1;
  }

  int32_t x = 0, y = 0;
  int x_result = ParseNumber(args, x_end, &x);
  int y_result = ParseNumber(y_begin, y_end, &y);
  if (x_result == 1 || y_result == 1) return Fail("bad number");
  if (x_result == 2 || y_result == 2) return Fail("coordinate out of range");
  command->op = op;
  command->x = x;
  command->y = y;
  return 1;
}

}  // namespace vdplot
