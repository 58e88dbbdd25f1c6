/*
 * Draws the 80 x 25 text screen as a picture of 640 x 400 pixels, one colour number per byte.
 * RenderTextColours reads the machine's video state, picks the font once and has DrawCell paint
 * each cell. DrawCursor comes last, because it paints over pixels that DrawCell has filled.
 */
#include "pc/host/textpicture.h"

#include <algorithm>

#include "pc/machine/memory.h"
#include "pc/machine/romfont.h"
#include "pc/host/textscreen.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct Font {
  const uint8_t* glyphs;
  int height;
  int scale;   // pixel rows per glyph row
  int offset;  // blank pixel rows above the glyph
};

Font CurrentFont() {
  Font f;
  f.height = std::clamp(CharacterHeight(), 1, 32);
  f.glyphs = UserFont();
  if (!f.glyphs) {
    f.height = RomFontHeight(f.height);
    f.glyphs = RomFont(f.height);
  }
  f.height = std::min(f.height, kCellHeight);
  // Short glyphs are stretched by whole steps and the rest is centred: height 8 gives scale 2 and
  // offset 0, height 14 gives scale 1 and offset 1.
  f.scale = f.height * 2 <= kCellHeight ? kCellHeight / f.height : 1;
  f.offset = (kCellHeight - f.height * f.scale) / 2;
  return f;
}

// The pixel rows of the cell that glyph rows first..last cover.
void PixelRows(const Font& f, int first, int last, int* top, int* bottom) {
  *top = f.offset + first * f.scale;
  *bottom = f.offset + (last + 1) * f.scale - 1;
}

void DrawCell(const Font& f, uint8_t ch, CellColours c, uint8_t* out, int stride) {
  const uint8_t* glyph = &f.glyphs[ch * f.height];
  for (int y = 0; y < kCellHeight; ++y) {
    int row = (y - f.offset) / f.scale;
    // Pixel rows above and below the glyph get the background, and the test on y keeps a negative
    // row from being used as an index.
    uint8_t bits = y >= f.offset && row < f.height ? glyph[row] : 0;
    uint8_t* p = out + static_cast<std::size_t>(y) * stride;
    // Bit 7 is the leftmost pixel.
    for (int x = 0; x < kCellWidth; ++x) p[x] = (bits >> (7 - x) & 1) ? c.fg : c.bg;
  }
}

// The cursor in the foreground colour of the cell under it.
void DrawCursor(const Font& f, bool mono, std::vector<uint8_t>& colours, int width) {
  int column = 0, row = 0, first = 0, last = 0;
  CursorPosition(&column, &row);
  if (!CursorVisible() || column >= kTextColumns || row >= kTextRows) return;
  if (!CursorLines(CursorShape(), f.height, &first, &last)) return;
  uint8_t attribute = TextMemory()[(row * kTextColumns + column) * 2 + 1];
  // Bit 7 is masked and blink_on fixed, so the cursor keeps its colour through both phases of a
  // blinking cell.
  uint8_t colour = AttributeColours(attribute & 0x7F, mono, true).fg;
  int top, bottom;
  PixelRows(f, first, last, &top, &bottom);
  for (int y = top; y <= bottom; ++y)
    std::fill_n(&colours[static_cast<std::size_t>(row * kCellHeight + y) * width + column * kCellWidth],
                kCellWidth, colour);
}

}  // namespace

bool RenderTextColours(std::vector<uint8_t>& colours, int* width, int* height, const TextLook& look) {
  // In a graphics mode the caller's buffer and sizes stay as they were.
  if (IsGraphicsMode()) return false;
  Font font = CurrentFont();
  bool mono = VideoMode() == 7;
  *width = kTextColumns * kCellWidth;
  *height = kTextRows * kCellHeight;
  colours.assign(static_cast<std::size_t>(*width) * *height, 0);
  const uint8_t* cells = TextMemory();
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column) {
      const uint8_t* cell = &cells[(row * kTextColumns + column) * 2];
      // Row 2, column 3 starts at 2 * 16 * 640 + 3 * 8 = 20504.
      uint8_t* out = &colours[static_cast<std::size_t>(row * kCellHeight) * *width + column * kCellWidth];
      DrawCell(font, cell[0], AttributeColours(cell[1], mono, look.blink_on), out, *width);
    }
  if (look.cursor_on) DrawCursor(font, mono, colours, *width);
  return true;
}

}  // namespace pc
