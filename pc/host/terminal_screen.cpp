/*
 * Turns a text screen, a picture or caption lines into a grid of TermCell, and such grids into
 * escape sequences for a terminal. FitText, FitScreen or FitShape gives the CellArea first;
 * TextCells or PictureCells then refills the whole grid, so captions have to be put in afterwards.
 * DrawChangedCells compares the grid with the caller's record of what the terminal shows, while
 * PrintCells writes it out in full. Both track the colours in force through AppendCellColours, and
 * nothing is kept here between calls. Drawing moves the terminal's cursor, so the output of
 * AppendCursor belongs after it.
 */
#include "pc/host/terminal_screen.h"

#include <algorithm>
#include <string>

#include "pc/base/codepage.h"
#include "pc/host/picture_scale.h"
#include "pc/machine/memory.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

constexpr int kColours = 16;

// `layer` 38 for the foreground, 48 for the background.
void AppendColour(std::string& out, int layer, uint8_t colour, ColourDepth depth) {
  colour &= kColours - 1;
  if (depth == ColourDepth::k16) {
    // The PC's colour bits are blue, green, red; the terminal's red, green, blue.
    const int ansi = (colour & 1) << 2 | (colour & 2) | (colour & 4) >> 2;
    // Bit 3 picks the bright codes. Light red, 12, has ansi 1 and gives 91 as foreground or 101 as
    // background; blue, 1, has ansi 4 and gives 34 or 44.
    const int base = (colour & 8) ? (layer == 38 ? 90 : 100) : (layer == 38 ? 30 : 40);
    out += std::to_string(base + ansi);
    return;
  }
  if (depth == ColourDepth::k256) {
    out += std::to_string(layer) + ";5;" + std::to_string(Nearest256(colour));
    return;
  }
  const uint8_t* rgb = kPalette[colour];
  out += std::to_string(layer) + ";2;" + std::to_string(rgb[0]) + ';' + std::to_string(rgb[1]) + ';' +
         std::to_string(rgb[2]);
}

// The weights add up to 1000, so the result runs from 0 to 255000 and fits an int. Results are
// only compared with each other, so there is no need to divide.
int Lightness(uint8_t colour) {
  const uint8_t* rgb = kPalette[colour & (kColours - 1)];
  return 299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2];
}

constexpr int kBold = 1, kUnderline = 2, kReverse = 4;

// The attributes standing for a cell's colours (ColourDepth::kNone). A blank
// shows only whether it is reversed.
int LookOf(const TermCell& cell) {
  const uint8_t fg = cell.fg & (kColours - 1);
  // The comparison is strict, so two equally light colours stay unreversed. Grey 7 on black 0 ends
  // with no attributes; light blue 9 on black gets bold and underline.
  int look = Lightness(cell.bg) > Lightness(fg) ? kReverse : 0;
  if (cell.ch == ' ') return look;
  if (fg > 8) look |= kBold;
  if (fg != 0 && fg != 7 && fg != 8 && fg != 15) look |= kUnderline;
  return look;
}

// The attributes a cell needs, given those in force (kept in *fg; -1: unknown).
void AppendCellLook(std::string& out, const TermCell& cell, int* fg) {
  const int look = LookOf(cell);
  if (*fg == look) return;
  // The leading 0 clears what was in force before the wanted attributes are added, so none lingers
  // from an earlier cell: look 5 gives ESC [0;1;7m.
  out += "\x1B[0";
  if (look & kBold) out += ";1";
  if (look & kUnderline) out += ";4";
  if (look & kReverse) out += ";7";
  out += 'm';
  *fg = look;
}

// The colours a cell needs, given those in force (-1: unknown). A blank needs
// only its background.
void AppendCellColours(std::string& out, const TermCell& cell, int* fg, int* bg, ColourDepth depth) {
  // Here *fg holds attribute bits instead of a colour and *bg stays untouched, so one pair of
  // trackers has to keep to one depth.
  if (depth == ColourDepth::kNone) {
    AppendCellLook(out, cell, fg);
    return;
  }
  bool set_fg = cell.ch != ' ' && *fg != cell.fg;
  bool set_bg = *bg != cell.bg;
  if (!set_fg && !set_bg) return;
  out += "\x1B[";
  if (set_fg) AppendColour(out, 38, cell.fg, depth);
  if (set_fg && set_bg) out += ';';
  if (set_bg) AppendColour(out, 48, cell.bg, depth);
  out += 'm';
  // Only what was really sent is recorded. After a blank that skipped its foreground, the next
  // character still compares with the colour the terminal has.
  if (set_fg) *fg = cell.fg;
  if (set_bg) *bg = cell.bg;
}

}  // namespace

