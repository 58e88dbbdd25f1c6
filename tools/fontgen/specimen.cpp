// specimen: draws the stroke font tables as a PNG sheet, to look them over.
//
//   specimen sheet.png              all 224 glyphs of both tables, and sample text
//   specimen text.png text          only the sample text, larger
//   specimen zoom.png FIRST LAST    codes FIRST..LAST large, vdpen's beside vdshower's
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "fonts/strokefont.h"
#include "pc/base/codepage.h"
#include "pc/base/png.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kInk = {0, 0, 0};
constexpr Rgb kGuide = {200, 220, 255};
constexpr Rgb kCellEdge = {235, 235, 235};
constexpr Rgb kLabel = {150, 60, 60};
constexpr Rgb kChanged = {0, 110, 0};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Picture NewPicture(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgb.assign(static_cast<size_t>(width) * height * 3, 255);
  return p;
}

void Dot(Picture& p, int x, int y, int pen, Rgb colour) {
  for (int dy = 0; dy < pen; ++dy)
    for (int dx = 0; dx < pen; ++dx) {
      int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
      uint8_t* c = &p.rgb[(static_cast<size_t>(py) * p.width + px) * 3];
      c[0] = colour.r;
      c[1] = colour.g;
      c[2] = colour.b;
    }
}

