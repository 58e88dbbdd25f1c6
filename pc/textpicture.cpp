/*
 * Draws the text screen as a picture, one palette index a pixel. RenderTextColours walks the pairs
 * of character and attribute in text memory, has ColoursOf turn the attribute into two colours,
 * and chooses between them by the bits of the glyph in the loaded font.
 */
#include "pc/textpicture.h"

#include <algorithm>

#include "pc/memory.h"
#include "pc/video.h"

namespace pc {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct CellColours {
  uint8_t fg, bg;
};

// Colour text: the low nibble the foreground, bits 4-6 the background (bit 7,
// blink, shows as steady). Monochrome text knows only normal, bright, reverse
// and invisible.
CellColours ColoursOf(uint8_t attribute, bool mono) {
  if (!mono) return {static_cast<uint8_t>(attribute & 0x0F), static_cast<uint8_t>(attribute >> 4 & 0x07)};
  // The mask leaves out the bright and blink bits, so 0x78 and 0xF0 count as reverse too.
  if ((attribute & 0x77) == 0x70) return {0, 7};
  if ((attribute & 0x77) == 0) return {0, 0};
  return {static_cast<uint8_t>(attribute & 0x08 ? 15 : 7), 0};
}

}  // namespace

bool RenderTextColours(std::vector<uint8_t>& colours, int* width, int* height) {
  const uint8_t* font = UserFont();
  if (IsGraphicsMode() || !font) return false;
  int glyph_height = std::clamp(CharacterHeight(), 1, 32);
  bool mono = VideoMode() == 7;
  *width = kTextColumns * kCellWidth;
  *height = kTextRows * kCellHeight;
  colours.assign(static_cast<std::size_t>(*width) * *height, 0);
  const uint8_t* cells = TextMemory();
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column) {
      const uint8_t* cell = &cells[(row * kTextColumns + column) * 2];
      CellColours c = ColoursOf(cell[1], mono);
      // Glyphs lie back to back, glyph_height bytes each: at 14 rows, character 65 starts at byte
      // 910.
      const uint8_t* glyph = &font[cell[0] * glyph_height];
      for (int y = 0; y < kCellHeight; ++y) {
        // Rows below a shorter glyph show the background; a taller one is cut off after 16.
        uint8_t bits = y < glyph_height ? glyph[y] : 0;
        uint8_t* out = &colours[static_cast<std::size_t>(row * kCellHeight + y) * *width + column * kCellWidth];
        for (int x = 0; x < kCellWidth; ++x) out[x] = (bits >> (7 - x) & 1) ? c.fg : c.bg;
      }
    }
  return true;
}

}  // namespace pc
