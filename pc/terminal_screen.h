// The PC screen as character cells of a terminal, and the bytes that bring a
// terminal from the cells it shows to the cells wanted. Pure: no terminal here.
//
// A graphics mode is drawn with half blocks: "▀" with the upper part in the
// foreground colour and the lower part in the background colour, so a cell
// holds two parts one above the other.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// A character cell: a code point in two colours of the standard palette.
// Code point 0 marks a cell whose contents are unknown (it is always redrawn).
struct TermCell {
  char32_t ch = 0;
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const TermCell& o) const { return ch == o.ch && fg == o.fg && bg == o.bg; }
  bool operator!=(const TermCell& o) const { return !(*this == o); }
};

constexpr char32_t kUpperHalfBlock = 0x2580;

// Where the screen stands on a terminal of columns x rows: 4:3 as far as
// whole cells allow, as large as fits, centred. The cell's shape in pixels
// (cell_width x cell_height; 1 x 2 when unknown) decides the proportion.
struct CellArea {
  int left = 0, top = 0, columns = 0, rows = 0;
};
CellArea FitScreen(int columns, int rows, int cell_width = 1, int cell_height = 2);

// Scales a picture of palette indices (width x height, top row first) to
// columns x parts_down parts. A part takes the colour found most often among
// the pixels it covers, black only when all of them are black, so lines one
// pixel thin stay visible when the picture shrinks.
void ScalePicture(const std::vector<uint8_t>& colours, int width, int height, int columns,
                  int parts_down, std::vector<uint8_t>& parts);

// The cells of a whole terminal (columns x rows) showing the picture in
// `area` as half blocks, black around it.
void PictureCells(const std::vector<uint8_t>& colours, int width, int height, int columns,
                  int rows, const CellArea& area, std::vector<TermCell>& cells);

// Appends to `out` what redraws the cells that differ between `wanted` and
// `shown` (both columns wide, row after row) and makes `shown` equal to
// `wanted`: cursor moves only where a cell is skipped, colours only where
// they change, 24-bit colour.
void DrawChangedCells(const std::vector<TermCell>& wanted, std::vector<TermCell>& shown, int columns,
                      std::string& out);

// The cells as lines of text for the normal screen: colours, characters,
// a colour reset and CR LF at the end of each row.
void PrintCells(const std::vector<TermCell>& cells, int columns, std::string& out);

}  // namespace pc