CellArea FitScreen(int columns, int rows, int cell_width, int cell_height) {
  return FitShape(columns, rows, cell_width, cell_height, 4, 3);
}

CellArea FitShape(int columns, int rows, int cell_width, int cell_height, int64_t shape_width,
                  int64_t shape_height) {
  CellArea a;
  // A size of zero or less gives the empty area; this also keeps w and h above zero for the
  // divisions below.
  if (columns <= 0 || rows <= 0 || shape_width <= 0 || shape_height <= 0) return a;
  if (cell_width <= 0 || cell_height <= 0) cell_width = 1, cell_height = 2;
  // columns * cell_width : rows * cell_height = shape_width : shape_height, rounded to whole cells.
  int64_t w = shape_height * cell_width, h = shape_width * cell_height;
  // Tries the full height first, then the full width. For 4:3 and cells of 1 x 2, w is 3 and h is
  // 8: a terminal of 80 x 25 gets 201 / 3 = 67 columns, left 6. One of 40 x 25 can't hold 67, so
  // it gets 40 columns and 124 / 8 = 15 rows, top 5.
  a.rows = rows;
  // The cap of columns + 1 is just enough to trip the test below, however wide the shape.
  a.columns = static_cast<int>(std::min<int64_t>(int64_t{columns} + 1, (a.rows * h + w / 2) / w));
  if (a.columns > columns) {
    a.columns = columns;
    a.rows = static_cast<int>(std::min<int64_t>(rows, (a.columns * w + h / 2) / h));
  }
  // For a very flat or very narrow shape the rounding can give 0; one cell is the least shown.
  a.columns = std::max(a.columns, 1);
  a.rows = std::max(a.rows, 1);
  a.left = (columns - a.columns) / 2;
  a.top = (rows - a.rows) / 2;
  return a;
}

void CaptionCells(const std::vector<CaptionLine>& lines, int columns, int first_row,
                  std::vector<TermCell>& cells) {
  // Lines that would fall below the last row are dropped. first_row must not be negative, as only
  // the lower edge is checked.
  const int rows = columns > 0 ? static_cast<int>(cells.size()) / columns : 0;
  for (std::size_t n = 0; n < lines.size() && first_row + static_cast<int>(n) < rows; ++n) {
    TermCell* row = &cells[static_cast<std::size_t>(first_row + static_cast<int>(n)) * columns];
    const CaptionLine& line = lines[n];
    for (int c = 0; c < columns; ++c) row[c] = TermCell{' ', line.ink, line.paper};
    std::size_t i = 0;
    for (int c = 0; c < columns && i < line.text.size(); ++c) {
      const long ch = DecodeUtf8(line.text, i);
      // A negative result from DecodeUtf8 is below 0x20 too, so it also shows as "?" and never
      // reaches the terminal as a character.
      const bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
      row[c].ch = control ? U'?' : static_cast<char32_t>(ch);
    }
  }
}

void PictureCells(const std::vector<uint8_t>& colours, int width, int height, int columns, int rows,
                  const CellArea& area, std::vector<TermCell>& cells) {
  cells.assign(static_cast<std::size_t>(columns) * rows, TermCell{' ', 0, 0});
  std::vector<uint8_t> parts;
  // Two parts per cell row: cell row 3 takes its upper half from row 6 of the parts and its lower
  // half from row 7.
  ScalePicture(colours, width, height, area.columns, area.rows * 2, parts);
  for (int r = 0; r < area.rows && area.top + r < rows; ++r)
    for (int c = 0; c < area.columns && area.left + c < columns; ++c) {
      uint8_t top = parts[static_cast<std::size_t>(2 * r) * area.columns + c];
      uint8_t bottom = parts[static_cast<std::size_t>(2 * r + 1) * area.columns + c];
      TermCell& cell = cells[static_cast<std::size_t>(area.top + r) * columns + area.left + c];
      // Equal halves become a blank, which needs only a background colour and so costs fewer bytes
      // to draw.
      cell = top == bottom ? TermCell{' ', 0, top} : TermCell{kUpperHalfBlock, top, bottom};
    }
}

bool FitText(int columns, int rows, CellArea* area) {
  if (columns < kTextColumns || rows < kFewestTextRows) return false;
  // A terminal of 100 x 30 shows all 25 rows with left 10 and top 2. With 24 rows, first_row is 0
  // until the caller sets it from FirstShownRow.
  const int shown = std::min(rows, kTextRows);
  *area = CellArea{(columns - kTextColumns) / 2, (rows - shown) / 2, kTextColumns, shown, 0};
  return true;
}

