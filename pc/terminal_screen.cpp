/*
 * Turns a picture of palette indices into terminal cells, and cells into escape sequences.
 * FitScreen picks the area, PictureCells has ScalePicture shrink or stretch the picture to two
 * parts for each cell row and pairs them into cells. DrawChangedCells then sends only the
 * difference from the cells shown, while PrintCells sends them all as lines. Nothing is kept here
 * between calls: the caller holds the shown cells and hands them back the next time.
 */
#include "pc/terminal_screen.h"

#include <algorithm>

#include "pc/codepage.h"
#include "pc/video.h"

namespace pc {
namespace {

constexpr int kColours = 16;

// Part i of n over a length: [first, last), at least one pixel.
void Span(int i, int n, int length, int* first, int* last) {
  *first = static_cast<int>(static_cast<int64_t>(i) * length / n);
  *last = std::max(static_cast<int>(static_cast<int64_t>(i + 1) * length / n), *first + 1);
  *last = std::min(*last, length);
  *first = std::min(*first, *last - 1);
}

uint8_t MostFrequentColour(const std::vector<uint8_t>& colours, int width, int x0, int x1, int y0, int y1) {
  int counts[kColours] = {};
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = &colours[static_cast<std::size_t>(y) * width];
    for (int x = x0; x < x1; ++x) ++counts[row[x] & (kColours - 1)];
  }
  uint8_t best = 0;
  // Starting at 1 keeps black out of the count, and best == 0 means no other colour yet. With 14
  // black pixels and 2 of colour 7 the result is 7; a tie goes to the lower index.
  for (int c = 1; c < kColours; ++c)
    if (counts[c] > 0 && (best == 0 || counts[c] > counts[best])) best = static_cast<uint8_t>(c);
  return best;
}

void AppendColour(std::string& out, int layer, uint8_t colour) {
  const uint8_t* rgb = kPalette[colour & (kColours - 1)];
  out += std::to_string(layer) + ";2;" + std::to_string(rgb[0]) + ';' + std::to_string(rgb[1]) + ';' +
         std::to_string(rgb[2]);
}

// The colours a cell needs, given those in force (-1: unknown). A blank needs
// only its background.
void AppendCellColours(std::string& out, const TermCell& cell, int* fg, int* bg) {
  // A blank leaves *fg alone, so that the next visible cell is still compared with the colour
  // really in force.
  bool set_fg = cell.ch != ' ' && *fg != cell.fg;
  bool set_bg = *bg != cell.bg;
  if (!set_fg && !set_bg) return;
  out += "\x1B[";
  if (set_fg) AppendColour(out, 38, cell.fg);
  if (set_fg && set_bg) out += ';';
  if (set_bg) AppendColour(out, 48, cell.bg);
  out += 'm';
  if (set_fg) *fg = cell.fg;
  if (set_bg) *bg = cell.bg;
}

}  // namespace

CellArea FitScreen(int columns, int rows, int cell_width, int cell_height) {
  CellArea a;
  if (columns <= 0 || rows <= 0) return a;
  if (cell_width <= 0 || cell_height <= 0) cell_width = 1, cell_height = 2;
  // columns * cell_width : rows * cell_height = 4 : 3, rounded to whole cells.
  int64_t w = 3 * int64_t{cell_width}, h = 4 * int64_t{cell_height};
  // Full height is tried first: 80 x 25 cells of 1 x 2 give (25 * 8 + 1) / 3 = 67 columns and left
  // = 6. With 40 columns the width decides instead: (40 * 3 + 4) / 8 = 15 rows and top = 5.
  a.rows = rows;
  a.columns = static_cast<int>((a.rows * h + w / 2) / w);
  if (a.columns > columns) {
    a.columns = columns;
    a.rows = static_cast<int>(std::min<int64_t>(rows, (a.columns * w + h / 2) / h));
  }
  // Rounding can reach zero: one column of 1 x 2 cells gives (3 + 4) / 8 = 0 rows.
  a.columns = std::max(a.columns, 1);
  a.rows = std::max(a.rows, 1);
  a.left = (columns - a.columns) / 2;
  a.top = (rows - a.rows) / 2;
  return a;
}

