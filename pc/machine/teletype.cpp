/*
 * Carries out the BIOS video calls that scroll a window and write characters, taking their
 * arguments from Registers. Each call looks up the current mode afresh as a CharScreen and works
 * in character cells; the cell helpers then change two bytes of text memory, or one group of 8
 * pixels on each scan line in a graphics mode. Cursor positions are kept per page in the BIOS data
 * area, and of these calls only Teletype moves the cursor.
 */
#include "pc/machine/teletype.h"

#include <algorithm>
#include <cstring>

#include "pc/machine/biosdata.h"
#include "pc/machine/memory.h"
#include "pc/machine/romfont.h"
#include "pc/machine/timer.h"
#include "pc/machine/vga.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

constexpr int kColumns = 80;
constexpr uint32_t kBellHz = 896;
constexpr uint32_t kBellMs = 500;
// In a graphics colour this bit asks for XOR drawing: 8Fh XORs with colour 15.
constexpr uint8_t kXor = 0x80;

// What the current mode's characters are.
struct CharScreen {
  uint8_t mode;
  int rows;
  int cell_height;      // scan lines per character; 0 in a text mode
  const uint8_t* font;  // graphics modes only
};

CharScreen Current() {
  uint8_t mode = VideoMode();
  switch (mode) {
    case 6: return {mode, 25, 8, RomFont(8)};
    case 0x10: return {mode, 25, 14, RomFont(14)};
    case 0x12: return {mode, 30, 16, RomFont(16)};
    // Any other mode is treated as text. It has no font, so the drawing helpers must stay behind
    // IsText.
    default: return {mode, kTextRows, 0, nullptr};
  }
}

bool IsText(const CharScreen& s) { return s.cell_height == 0; }

// ---- Text modes ----

uint8_t* TextCell(int page, int column, int row) {
  int page_start = (page & 7) * BdaWord(kBdaPageSize);
  // The mask wraps the offset within the 32 KB segment. With a page size of 4096, page 1, row 2,
  // column 5 is 4096 + 165 * 2 = 4426.
  return TextMemory() + ((page_start + (row * kColumns + column) * 2) & 0x7FFF);
}

// ---- Graphics modes: one byte (8 pixels) of a scan line ----

uint8_t& CgaByte(int line, int column) {
  return TextMemory()[(line & 1) * 0x2000 + (line / 2) * kColumns + column];
}

uint32_t& PlanesByte(int line, int column) { return vga::planes[(line * kColumns + column) & 0xFFFF]; }

// Sets the 8 pixels of `bits` to `colour` (the others to colour 0), or XORs
// them with it.
void PutPixels(const CharScreen& s, int line, int column, uint8_t bits, uint8_t colour, bool by_xor) {
  if (s.mode == 6) {
    // One bit per pixel, so only the colour's low bit counts: colour 2 draws as 0.
    uint8_t value = (colour & 1) ? bits : 0;
    uint8_t& b = CgaByte(line, column);
    b = by_xor ? b ^ value : value;
  } else {
    uint32_t value = vga::PlaneBytes(colour) & (bits * vga::kEveryPlane);
    uint32_t& b = PlanesByte(line, column);
    b = by_xor ? b ^ value : value;
  }
}

void CopyPixels(const CharScreen& s, int to_line, int from_line, int column) {
  if (s.mode == 6)
    CgaByte(to_line, column) = CgaByte(from_line, column);
  else
    PlanesByte(to_line, column) = PlanesByte(from_line, column);
}

void DrawGlyph(const CharScreen& s, int column, int row, uint8_t code, uint8_t colour) {
  // A glyph takes cell_height bytes, one per scan line: "A" (65) in the 14-line font starts at
  // byte 910.
  const uint8_t* glyph = s.font + code * s.cell_height;
  for (int y = 0; y < s.cell_height; ++y)
    PutPixels(s, row * s.cell_height + y, column, glyph[y], colour & 0x0F, colour & kXor);
}

// ---- Cells, in either kind of mode ----

// `attribute` < 0 keeps a text cell's own attribute.
void PutCharacter(const CharScreen& s, int page, int column, int row, uint8_t code, int attribute) {
  if (IsText(s)) {
    uint8_t* cell = TextCell(page, column, row);
    cell[0] = code;
    if (attribute >= 0) cell[1] = static_cast<uint8_t>(attribute);
  } else {
    DrawGlyph(s, column, row, code, static_cast<uint8_t>(attribute < 0 ? 0 : attribute));
  }
}

void CopyCell(const CharScreen& s, int page, int column, int to_row, int from_row) {
  if (IsText(s)) {
    std::memcpy(TextCell(page, column, to_row), TextCell(page, column, from_row), 2);
    return;
  }
  for (int y = 0; y < s.cell_height; ++y)
    CopyPixels(s, to_row * s.cell_height + y, from_row * s.cell_height + y, column);
}

