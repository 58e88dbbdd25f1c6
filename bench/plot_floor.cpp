// The floor of vdpen /B: the same plot bytes by a small loop. It reads the
// whole drawing, checks it in one pass over memory, then writes the plot file
// in the drawing's order through a 32768-byte buffer.
// plot_floor DRAWING.vd OUTPUT.plt [WIDTH_IN_TENTHS]
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fonts/strokefont.h"

namespace {

// Turns each drawing command into plotter text, with lengths carried as integer thousandths from
// scaling to printing. Input is a cursor over the loaded bytes, used first by HeaderEnd, then by
// Valid, then rewound by main for the writing pass. Because Valid has already checked that every
// command is complete, that last pass reads without bounds tests. Point formats through Number and
// the digit tables straight into Output's buffer, which must be flushed once more at the end.
struct Input {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  // Little-endian on any host. It checks no bounds, so the caller must know that two bytes remain.
  int16_t Word() {
    int16_t w = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return w;
  }
};

bool ReadWhole(const char* name, std::vector<uint8_t>& bytes) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return false;
  uint8_t chunk[1 << 16];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  close(fd);
  return true;
}

// The header's end, or 0 when the header is broken.
size_t HeaderEnd(Input& in) {
  if (in.bytes.size() < 3) return 0;
  in.at = 0;
  int16_t first = in.Word();
  // A nonzero first word means the short three-byte header; zero means five bytes followed by two
  // NUL-terminated names.
  if (first != 0) return 3;
  size_t at = 5;
  for (int name = 0; name < 2; ++name) {
    while (at < in.bytes.size() && in.bytes[at] != 0) ++at;
    // The increment also steps over the NUL, so the next name, or the first command, starts right
    // after it.
    if (at++ >= in.bytes.size()) return 0;
  }
  return at;
}

int16_t Magnitude(int16_t v) { return static_cast<int16_t>(v < 0 ? -v : v); }

// The signs choose the command: w > 0 draws a line, w < 0 with y > 0 moves, and both negative
// place a character, whose code follows in one more byte. Magnitudes are stored one too high, so
// that zero can never be a coordinate. A colour must come before the first of these.
bool Valid(Input& in, size_t start) {
  const size_t size = in.bytes.size();
  bool coloured = false;
  for (in.at = start; in.at < size;) {
    if (size - in.at < 2) return false;
    int16_t w = in.Word();
    if (w >= 32001) {
      if (w > 32016) return false;
      coloured = true;
      continue;
    }
    if (!coloured || w == 0 || size - in.at < 2) return false;
    int16_t y = in.Word();
    if (y == 0 || Magnitude(w) - 1 > 32000 || Magnitude(y) - 1 > 24000 || (w > 0 && y < 0)) return false;
    // The end test must come first, as the code byte is read and stepped over within the condition
    // itself.
    if (w < 0 && y < 0 && (in.at == size || in.bytes[in.at++] < 32)) return false;
  }
  return true;
}

struct Output {
  int fd;
  char buffer[32768];
  size_t fill = 0;
  void Flush() {
    if (write(fd, buffer, fill) != static_cast<ssize_t>(fill)) std::exit(1);
    fill = 0;
  }
  char* Room() {
    // 40 bytes hold the longest Point line: two numbers of at most 12 characters and 6 more.
    if (sizeof buffer - fill < 40) Flush();
    return buffer + fill;
  }
};

// Digits of 0..999 and fractions .001 to .999 without their trailing zeros,
// four bytes each and a length.
struct Digits {
  char whole[1000][4];
  char fraction[1000][4];
  uint8_t whole_length[1000], fraction_length[1000];
  Digits() {
    for (int i = 0; i < 1000; ++i) {
      std::snprintf(whole[i], 4, "%d", i);
      whole_length[i] = static_cast<uint8_t>(i >= 100 ? 3 : i >= 10 ? 2 : 1);
      char text[5];
      std::snprintf(text, sizeof text, ".%03d", i);
      // Copied without its NUL, since the four characters fill the entry: 250 is stored as ".250"
      // with length 3 and prints as ".25".
      for (int j = 0; j < 4; ++j) fraction[i][j] = text[j];
      fraction_length[i] = static_cast<uint8_t>(i % 10 ? 4 : i % 100 ? 3 : 2);
    }
  }
};
const Digits digits;