namespace {

bool IsFrameLine(uint8_t ch) { return ch >= 0xB3 && ch <= 0xDA; }
bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

// Blanks and frame lines in one colour: nothing to read there.
bool RowIsEmpty(const uint8_t* text_memory, int row) {
  const uint8_t* cells = &text_memory[row * kTextColumns * 2];
  for (int c = 0; c < kTextColumns; ++c) {
    // A change of background would be visible even under blanks, so one differing attribute is
    // enough to keep the row.
    if (cells[c * 2 + 1] != cells[1]) return false;
    if (!IsBlank(cells[c * 2]) && !IsFrameLine(cells[c * 2])) return false;
  }
  return true;
}

int CharactersIn(const uint8_t* text_memory, int row) {
  int n = 0;
  for (int c = 0; c < kTextColumns; ++c) {
    uint8_t ch = text_memory[(row * kTextColumns + c) * 2];
    n += !IsBlank(ch) && !IsFrameLine(ch);
  }
  return n;
}

}  // namespace

int FirstShownRow(const uint8_t* text_memory, int cursor_row, int previous) {
  constexpr int kTop = 0, kBottom = kTextRows - 1;
  // The cursor's row is settled before the contents are looked at, so even an empty row stays
  // while the cursor is in it.
  if (cursor_row == kTop) return 0;
  if (cursor_row == kBottom) return 1;
  if (RowIsEmpty(text_memory, kTop)) return 1;
  if (RowIsEmpty(text_memory, kBottom)) return 0;
  const int top = CharactersIn(text_memory, kTop), bottom = CharactersIn(text_memory, kBottom);
  // Keeping the earlier choice on a tie stops the view from jumping between two equally full rows.
  if (top == bottom) return previous == 1 ? 1 : 0;
  return top < bottom ? 1 : 0;
}

void TextCells(const uint8_t* text_memory, bool mono, bool blink_on, int columns, int rows,
               const CellArea& area, std::vector<TermCell>& cells) {
  cells.assign(static_cast<std::size_t>(columns) * rows, TermCell{' ', 7, 0});
  // With first_row 1 and 24 area rows, rows 1 to 24 of the text memory are read; the loop's bounds
  // stop any other mix at its last row.
  const int first = std::clamp(area.first_row, 0, kTextRows - 1);
  for (int r = 0; r < area.rows && first + r < kTextRows && area.top + r < rows; ++r)
    for (int c = 0; c < kTextColumns && area.left + c < columns; ++c) {
      const uint8_t* cell = &text_memory[((first + r) * kTextColumns + c) * 2];
      CellColours colours = AttributeColours(cell[1], mono, blink_on);
      cells[static_cast<std::size_t>(area.top + r) * columns + area.left + c] =
          TermCell{Cp866ScreenCharacter(cell[0]), colours.fg, colours.bg};
    }
}

namespace {

// "80 × 25", kept on one line.
std::string Size(int columns, int rows) {
  return std::to_string(columns) + "\u00A0\u00D7\u00A0" + std::to_string(rows);
}

// The words of the paragraphs as lines of at most `columns` code points; a
// word too long is cut. A no-break space joins words.
std::vector<std::u32string> WrapWords(const std::vector<std::string>& paragraphs, int columns) {
  std::vector<std::u32string> lines;
  for (const std::string& paragraph : paragraphs) {
    lines.emplace_back();
    std::u32string word;
    auto put_word = [&] {
      if (word.empty()) return;
      std::u32string& line = lines.back();
      // The 1 is the joining space. At 10 columns "Please" and "make" need 6 + 1 + 4 = 11, so
      // "make" starts a new line.
      if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(columns)) lines.emplace_back();
      if (!lines.back().empty()) lines.back() += U' ';
      lines.back() += word.substr(0, static_cast<std::size_t>(columns));
      word.clear();
    };
    for (std::size_t i = 0; i < paragraph.size();) {
      long c = DecodeUtf8(paragraph, i);
      if (c == ' ') {
        put_word();
      } else {
        // It becomes a plain space only after the split, so "80 × 24" travels as one word of 7
        // characters.
        word += c == 0xA0 ? U' ' : static_cast<char32_t>(c);
      }
    }
    put_word();
  }
  return lines;
}

}  // namespace

