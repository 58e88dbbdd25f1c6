#include <gtest/gtest.h>

#include <cstring>

#include "dosgraphics/fonts/rasterfont.h"
#include "pc/machine/romfont.h"

namespace {

const uint8_t* Glyph(int height, int code) { return pc::RomFont(height) + code * height; }

bool IsBlank(const uint8_t* glyph, int height) {
  for (int y = 0; y < height; ++y)
    if (glyph[y]) return false;
  return true;
}

TEST(RomFont, HeightsFallToTheNearestSet) {
  struct Case {
    int asked, got;
  } cases[] = {{1, 8}, {8, 8}, {12, 8}, {14, 14}, {15, 14}, {16, 16}, {32, 16}};
  for (const Case& c : cases) {
    EXPECT_EQ(pc::RomFontHeight(c.asked), c.got) << c.asked;
    EXPECT_EQ(pc::RomFont(c.asked), pc::RomFont(c.got)) << c.asked;
  }
}

// Codes 32..255 are the raster fonts' pictures, byte for byte.
TEST(RomFont, PrintableCodesAreTheRasterFonts) {
  EXPECT_EQ(std::memcmp(Glyph(8, 32), Font8x8, sizeof Font8x8), 0);
  EXPECT_EQ(std::memcmp(Glyph(16, 32), font2, sizeof font2), 0);
}

TEST(RomFont, ControlCodesHaveTheirOwnSymbols) {
  for (int height : {8, 14, 16}) {
    EXPECT_TRUE(IsBlank(Glyph(height, 0), height)) << height;
    for (int code = 1; code < 32; ++code) EXPECT_FALSE(IsBlank(Glyph(height, code), height)) << height << " " << code;
    // ◘ and ◙ are • and ○ in reverse.
    for (int y = 0; y < height; ++y) {
      EXPECT_EQ(Glyph(height, 8)[y], static_cast<uint8_t>(~Glyph(height, 7)[y])) << height << " row " << y;
      EXPECT_EQ(Glyph(height, 10)[y], static_cast<uint8_t>(~Glyph(height, 9)[y])) << height << " row " << y;
    }
  }
  // ↑ and ↓ are each other upside down; ► and ◄ mirrored.
  for (int y = 0; y < 16; ++y) {
    uint8_t mirrored = 0;
    for (int x = 0; x < 7; ++x)
      if (Glyph(16, 16)[y] & (0x80 >> x)) mirrored |= static_cast<uint8_t>(0x80 >> (6 - x));
    EXPECT_EQ(Glyph(16, 17)[y], mirrored) << "row " << y;
  }
}

// The 14-row set is the 16-row one without its blank top and bottom rows.
TEST(RomFont, FourteenRowsDropTheBlankRowsOfALetter) {
  for (int code : {1, int{'A'}, int{'g'}, int{'y'}, int{'|'}, 0x80 /* А */, 0xA4 /* д */, 0xE3 /* у */})
    EXPECT_EQ(std::memcmp(Glyph(14, code), Glyph(16, code) + 1, 14), 0) << code;
}

// Box-drawing characters and shades keep their lines reaching both edges of the
// cell, so that they still join from cell to cell, and all lose the same rows,
// so that their horizontal lines stay level with each other.
TEST(RomFont, FourteenRowsKeepBoxDrawingJoined) {
  for (int code = 0xB0; code <= 0xDF; ++code) {
    const uint8_t* g16 = Glyph(16, code);
    const uint8_t* g14 = Glyph(14, code);
    EXPECT_EQ(std::memcmp(g14, g16 + 1, 14), 0) << code;
    if (code <= 0xB2) continue;  // the shades: below
    EXPECT_EQ(g14[0] & g16[0], g16[0]) << "top edge of " << code;
    EXPECT_EQ(g14[13] & g16[15], g16[15]) << "bottom edge of " << code;
  }
  // The shades keep their alternation across the cell boundary.
  for (int code : {0xB0, 0xB1, 0xB2}) EXPECT_NE(Glyph(14, code)[13], Glyph(14, code)[0]) << code;
}

// A mark in a letter's top row (the breve of Й) stays; a row of the letter's
// body goes instead, so that its baseline is that of the others.
TEST(RomFont, FourteenRowsKeepAMarkInTheTopRow) {
  const int kShortI = 0x89;  // Й
  const uint8_t* g16 = Glyph(16, kShortI);
  const uint8_t* g14 = Glyph(14, kShortI);
  ASSERT_NE(g16[0], 0);
  EXPECT_EQ(g14[0], g16[0]);
  EXPECT_EQ(g14[1], g16[1]);
  // Its last lit row is row 10, the baseline of И.
  EXPECT_EQ(std::memcmp(g14 + 3, Glyph(14, 0x88) + 3, 8), 0);
  EXPECT_EQ(g14[11], 0);
}

}  // namespace