char* Number(char* p, int32_t v) {
  if (v < 0) *p++ = '-';
  // Negating as unsigned keeps the most negative value from overflowing.
  uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  uint32_t whole = m / 1000, fraction = m % 1000;
  if (whole >= 1000) {
    // The thousands go out first, passed as if they were thousandths: for v = 12345678, whole is
    // 12345 and the call gets 12000, which prints "12".
    p = Number(p, static_cast<int32_t>(whole / 1000 * 1000));
    whole %= 1000;
    for (int i = whole >= 100 ? 0 : whole >= 10 ? 1 : 2; i > 0; --i) *p++ = '0';
  }
  if (whole > 0 || fraction == 0) {
    // Four bytes are copied whatever the length; the next write covers the surplus.
    std::memcpy(p, digits.whole[whole], 4);
    p += digits.whole_length[whole];
  }
  if (fraction != 0) {
    std::memcpy(p, digits.fraction[fraction], 4);
    p += digits.fraction_length[fraction];
  }
  return p;
}

void Point(Output& out, bool down, int32_t x, int32_t y) {
  char* p = out.Room();
  char* start = p;
  *p++ = down ? 'P' : 'M';
  *p++ = 'A';
  *p++ = ' ';
  p = Number(p, x);
  *p++ = ',';
  p = Number(p, y);
  *p++ = '\r';
  *p++ = '\n';
  out.fill += static_cast<size_t>(p - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: plot_floor DRAWING.vd OUTPUT.plt [WIDTH_IN_TENTHS]\n");
    return 1;
  }
  const int32_t width = argc > 3 ? std::atoi(argv[3]) : 1600, height = width * 3 / 4;
  Input in;
  if (!ReadWhole(argv[1], in.bytes)) return 1;
  size_t start = HeaderEnd(in);
  // Tested before the output is opened, so a broken drawing leaves an existing plot file
  // untouched.
  if (start == 0 || !Valid(in, start)) return 3;
  const int16_t ymax = static_cast<int16_t>(in.bytes[0] | in.bytes[1] << 8) == 0
                           ? static_cast<int16_t>(in.bytes[2] | in.bytes[3] << 8)
                           : static_cast<int16_t>(in.bytes[0] | in.bytes[1] << 8);
  static Output out;
  out.fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out.fd < 0) return 1;
  const char scale[] = "SC .03937,.03937\r\n";
  char* p = out.Room();
  for (const char* s = scale; *s; ++s) *p++ = *s;
  out.fill += sizeof scale - 1;
  for (in.at = start; in.at < in.bytes.size();) {
    int16_t w = in.Word();
    if (w >= 32001) {
      p = out.Room();
      // Colours 0 to 15 need at most seven characters and the NUL.
      int n = std::snprintf(p, 8, "SP %d\r\n", w - 32001);
      out.fill += static_cast<size_t>(n);
      continue;
    }
    int16_t y = in.Word();
    int32_t px = (Magnitude(w) - 1) * width / 320;
    // Flips the axis, as y grows downward in the drawing: at the default width, y = 1 gives 24000
    // * 1200 / 240 = 120000, printed as "120".
    int32_t py = (y > 0 ? 24001 - y : y + 24001) * height / 240;
    if (y > 0) {
      Point(out, w > 0, px, py);
      continue;
    }
    uint8_t k = in.bytes[in.at++];
    if (k == 32) continue;
    for (const int8_t* b = StrokeGlyph(symbset, k); *b != 0; ++b) {
      // Each stroke byte packs a grid point, its sign telling pen down or up: -19 gives n = 18,
      // column 2, row 2, pen up.
      int32_t n = (*b < 0 ? -*b : *b) - 1, column = n % 8, row = n / 8;
      int32_t dx = column * width * 50 / 320;
      // Row 15 lies at the character's own y, and smaller rows fall below it on the plot.
      int32_t dy = ymax == 479 ? (row - 15) * height * 2 / 9
                   : ymax == 349 ? (row - 15) * height * 32 / 105 : (row - 15) * height * 4 / 15;
      Point(out, *b > 0, px + dx, py + dy);
    }
  }
  out.Flush();
  // Closing can still report a failed write, so its result decides the exit status.
  return close(out.fd) == 0 ? 0 : 1;
}
