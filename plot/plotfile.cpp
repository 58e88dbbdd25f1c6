/*
 * Turns coordinates, pens and the scale into plot text, and reads drawing commands back with range
 * checks. plot_create hands out the writer that the plot_write functions fill and plot_close ends.
 * Points pass through PutPoint to plot_number, which copies its digits from tables built at
 * compile time. On the reading side, plot_open_source has to succeed before plot_read_command is
 * used, and plot_scale fills the glyph offsets that PlotScale looks up later.
 */
#include "plot/plotfile.h"

#include <charconv>

#include "drawing/bfile.h"
#include "pc/machine/dos.h"

namespace {

// The text of every thousandth 1 to 999 as the fraction part (".5", ".25",
// ".125") and of every whole number 0 to 999, each with its length.
struct Part {
  char text[4];
  int8_t length;
};

struct PartTables {
  Part fraction[1000];
  Part whole[1000];
};

// Entry 0 of `fraction` keeps length 0; plot_number never asks for it.
constexpr PartTables MakePartTables() {
  PartTables t{};
  for (int f = 1; f < 1000; ++f) {
    Part& p = t.fraction[f];
    p.text[0] = '.';
    p.text[1] = static_cast<char>('0' + f / 100);
    p.text[2] = static_cast<char>('0' + f / 10 % 10);
    p.text[3] = static_cast<char>('0' + f % 10);
    // Trailing zeros stay in the text but are not counted: 50 is stored as ".050" with length 3,
    // which leaves ".05".
    p.length = static_cast<int8_t>(f % 10 != 0 ? 4 : f % 100 != 0 ? 3 : 2);
  }
  for (int w = 0; w < 1000; ++w) {
    Part& p = t.whole[w];
    int n = w >= 100 ? 3 : w >= 10 ? 2 : 1;
    for (int i = n - 1, v = w; i >= 0; --i, v /= 10) p.text[i] = static_cast<char>('0' + v % 10);
    p.length = static_cast<int8_t>(n);
  }
  return t;
}

constexpr PartTables kParts = MakePartTables();

// Copies four bytes whatever the length, so `p` needs room for four. The caller writes on from the
// returned end, over the surplus.
char* PutPart(char* p, const Part& part) {
  for (int i = 0; i < 4; ++i) p[i] = part.text[i];
  return p + part.length;
}

}  // namespace

int plot_number(int32_t v, char* text) {
  // Negating as unsigned keeps the lowest value right: -2147483648 gives 2147483648, where a
  // signed negation would overflow.
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  uint32_t whole = magnitude / 1000, fraction = magnitude % 1000;
  char* p = text;
  if (v < 0) *p++ = '-';
  if (whole >= 1000) {  // a metre or more: rare enough for the plain way
    char digits[10];
    int n = 0;
    for (; whole > 0; whole /= 10) digits[n++] = static_cast<char>('0' + whole % 10);
    while (n > 0) *p++ = digits[--n];
  } else if (whole > 0 || fraction == 0) {
    // A zero whole part is dropped when a fraction follows: -266 becomes "-.266", while 0 still
    // gives "0".
    p = PutPart(p, kParts.whole[whole]);
  }
  if (fraction != 0) p = PutPart(p, kParts.fraction[fraction]);
  *p = '\0';
  return static_cast<int>(p - text);
}

PlotFailure plot_create(const std::string& plot_name, const std::string& drawing_name, PlotReport& report,
                        BfileWriter** plot) {
  *plot = nullptr;
  report.creating();
  // Writing the drawing over itself would lose it.
  if (pc::DosSameFile(plot_name, drawing_name)) {
    report.failed(kPlotCannotCreate);
    return kPlotCannotCreate;
  }
  const int16_t handle = bfile_write(BF_OPEN, 0, plot_name.c_str());
  if (handle >= 0) {
    *plot = bfile_writer(handle);
    return kPlotOk;
  }
  report.failed(kPlotCannotCreate);
  // A second report adds the cause; the returned code stays kPlotCannotCreate.
  if (handle == kDrawingNoBuffer) report.failed(kPlotNoBuffer);
  return kPlotCannotCreate;
}

PlotFailure plot_close(BfileWriter* plot) {
  // After a failed write (reported then) the close keeps no plot file.
  const bool failed_before = plot->failed;
  // The flush is skipped after an earlier failure, but the close runs in every case so that the
  // handle is given back. A flush error takes precedence over a close error.
  const bool flushed = failed_before || bfile_flush(plot) == kDrawingOk;
  const bool closed = bfile_write(BF_CLOSE, plot->handle, nullptr) == kDrawingOk;
  if (failed_before) return kPlotOk;
  if (!flushed) return kPlotWriteError;
  return closed ? kPlotOk : kPlotDiskError;
}