void TooSmallCells(int columns, int rows, std::vector<TermCell>& cells) {
  cells.assign(static_cast<std::size_t>(std::max(columns, 0)) * std::max(rows, 0), TermCell{' ', 7, 0});
  if (columns <= 0 || rows <= 0) return;
  std::vector<std::u32string> lines = WrapWords(
      {"Please make this terminal at least " + Size(kTextColumns, kFewestTextRows) + " characters.",
       "It is " + Size(columns, rows) + " now."},
      columns);
  int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
  for (std::size_t n = 0; n < lines.size() && top + static_cast<int>(n) < rows; ++n) {
    // Not negative, since WrapWords makes no line longer than columns.
    int left = (columns - static_cast<int>(lines[n].size())) / 2;
    for (std::size_t k = 0; k < lines[n].size(); ++k)
      cells[static_cast<std::size_t>(top + n) * columns + left + k].ch = lines[n][k];
  }
}

void AppendCursor(const TermCursor& cursor, std::string& out) {
  if (cursor.look == CursorLook::kHidden) {
    out += "\x1B[?25l";
    return;
  }
  // The terminal counts from 1, so row 0, column 0 is sent as 1;1. Place and shape go out before
  // the cursor is shown.
  out += "\x1B[" + std::to_string(cursor.row + 1) + ';' + std::to_string(cursor.column + 1) + 'H';
  out += cursor.look == CursorLook::kBlock ? "\x1B[1 q" : "\x1B[3 q";
  out += "\x1B[?25h";
}

ColourDepth ColourDepthOf(const char* colorterm, const char* term) {
  const std::string ct = colorterm ? colorterm : "", t = term ? term : "";
  if (ct == "truecolor" || ct == "24bit") return ColourDepth::kTrue;
  if (t.find("256col") != std::string::npos) return ColourDepth::k256;
  return ColourDepth::k16;
}

ColourDepth TextColourDepthOf(const char* no_color, const char* colorterm, const char* term) {
  if (no_color && *no_color) return ColourDepth::kNone;
  return ColourDepthOf(colorterm, term);
}

uint8_t Nearest256(uint8_t colour) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const uint8_t* want = kPalette[colour & (kColours - 1)];
  auto distance = [want](int r, int g, int b) {
    return (r - want[0]) * (r - want[0]) + (g - want[1]) * (g - want[1]) + (b - want[2]) * (b - want[2]);
  };
  int best = 16, best_distance = distance(0, 0, 0);
  for (int i = 16; i < 256; ++i) {
    int r, g, b;
    if (i < 232) {
      // Entry 196 is 180 past 16, which gives levels 5, 0, 0: pure red, 255, 0, 0.
      r = kLevels[(i - 16) / 36], g = kLevels[(i - 16) / 6 % 6], b = kLevels[(i - 16) % 6];
    } else {
      r = g = b = 8 + 10 * (i - 232);
    }
    const int d = distance(r, g, b);
    // On a tie the lower entry stays, so a grey found in the cube wins over the same grey in the
    // ramp.
    if (d < best_distance) best = i, best_distance = d;
  }
  return static_cast<uint8_t>(best);
}

void DrawChangedCells(const std::vector<TermCell>& wanted, std::vector<TermCell>& shown, int columns,
                      std::string& out, ColourDepth depth) {
  // Only the number of cells is compared. After a change of shape with the same count, or when
  // something else wrote to the terminal, the caller has to reset `shown`.
  if (shown.size() != wanted.size()) shown.assign(wanted.size(), TermCell{});
  // Nothing is assumed about the terminal at the start, so the first changed cell sends its full
  // position.
  int cursor_x = -1, cursor_y = -1, fg = -1, bg = -1;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] == shown[i]) continue;
    int x = static_cast<int>(i % columns), y = static_cast<int>(i / columns);
    if (y != cursor_y) {
      out += "\x1B[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H';
    } else if (x != cursor_x) {
      // With changes in columns 5, 6 and 9 of a row, column 6 needs no move and column 9 sends ESC
      // [10G.
      out += "\x1B[" + std::to_string(x + 1) + 'G';
    }
    AppendCellColours(out, wanted[i], &fg, &bg, depth);
    AppendUtf8(out, wanted[i].ch);
    shown[i] = wanted[i];
    cursor_y = y;
    // In the last column the cursor stays put (no automatic wrap).
    cursor_x = x + 1 < columns ? x + 1 : -1;
  }
}

void PrintCells(const std::vector<TermCell>& cells, int columns, std::string& out, ColourDepth depth) {
  for (std::size_t row = 0; row * columns < cells.size(); ++row) {
    // The reset that ends each row makes the tracked colours void, so they start as unknown again.
    int fg = -1, bg = -1;
    for (int x = 0; x < columns; ++x) {
      const TermCell& cell = cells[row * columns + x];
      AppendCellColours(out, cell, &fg, &bg, depth);
      AppendUtf8(out, cell.ch ? cell.ch : ' ');
    }
    out += "\x1B[0m\r\n";
  }
}

}  // namespace pc
