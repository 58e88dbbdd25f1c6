// The PC screen as character cells of a terminal, and the bytes that bring a
// terminal from the cells it shows to the cells wanted. Pure: no terminal here.
//
// A text mode is drawn cell for cell, the characters through the code page's
// screen table (pc/codepage.h), the colours of the attribute byte in 24-bit
// colour where the terminal has it, so that the PC's palette shows whatever
// the terminal's own is; else in the nearest of the 256-colour palette, or in
// the terminal's 16 standard colours.
// A graphics mode is drawn with half blocks: "▀" with the upper part in the
// foreground colour and the lower part in the background colour, so a cell
// holds two parts one above the other.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host/picture_caption.h"
#include "pc/host/textscreen.h"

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
  int first_row = 0;  // a text screen: the first of its rows shown
};
CellArea FitScreen(int columns, int rows, int cell_width = 1, int cell_height = 2);
// The same for a picture shown shape_width : shape_height.
CellArea FitShape(int columns, int rows, int cell_width, int cell_height, int64_t shape_width,
                  int64_t shape_height);

// The lines of a caption as rows of a terminal columns wide from `first_row`
// on, each row in its line's paper, the text cut at the edge; a control
// character shows as "?".
void CaptionCells(const std::vector<CaptionLine>& lines, int columns, int first_row,
                  std::vector<TermCell>& cells);

// The cells of a whole terminal (columns x rows) showing the picture in
// `area` as half blocks, black around it.
void PictureCells(const std::vector<uint8_t>& colours, int width, int height, int columns,
                  int rows, const CellArea& area, std::vector<TermCell>& cells);

// ---- Text modes ----

// The text screen's 80 x 25 cells centred on a terminal of columns x rows;
// on a terminal of 24 rows, 24 of them (area->rows; FirstShownRow picks
// which). False when the terminal is smaller than 80 x 24.
bool FitText(int columns, int rows, CellArea* area);
constexpr int kFewestTextRows = 24;

// Which row of the text screen a terminal of 24 rows shows first: 1, leaving
// out the top row, or 0, leaving out the bottom row. A row that holds nothing
// the user needs (blanks and frame lines in one colour, as the desktop's top
// frame or an unused status row) is left out, the top one first; the row of
// a shown cursor never. When both rows hold something, the one with fewer
// characters is left out, and with as many the one left out before.
int FirstShownRow(const uint8_t* text_memory, int cursor_row, int previous);

// The cells of a whole terminal showing the text memory (80 x 25 cells of
// character and attribute) in `area` from its row area.first_row, blank
// around it.
void TextCells(const uint8_t* text_memory, bool mono, bool blink_on, int columns, int rows,
               const CellArea& area, std::vector<TermCell>& cells);

// The cells of a terminal too small for the text screen: a request to
// enlarge it, centred and wrapped to its width.
void TooSmallCells(int columns, int rows, std::vector<TermCell>& cells);

// The terminal's cursor: 0-based place and look.
struct TermCursor {
  CursorLook look = CursorLook::kHidden;
  int column = 0, row = 0;
  bool operator==(const TermCursor& o) const {
    return look == o.look && (look == CursorLook::kHidden || (column == o.column && row == o.row));
  }
  bool operator!=(const TermCursor& o) const { return !(*this == o); }
};

// Appends what hides the cursor, or places it and gives it its shape
// (DECSCUSR: a blinking block or underline, as a PC's cursor blinks) and shows it.
void AppendCursor(const TermCursor& cursor, std::string& out);

// The colours a terminal can show. kNone: no colours wanted (NO_COLOR), a
// cell's colours become attributes: reverse where the background is the
// lighter, bold where the foreground is bright, underlined where it is a
// colour rather than a grey.
enum class ColourDepth { k16, k256, kTrue, kNone };
// From the terminal's settings: COLORTERM truecolor or 24bit means 24-bit
// colour; else a TERM naming 256 colours the 256-colour palette; else 16.
ColourDepth ColourDepthOf(const char* colorterm, const char* term);
// The text screen's: kNone where NO_COLOR is set and not empty, else as above.
ColourDepth TextColourDepthOf(const char* no_color, const char* colorterm, const char* term);
// The entry of the 256-colour palette nearest to a colour of the standard
// palette (its cube and grey ramp: the first 16 entries are the terminal's own).
uint8_t Nearest256(uint8_t colour);

// Appends to `out` what redraws the cells that differ between `wanted` and
// `shown` (both columns wide, row after row) and makes `shown` equal to
// `wanted`: cursor moves only where a cell is skipped, colours only where
// they change.
void DrawChangedCells(const std::vector<TermCell>& wanted, std::vector<TermCell>& shown, int columns,
                      std::string& out, ColourDepth depth = ColourDepth::kTrue);

// The cells as lines of text for the normal screen: colours, characters,
// a colour reset and CR LF at the end of each row.
void PrintCells(const std::vector<TermCell>& cells, int columns, std::string& out,
                ColourDepth depth = ColourDepth::kTrue);

}  // namespace pc
