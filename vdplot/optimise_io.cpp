/*
 * Turns plot text into strokes and an order of strokes back into plot text, with coordinates held
 * as whole micrometres. Loading cuts the file into lines and hands each to a reader, which
 * collects pen-down points into a run and adds it to the stroke set when the pen lifts, the pen
 * changes or the file ends. Writing and measuring an order both walk it through ForEachPlotPoint
 * and follow the pen number and position in the same way, starting from the origin with pen -1.
 */
#include "vdplot/optimise_io.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plot/number.h"

namespace vdplot {

namespace {

double Distance(OptPoint a, OptPoint b) {
  // Subtracting as doubles keeps far apart coordinates from overflowing int32_t.
  double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Millimetres with at most three decimals as micrometres.
bool ParseMillimetres(std::string_view& s, int32_t* out) {
  std::size_t i = 0;
  // The last operand steps past either sign, but is true only for a minus.
  bool negative = i < s.size() && (s[i] == '-' || s[i] == '+') && s[i++] == '-';
  int64_t v = 0;
  int digits = 0, decimals = -1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      if (decimals >= 0 && ++decimals > 3) return false;
      v = v * 10 + (c - '0');
      // Stopping here keeps the later scaling by up to 1000 far inside int64_t.
      if (v > 4'000'000'000LL) return false;
      ++digits;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  for (int k = decimals < 0 ? 0 : decimals; k < 3; ++k) v *= 10;
  if (negative) v = -v;
  // The range is symmetric, so INT32_MIN is refused; the tour uses that value of x (kFreeX) to
  // mark its open end.
  if (v > INT32_MAX || v < -INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  s.remove_prefix(i);
  return true;
}

void SkipBlanks(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

// One file being read: the pen-down run in progress and the figures so far.
struct Reader {
  StrokeSet* set = nullptr;
  PlotFigures* figures = nullptr;
  int pen = -1;
  OptPoint at{};
  std::vector<OptPoint> run;

  void EndRun() {
    // A run is either empty or has at least two points, because the first PA puts in the starting
    // position as well as its own point.
    if (run.size() >= 2) {
      set->Add(pen, run.data(), static_cast<uint32_t>(run.size()));
      ++figures->strokes;
    }
    run.clear();
  }

  // Returns what is wrong with the line, or nullptr.
  const char* Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    SkipBlanks(line);
    if (line.empty()) return nullptr;
    if (line.size() < 2) return "unknown command";
    std::string_view word = line.substr(0, 2);
    line.remove_prefix(2);
    // The scale is not read: coordinates are taken as millimetres whatever SC says.
    if (word == "SC") return nullptr;
    SkipBlanks(line);
    if (word == "SP") {
      int32_t n = 0;
      bool ok = !line.empty() && line.front() >= '0' && line.front() <= '9';
      // The bound on n ends the loop before n can overflow; it reaches at most 9999999, and the
      // check below refuses anything from 1000000 up.
      while (ok && !line.empty() && line.front() >= '0' && line.front() <= '9' && n < 1000000)
        n = n * 10 + (line.front() - '0'), line.remove_prefix(1);
      SkipBlanks(line);
      if (!ok || !line.empty() || n >= 1000000) return "bad pen number";
      // The finished run must be added before pen changes, or it would go to the new pen. The
      // position stays, so a PA straight after SP starts a stroke there.
      EndRun();
      pen = n;
      ++figures->pen_changes;
      return nullptr;
    }
    if (word != "MA" && word != "PA") return "unknown command";
    OptPoint p;
    if (!ParseMillimetres(line, &p.x)) return "bad x coordinate";
    SkipBlanks(line);
    if (line.empty() || line.front() != ',') return "a comma must follow x";
    line.remove_prefix(1);
    SkipBlanks(line);
    if (!ParseMillimetres(line, &p.y)) return "bad y coordinate";
    SkipBlanks(line);
    if (!line.empty()) return "unexpected text after the coordinates";
    if (word == "MA") {
      EndRun();
      figures->pen_up += Distance(at, p);
    } else {
      // The stroke begins where the pen stands, after the last MA or, failing that, at the last
      // point or the origin.
      if (run.empty()) run.push_back(at);
      run.push_back(p);
      figures->pen_down += Distance(at, p);
    }
    at = p;
    return nullptr;
  }
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool LoadPlotStrokes(const std::string& path, StrokeSet* set, PlotFigures* figures, std::string* error) {
  *set = StrokeSet{};
  *figures = PlotFigures{};
  // The closer runs on each of the early returns below.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  Reader reader;
  reader.set = set;
  reader.figures = figures;
  std::vector<char> buffer(1 << 20);
  // The start of a line whose end lies in a later chunk.
  std::string carry;
  uint64_t line_number = 0;
  auto fail = [&](const char* what) {
    *error = path + ":" + std::to_string(line_number) + ": " + what;
    return false;
  };
  for (;;) {
    std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (got == 0) break;
    std::string_view chunk(buffer.data(), got);
    for (;;) {
      std::size_t nl = chunk.find('\n');
      if (nl == std::string_view::npos) {
        carry.append(chunk);
        // The line is counted here because its newline, where counting normally happens, has not
        // been reached.
        if (carry.size() > 4096) return ++line_number, fail("line too long");
        break;
      }
      ++line_number;
      const char* wrong;
      if (carry.empty()) {
        wrong = reader.Line(chunk.substr(0, nl));
      } else {
        carry.append(chunk.substr(0, nl));
        wrong = reader.Line(carry);
        carry.clear();
      }
      if (wrong) return fail(wrong);
      chunk.remove_prefix(nl + 1);
    }
  }
  // fread returns 0 both at the end of the file and on an error; only this tells them apart.
  if (std::ferror(file.get())) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  // The last line may lack a newline.
  if (!carry.empty()) {
    ++line_number;
    if (const char* wrong = reader.Line(carry)) return fail(wrong);
  }
  // No further MA or SP comes to close a run that lasts to the end of the file.
  reader.EndRun();
  return true;
}

PlotFigures OrderFigures(const StrokeSet& set, const PlotOrder& order) {
  PlotFigures f;
  OptPoint at{};
  int pen = -1;
  ForEachPlotPoint(set, order, [&](int p_pen, OptPoint p, bool down) {
    // A point reached with the pen up starts a new path.
    if (!down) {
      ++f.strokes;
      if (p_pen != pen) ++f.pen_changes;
      pen = p_pen;
      f.pen_up += Distance(at, p);
    } else {
      f.pen_down += Distance(at, p);
    }
    at = p;
  });
  return f;
}

bool WritePlotFile(const std::string& path, const StrokeSet& set, const PlotOrder& order,
                   std::string* error) {
  // The temporary file lies beside the target, hence on the same file system, as rename requires.
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string out;
  out.reserve(1 << 20);
  bool ok = true;
  auto flush = [&]() {
    std::size_t done = 0;
    // write may take only part of the data, so the loop goes on from what is done. After a failure
    // ok stays false, and later calls just empty the buffer.
    while (ok && done < out.size()) {
      ssize_t n = ::write(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        *error = path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
        ok = false;
      } else {
        done += static_cast<std::size_t>(n);
      }
    }
    out.clear();
  };
  auto point = [&](const char* word, OptPoint p) {
    char text[16];
    out.append(word);
    out.append(text, static_cast<std::size_t>(plot_number(p.x, text)));
    out.push_back(',');
    out.append(text, static_cast<std::size_t>(plot_number(p.y, text)));
    out.append("\r\n");
  };
  out.append("SC .03937,.03937\r\n");
  int pen = -1;
  OptPoint at{};
  ForEachPlotPoint(set, order, [&](int p_pen, OptPoint p, bool down) {
    if (!down) {
      // Strokes drawn before any SP in the input have pen -1 and get no SP line here either.
      if (p_pen != pen && p_pen >= 0) out.append("SP " + std::to_string(p_pen) + "\r\n");
      pen = p_pen;
      // A path that starts where the pen already stands needs no move; for the first path that
      // place is the origin.
      if (p != at) point("MA ", p);
    } else {
      point("PA ", p);
    }
    at = p;
    if (out.size() >= (1 << 20)) flush();
  });
  flush();
  // The new file gets the mode a newly created file would have.
  mode_t mask = umask(0);
  // umask can be read only by setting it, so the old value goes straight back. mkstemp makes the
  // file for its owner alone, hence the fchmod.
  umask(mask);
  if (ok && fchmod(fd, 0666 & ~mask) != 0) {
    *error = path + ": " + std::strerror(errno);
    ok = false;
  }
  // close stands first in the condition so that it runs even after an error, while the first
  // error's message is kept.
  if (::close(fd) != 0 && ok) {
    *error = path + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace vdplot