void Line(Picture& p, int x0, int y0, int x1, int y1, int pen, Rgb colour) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  for (int err = dx + dy;;) {
    Dot(p, x0, y0, pen, colour);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// Scale of one glyph drawing: pixels per column and per row, and pen width.
struct Scale {
  double column, row;
  int pen;
};

// Draws the glyph of `code` with grid point (0, 15) at pixel (x, y).
void DrawStrokeGlyph(Picture& p, const int8_t* table, uint8_t code, int x, int y, Scale s,
                     Rgb colour) {
  int pen_x = x, pen_y = y;
  for (const int8_t* b = StrokeGlyph(table, code); *b != 0; ++b) {
    int n = std::abs(*b) - 1;
    int px = x + static_cast<int>(n % 8 * s.column);
    int py = y + static_cast<int>((15 - n / 8) * s.row);
    if (*b > 0) Line(p, pen_x, pen_y, px, py, s.pen, colour);
    pen_x = px;
    pen_y = py;
  }
}

void DrawText(Picture& p, const int8_t* table, const std::string& cp866, int x, int y, Scale s,
              Rgb colour) {
  for (char c : cp866) {
    DrawStrokeGlyph(p, table, static_cast<uint8_t>(c), x, y, s, colour);
    x += static_cast<int>(8 * s.column);
  }
}

void HorizontalGuide(Picture& p, int x, int y, int width, Rgb colour) {
  for (int i = 0; i < width; ++i) Dot(p, x + i, y, 1, colour);
}

void VerticalGuide(Picture& p, int x, int y, int height, Rgb colour) {
  for (int i = 0; i < height; ++i) Dot(p, x, y + i, 1, colour);
}

// The grid of one glyph cell: its edges, and rows 3 (base line), 9 and 12.
void DrawCellGuides(Picture& p, int x, int y, int unit) {
  int width = 8 * unit, height = 15 * unit;
  HorizontalGuide(p, x, y + unit, width, kCellEdge);
  HorizontalGuide(p, x, y + height, width, kCellEdge);
  VerticalGuide(p, x, y + unit, height - unit, kCellEdge);
  VerticalGuide(p, x + width, y + unit, height - unit, kCellEdge);
  for (int row : {3, 9, 12}) HorizontalGuide(p, x, y + (15 - row) * unit, width, kGuide);
}

void DrawGridDots(Picture& p, int x, int y, int unit) {
  for (int row = 0; row <= 15; ++row)
    for (int column = 0; column < 8; ++column)
      Dot(p, x + column * unit - 1, y + (15 - row) * unit - 1, 3, kGuide);
}

bool GlyphsDiffer(uint8_t code) {
  const int8_t* a = StrokeGlyph(symbset, code);
  const int8_t* b = StrokeGlyph(symbset_shower, code);
  for (; *a != 0 || *b != 0; ++a, ++b)
    if (*a != *b) return true;
  return false;
}

const Scale kLabelScale = {1, 1, 1};

// One table as 14 rows of 16 glyphs, each under its code.
void DrawTableSheet(Picture& p, const int8_t* table, int left, int top, int unit) {
  int cell_width = 8 * unit + 28, cell_height = 16 * unit + 18;
  for (int code = 32; code <= 255; ++code) {
    int x = left + (code - 32) % 16 * cell_width;
    int y = top + (code - 32) / 16 * cell_height;
    Rgb label = GlyphsDiffer(static_cast<uint8_t>(code)) ? kChanged : kLabel;
    DrawText(p, table, std::to_string(code), x, y - 2, kLabelScale, label);
    DrawCellGuides(p, x, y + 14, unit);
    DrawStrokeGlyph(p, table, static_cast<uint8_t>(code), x, y + 14,
                    {double(unit), double(unit), unit / 3}, kInk);
  }
}

std::string Cp866(const std::string& utf8) {
  std::string out;
  pc::Utf8ToCp866(utf8, out);
  return out;
}

const char* const kSamples[] = {
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! (a+b)*c=d/e-f",
    "Съешь же ещё этих мягких французских булок, да выпей чаю.",
    "СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК, ДА ВЫПЕЙ ЧАЮ.",
    "Широкая электрификация южных губерний даст мощный толчок.",
    "#$%&'\"<>?@[\\]^_`{|}~ ;:,.",
};

// Sample lines at one size; returns the y below them.
int DrawSamples(Picture& p, const int8_t* table, int left, int top, Scale s) {
  int y = top;
  for (const char* sample : kSamples) {
    DrawText(p, table, Cp866(sample), left, y, s, kInk);
    y += static_cast<int>(18 * s.row) + 2;
  }
  return y + 10;
}

// The sizes the font is seen at: one pixel per grid step (a 480-line
// screen), half a pixel per row (a 200-line screen), and twice as large.
const Scale kScreenSize = {1, 1, 1};
const Scale kCgaSize = {1, 0.5, 1};
const Scale kDoubleSize = {2, 2, 1};

void DrawBoxes(Picture& p, const int8_t* table, int left, int top, Scale s) {
  const char* rows[] = {"╔═══╦═══╗ ┌───┬───┐ ╓───╥───╖ ╒═══╤═══╕ █▄▌▐▀",
                        "║ A ║ Б ║ │ 1 │ 2 │ ║ x ║ y ║ │ ж │ ф │ ▒▒▒▒",
                        "╠═══╬═══╣ ├───┼───┤ ╟───╫───╢ ╞═══╪═══╡ ▒▒▒▒",
                        "╚═══╩═══╝ └───┴───┘ ╙───╨───╜ ╘═══╧═══╛ ▒▒▒▒"};
  int y = top;
  for (const char* row : rows) {
    DrawText(p, table, Cp866(row), left, y, s, kInk);
    y += static_cast<int>(16 * s.row);
  }
}

// Each pixel of a picture as a square of `factor` pixels.
Picture Magnify(const Picture& small, int factor) {
  Picture big = NewPicture(small.width * factor, small.height * factor);
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      for (int c = 0; c < 3; ++c)
        big.rgb[(static_cast<size_t>(y) * big.width + x) * 3 + c] =
            small.rgb[(static_cast<size_t>(y / factor) * small.width + x / factor) * 3 + c];
  return big;
}

// The sample text of both tables, one above the other, magnified three
// times so that single screen pixels can be seen.
bool WriteText(const std::string& path) {
  Picture p = NewPicture(470, 640);
  int y = 4;
  for (const int8_t* table : {symbset, symbset_shower}) {
    y = DrawSamples(p, table, 4, y, kScreenSize);
    y = DrawSamples(p, table, 4, y, kCgaSize);
    DrawBoxes(p, table, 4, y, kScreenSize);
    y += 80;
  }
  Picture big = Magnify(p, 3);
  return pc::WritePng(path, big.width, big.height, big.rgb);
}

bool WriteSheet(const std::string& path) {
  const int unit = 4;
  int table_width = 16 * (8 * unit + 28);
  int table_height = 14 * (16 * unit + 18);
  Picture p = NewPicture(2 * table_width + 60, table_height + 760);
  const int8_t* tables[] = {symbset, symbset_shower};
  const char* names[] = {"vdpen", "vdshower"};
  for (int t = 0; t < 2; ++t) {
    int left = 20 + t * (table_width + 20);
    DrawText(p, tables[t], names[t], left, 0, {2, 2, 1}, kLabel);
    DrawTableSheet(p, tables[t], left, 40, unit);
    int y = table_height + 60;
    for (Scale size : {kScreenSize, kCgaSize, kDoubleSize}) y = DrawSamples(p, tables[t], left, y, size);
    DrawBoxes(p, tables[t], left, y, kDoubleSize);
  }
  return pc::WritePng(path, p.width, p.height, p.rgb);
}

// Codes first..last, vdpen's glyph and vdshower's side by side, on grid dots.
bool WriteZoom(const std::string& path, int first, int last) {
  const int unit = 8, per_row = 8;
  int pair_width = 2 * 8 * unit + 50, row_height = 16 * unit + 30;
  int count = last - first + 1;
  int rows = (count + per_row - 1) / per_row;
  Picture p = NewPicture(per_row * pair_width + 20, rows * row_height + 20);
  for (int code = first; code <= last; ++code) {
    int x = 20 + (code - first) % per_row * pair_width;
    int y = 26 + (code - first) / per_row * row_height;
    Rgb label = GlyphsDiffer(static_cast<uint8_t>(code)) ? kChanged : kLabel;
    DrawText(p, symbset, std::to_string(code), x, y - 10, kLabelScale, label);
    const int8_t* tables[] = {symbset, symbset_shower};
    for (int t = 0; t < 2; ++t) {
      int gx = x + t * (8 * unit + 10);
      DrawGridDots(p, gx, y, unit);
      DrawStrokeGlyph(p, tables[t], static_cast<uint8_t>(code), gx, y, {double(unit), double(unit), 3},
                      kInk);
    }
  }
  return pc::WritePng(path, p.width, p.height, p.rgb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return WriteSheet(argv[1]) ? 0 : 1;
  if (argc == 3 && std::string(argv[2]) == "text") return WriteText(argv[1]) ? 0 : 1;
  if (argc == 4) {
    int first = std::atoi(argv[2]), last = std::atoi(argv[3]);
    if (first >= 32 && last <= 255 && first <= last) return WriteZoom(argv[1], first, last) ? 0 : 1;
  }
  std::cerr << "usage: specimen sheet.png | specimen zoom.png FIRST LAST\n";
  return 2;
}
