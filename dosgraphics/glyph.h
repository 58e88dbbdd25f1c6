// Raster characters on the graphics screen.
#pragma once
#include <cstdint>

// The font of one drawing: glyph height, table (codes 32..255) and whether
// each glyph row takes two screen rows. table is nullptr when none fits.
struct RasterFont {
  int16_t height = 0;
  const uint8_t* table = nullptr;
  bool double_height = false;
};

// The font for a drawing of `f_nsym` and `f_ymax` on a screen of `lines` lines.
RasterFont ChooseRasterFont(int32_t lines, int16_t f_nsym, int16_t f_ymax);

// Draws glyph `code` with its top-left pixel at (x, y), a row at a time
// through VideoDriver.PutPixelRow; pixels of 0 bits are left as they are.
void DrawGlyph(int16_t x, int16_t y, uint8_t code, int16_t colour, const RasterFont& font);
