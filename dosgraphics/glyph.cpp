#include "dosgraphics/glyph.h"

#include "dosgraphics/fonts/rasterfont.h"
#include "dosgraphics/video.h"

RasterFont ChooseRasterFont(int32_t lines, int16_t f_nsym, int16_t f_ymax) {
  if (lines == 200) return RasterFont{8, Font8x8, false};
  if (f_nsym == 1) return RasterFont{8, Font8x8, true};
  // Symbol sets 2 and 0 alike: a cell of 16 rows of the drawing's own screen,
  // or of 12 when a 480-line drawing is shown on 350 lines.
  if (f_ymax == lines - 1) return RasterFont{16, font2, false};
  return RasterFont{12, Font8x12, false};
}

void DrawGlyph(int16_t x, int16_t y, uint8_t code, int16_t colour, const RasterFont& font) {
  if (code <= 32 || !font.table) return;
  const uint8_t* rows = font.table + (code - 32) * font.height;
  int rows_per_row = font.double_height ? 2 : 1;
  for (int r = 0; r < font.height; ++r) {
    if (rows[r] == 0) continue;
    for (int k = 0; k < rows_per_row; ++k)
      VideoDriver.PutPixelRow(x, static_cast<int16_t>(y + rows_per_row * r + k), rows[r], colour);
  }
}