void BlankCell(const CharScreen& s, int page, int column, int row, uint8_t attribute) {
  if (IsText(s)) {
    uint8_t* cell = TextCell(page, column, row);
    cell[0] = ' ';
    cell[1] = attribute;
    return;
  }
  // Set bits throughout fill the whole cell with the attribute's low four bits as colour.
  for (int y = 0; y < s.cell_height; ++y) PutPixels(s, row * s.cell_height + y, column, 0xFF, attribute & 0x0F, false);
}

struct Window {
  int top, left, bottom, right;
};

// Moves the window's rows `lines` up (or down), blanking the rows left free.
void Scroll(const CharScreen& s, int page, Window w, int lines, bool up, uint8_t attribute) {
  int height = w.bottom - w.top + 1;
  // Zero lines, or more than the window has, blank all of it.
  if (lines <= 0 || lines > height) lines = height;
  for (int i = 0; i < height; ++i) {
    // Starts at the edge the rows move towards, so that each row is read before it is overwritten.
    // Rows 5-10 moved up by 2: 5-8 take 7-10, then 9 and 10 are blanked.
    int row = up ? w.top + i : w.bottom - i;
    int from = up ? row + lines : row - lines;
    for (int column = w.left; column <= w.right; ++column) {
      if (i < height - lines)
        CopyCell(s, page, column, row, from);
      else
        BlankCell(s, page, column, row, attribute);
    }
  }
}

uint16_t CursorSlot(int page) { return static_cast<uint16_t>(kBdaCursorPositions + 2 * (page & 7)); }

void Bell() {
  Sound(kBellHz);
  DelayMs(kBellMs);
  NoSound();
}

}  // namespace

void ScrollWindow(const Registers& r, bool up) {
  EnsureAdapter();
  CharScreen s = Current();
  // Clips the far corner to the screen; a near corner beyond it then fails the next test.
  Window w{r.ch(), r.cl(), std::min<int>(r.dh(), s.rows - 1), std::min<int>(r.dl(), kColumns - 1)};
  if (w.top > w.bottom || w.left > w.right) return;
  // BH holds the attribute for blanked cells here, so the page is the active one.
  Scroll(s, BdaByte(kBdaActivePage), w, r.al(), up, r.bh());
  NoteScreenChange();
}

void WriteCharacters(const Registers& r, bool with_attribute) {
  EnsureAdapter();
  CharScreen s = Current();
  int page = IsText(s) ? r.bh() : 0;
  uint16_t position = BdaWord(CursorSlot(page));
  // Counting cells in one line lets a run go on into the next row: 10 characters from row 3,
  // column 75 (cell 315) end at row 4, column 4. The run stops at the end of the screen.
  int cell = (position >> 8) * kColumns + (position & 0xFF);
  // In a graphics mode BL is the colour whether or not an attribute was asked for.
  int attribute = with_attribute || !IsText(s) ? r.bl() : -1;
  for (int n = 0; n < r.cx && cell < s.rows * kColumns; ++n, ++cell)
    PutCharacter(s, page, cell % kColumns, cell / kColumns, r.al(), attribute);
  NoteScreenChange();
}

void Teletype(const Registers& r) {
  EnsureAdapter();
  CharScreen s = Current();
  int page = IsText(s) ? r.bh() : 0;
  uint16_t position = BdaWord(CursorSlot(page));
  // A stored position may lie off the screen; it is pulled back to the last column and row.
  int column = std::min(position & 0xFF, kColumns - 1), row = std::min(position >> 8, s.rows - 1);
  switch (r.al()) {
    case '\a':
      Bell();
      return;
    case '\b':
      // Backspace stops at column 0 and erases nothing.
      if (column > 0) --column;
      break;
    case '\r':
      column = 0;
      break;
    case '\n':
      ++row;
      break;
    default:
      PutCharacter(s, page, column, row, r.al(), IsText(s) ? -1 : r.bl());
      // The wrap comes at once, so a character in the last cell of the screen already scrolls it.
      if (++column == kColumns) {
        column = 0;
        ++row;
      }
  }
  // The row was clamped and has grown by at most one, so scrolling one line is enough.
  if (row == s.rows) {
    // The new bottom line takes the attribute of the cell the cursor is on.
    uint8_t attribute = IsText(s) ? TextCell(page, column, s.rows - 1)[1] : 0;
    Scroll(s, page, Window{0, 0, s.rows - 1, kColumns - 1}, 1, true, attribute);
    row = s.rows - 1;
  }
  SetBdaWord(CursorSlot(page), static_cast<uint16_t>(row << 8 | column));
  NoteScreenChange();
}

}  // namespace pc
