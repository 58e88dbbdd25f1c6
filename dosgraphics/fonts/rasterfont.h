// The raster font tables: 8 pixels wide, one byte per row, top row first,
// bit 7 the leftmost pixel. Glyph i (code i + 32) starts at byte i * height.
#pragma once
#include <cstdint>
extern const uint8_t Font8x8[1792];   // 224 glyphs of 8 rows, codes 32..255
extern const uint8_t Font8x12[2688];  // 224 glyphs of 12 rows
extern const uint8_t font2[3584];     // 224 glyphs of 16 rows
