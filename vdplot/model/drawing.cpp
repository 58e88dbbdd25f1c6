/*
 * Tells what kind of input a buffer holds from its opening bytes, and gives the readers helpers
 * for rounding and for the budget message. The sniffing goes from the strictest test to the
 * loosest, so the order of the tests decides doubtful cases.
 */
#include "vdplot/model/drawing.h"

#include <cmath>
#include <cstring>

namespace vdplot {

namespace {

bool StartsWith(const char* p, const char* end, const char* word) {
  std::size_t n = std::strlen(word);
  return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// Takes the header with or without a leading zero word: bytes C7 00 01 pass, as the low byte comes
// first and gives 199. Each size test stands before the reads it covers.
bool IsVdHeader(const unsigned char* d, std::size_t size) {
  auto word = [&](std::size_t at) { return static_cast<int>(d[at] | d[at + 1] << 8); };
  auto ymax = [](int w) { return w == 199 || w == 349 || w == 479; };
  if (size >= 5 && word(0) == 0 && ymax(word(2)) && d[4] <= 2) return true;
  return size >= 3 && ymax(word(0)) && d[2] <= 2;
}

}  // namespace

InputKind SniffInput(const char* data, std::size_t size) {
  const char* p = data;
  const char* end = data + size;
  if (IsVdHeader(reinterpret_cast<const unsigned char*>(data), size)) return InputKind::kVd;
  if (StartsWith(p, end, "\xEF\xBB\xBF")) p += 3;
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  if (p < end && *p == '<') return InputKind::kSvg;
  // vdpen's lines: two letters, a blank, and no ';' on the line.
  bool plot_line = StartsWith(p, end, "SC ") || StartsWith(p, end, "SP ") ||
                   StartsWith(p, end, "MA ") || StartsWith(p, end, "PA ");
  if (plot_line) {
    const char* q = p;
    while (q < end && *q != '\n' && *q != ';') ++q;
    // "PA 100 200" is a plot line, while "PA 100,200;" is HP-GL.
    return q < end && *q == ';' ? InputKind::kHpgl : InputKind::kPlot;
  }
  // Must precede the tests below, which read *p.
  if (p == end) return InputKind::kPlot;  // empty: an empty plot
  bool letters = end - p >= 2 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) &&
                 ((p[1] >= 'A' && p[1] <= 'Z') || (p[1] >= 'a' && p[1] <= 'z'));
  if (letters || *p == 27 || *p == ';') return InputKind::kHpgl;
  return InputKind::kUnknown;
}

const char* InputKindName(InputKind kind) {
  switch (kind) {
    case InputKind::kPlot: return "plot file";
    case InputKind::kVd: return "VD drawing";
    case InputKind::kHpgl: return "HP-GL";
    case InputKind::kSvg: return "SVG";
    case InputKind::kUnknown: break;
  }
  return "unknown";
}

std::string OverBudget(const Drawing& d) {
  return "the drawing would exceed " + std::to_string(d.max_points) + " points";
}

bool ToMicrometres(double mm, int32_t* out) {
  double v = std::round(mm * 1000);
  // Checked before the cast, which is undefined out of range; the negation refuses NaN as well.
  if (!(v >= -2147483647.0 && v <= 2147483647.0)) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace vdplot