namespace {

// "PA -2147483.648,-2147483.648" with CR LF, and the NUL that plot_number
// leaves after its digits.
constexpr int kLongestPointLine = 3 + 12 + 1 + 12 + 2;

char* PutPoint(char* line, bool pen_down, int32_t x, int32_t y) {
  line[0] = pen_down ? 'P' : 'M';
  line[1] = 'A';
  line[2] = ' ';
  char* p = line + 3;
  // The NUL after each number lands where `p` then points, so the comma and the CR overwrite it.
  p += plot_number(x, p);
  *p++ = ',';
  p += plot_number(y, p);
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace

PlotFailure plot_write_text(BfileWriter* plot, std::string_view text) {
  const bool written = bfile_write_n(plot->handle, text.data(), static_cast<int>(text.size())) == kDrawingOk;
  return written ? kPlotOk : kPlotWriteError;
}

PlotFailure plot_write_scale(BfileWriter* plot) { return plot_write_text(plot, "SC .03937,.03937\r\n"); }

PlotFailure plot_write_pen(BfileWriter* plot, int16_t colour) {
  char line[16] = "SP ";
  // The limit holds back two bytes for CR LF. An int16_t needs at most six characters, so the
  // conversion always fits.
  char* end = std::to_chars(line + 3, line + sizeof line - 2, colour).ptr;
  *end++ = '\r';
  *end++ = '\n';
  return plot_write_text(plot, std::string_view(line, static_cast<std::size_t>(end - line)));
}

PlotFailure plot_write_point(BfileWriter* plot, bool pen_down, int32_t x, int32_t y) {
  // With room for the longest line, the text is formatted straight into the buffer and only the
  // bytes used are committed. Otherwise the line is built on the stack and goes through
  // plot_write_text.
  if (char* room = bfile_room(plot, kLongestPointLine + 1)) {
    bfile_commit(plot, static_cast<int>(PutPoint(room, pen_down, x, y) - room));
    return kPlotOk;
  }
  char line[kLongestPointLine + 1];
  const char* end = PutPoint(line, pen_down, x, y);
  return plot_write_text(plot, std::string_view(line, static_cast<std::size_t>(end - line)));
}

void plot_glyph_offset(int8_t b, int16_t f_ymax, int32_t width, int32_t height, int32_t* dx, int32_t* dy) {
  // The magnitude of `b`, less one, numbers a cell in rows of eight; the sign plays no part here.
  // For b = 10, width 1600, height 1200 and f_ymax 479, n is 9, so column 1 and row 1 give dx 250
  // and dy -3733. Row 15 gives dy 0.
  int32_t n = (b < 0 ? -b : b) - 1;
  int32_t column = n % 8, row = n / 8;
  *dx = column * width * 50 / 320;
  if (f_ymax == 479)
    *dy = (row - 15) * height * 2 / 9;
  else if (f_ymax == 349)
    *dy = (row - 15) * height * 32 / 105;
  else
    *dy = (row - 15) * height * 4 / 15;
}

void plot_scale(int32_t width, int32_t height, int16_t f_ymax, PlotScale* scale) {
  scale->width = width;
  scale->height = height;
  // The counter is an int because an int8_t could never reach 128 and end the loop.
  for (int b = -128; b < 128; ++b)
    plot_glyph_offset(static_cast<int8_t>(b), f_ymax, width, height, &scale->glyph_dx[b + 128], &scale->glyph_dy[b + 128]);
}

PlotFailure plot_open_source(const DrawingInfoRecord& drawing, VdSource* source, PlotReport& report) {
  const int16_t handle = vd_open(source, drawing.f_file);
  if (handle < 0) {
    report.failed(kPlotCannotOpen);
    if (handle == kDrawingNoBuffer) report.failed(kPlotNoBuffer);
    return kPlotCannotOpen;
  }
  int32_t length;
  // A length that cannot be read counts as changed. The source is closed here, so a caller closes
  // it only after kPlotOk.
  if (pc::DosFileLength(handle, &length) != pc::kDosOk || length != drawing.FileSize) {
    report.failed(kPlotChanged);
    vd_close(source);
    return kPlotChanged;
  }
  return kPlotOk;
}

PlotFailure plot_read_command(VdSource* source, PlotCommand* command) {
  if (vd_read_word(source, &command->w) != kDrawingOk) return kPlotReadError;
  int16_t w = command->w;
  // A colour is one word long, so `y` and `k` are left unset for it.
  if (vd_is_colour(w)) {
    command->kind = VdKind::kColour;
    return vd_colour(w) < kVdColours ? kPlotOk : kPlotChanged;
  }
  if (vd_read_word(source, &command->y) != kDrawingOk) return kPlotReadError;
  int16_t y = command->y;
  if (w == 0 || vd_coordinate(w) > kVdMaxX || y == 0 || vd_coordinate(y) > kVdMaxY || (w > 0 && y < 0))
    return kPlotChanged;
  command->kind = vd_kind(w, y);
  // Only a character has a further byte; for the other kinds `k` keeps its old content.
  if (command->kind != VdKind::kCharacter) return kPlotOk;
  if (vd_read_byte(source, &command->k) != kDrawingOk) return kPlotReadError;
  return command->k >= kVdFirstCharacter ? kPlotOk : kPlotChanged;
}