void ScalePicture(const std::vector<uint8_t>& colours, int width, int height, int columns, int parts_down,
                  std::vector<uint8_t>& parts) {
  parts.assign(static_cast<std::size_t>(columns) * parts_down, 0);
  std::vector<int> x0(columns), x1(columns);
  // The column spans are the same for every row of parts, so they are worked out once.
  for (int px = 0; px < columns; ++px) Span(px, columns, width, &x0[px], &x1[px]);
  for (int py = 0; py < parts_down; ++py) {
    int y0, y1;
    Span(py, parts_down, height, &y0, &y1);
    for (int px = 0; px < columns; ++px)
      parts[static_cast<std::size_t>(py) * columns + px] = MostFrequentColour(colours, width, x0[px], x1[px], y0, y1);
  }
}

void PictureCells(const std::vector<uint8_t>& colours, int width, int height, int columns, int rows,
                  const CellArea& area, std::vector<TermCell>& cells) {
  cells.assign(static_cast<std::size_t>(columns) * rows, TermCell{' ', 0, 0});
  std::vector<uint8_t> parts;
  ScalePicture(colours, width, height, area.columns, area.rows * 2, parts);
  for (int r = 0; r < area.rows && area.top + r < rows; ++r)
    for (int c = 0; c < area.columns && area.left + c < columns; ++c) {
      uint8_t top = parts[static_cast<std::size_t>(2 * r) * area.columns + c];
      uint8_t bottom = parts[static_cast<std::size_t>(2 * r + 1) * area.columns + c];
      TermCell& cell = cells[static_cast<std::size_t>(area.top + r) * columns + area.left + c];
      // Equal halves become a blank, which needs only a background; its fixed foreground of 0 lets
      // two such cells compare equal.
      cell = top == bottom ? TermCell{' ', 0, top} : TermCell{kUpperHalfBlock, top, bottom};
    }
}

void DrawChangedCells(const std::vector<TermCell>& wanted, std::vector<TermCell>& shown, int columns,
                      std::string& out) {
  // After a change of size the cells shown are unknown, and code point 0 differs from any wanted
  // character.
  if (shown.size() != wanted.size()) shown.assign(wanted.size(), TermCell{});
  // -1 matches no position or colour, so the first cell drawn sends its position and the colours
  // it needs, whatever state the terminal was left in.
  int cursor_x = -1, cursor_y = -1, fg = -1, bg = -1;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] == shown[i]) continue;
    int x = static_cast<int>(i % columns), y = static_cast<int>(i / columns);
    if (y != cursor_y) {
      out += "\x1B[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H';
    } else if (x != cursor_x) {
      out += "\x1B[" + std::to_string(x + 1) + 'G';
    }
    AppendCellColours(out, wanted[i], &fg, &bg);
    AppendUtf8(out, wanted[i].ch);
    shown[i] = wanted[i];
    cursor_y = y;
    // In the last column the cursor stays put (no automatic wrap).
    cursor_x = x + 1 < columns ? x + 1 : -1;
  }
}

void PrintCells(const std::vector<TermCell>& cells, int columns, std::string& out) {
  for (std::size_t row = 0; row * columns < cells.size(); ++row) {
    // The reset that ends each row drops the colours, so the next row must set them again.
    int fg = -1, bg = -1;
    for (int x = 0; x < columns; ++x) {
      const TermCell& cell = cells[row * columns + x];
      AppendCellColours(out, cell, &fg, &bg);
      AppendUtf8(out, cell.ch ? cell.ch : ' ');
    }
    out += "\x1B[0m\r\n";
  }
}

}  // namespace pc
