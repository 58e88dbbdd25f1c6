/*
 * Checks the shapes in the raster font tables, and runs the rastergen tool, which turns drawn
 * pictures into such tables. The font tests reach the bytes through kFonts with Glyph, Lit and
 * RowsEmpty, so that a loop over kFonts covers three cell heights. The generator tests build a
 * source text, spoil or shape it, run the tool in a scratch directory and look for fragments in
 * the table written or in the error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dosgraphics/fonts/rasterfont.h"
#include "tests/support.h"

namespace {

using testing_support::BuiltProgram;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// One raster table and where its letters stand: capitals and digits span the
// rows cap_top..baseline, descenders hang below the baseline.
struct Font {
  const char* name;
  const uint8_t* table;
  int height;
  // First row of the capitals; 0 means that they start at the very top of the cell and have no row
  // above them.
  int cap_top;
  int baseline;
};

const Font kFonts[] = {
    {"Font8x8", Font8x8, 8, 0, 6},
    {"Font8x12", Font8x12, 12, 1, 8},
    {"font2", font2, 16, 2, 11},
};

// The tables begin at code 32, so the code must be 32..255. In the 16-row table 'A' (65) starts at
// byte 33 * 16 = 528.
std::vector<uint8_t> Glyph(const Font& font, int code) {
  const uint8_t* start = font.table + (code - 32) * font.height;
  return std::vector<uint8_t>(start, start + font.height);
}

// The leftmost pixel is the highest bit: column 0 tests 0x80, column 7 tests 0x01.
bool Lit(const Font& font, int code, int row, int column) {
  return (font.table[(code - 32) * font.height + row] & (0x80 >> column)) != 0;
}

// Both ends of the range count. A range with last before first is empty and gives true; the check
// above the capitals needs this for Font8x8, whose cap_top of 0 asks for rows 0..-1.
bool RowsEmpty(const Font& font, int code, int first, int last) {
  for (int r = first; r <= last; ++r)
    if (font.table[(code - 32) * font.height + r] != 0) return false;
  return true;
}

TEST(RasterFont, ExampleGlyphsAreExact) {
  struct Case {
    const Font& font;
    int code;
    std::vector<uint8_t> rows;
  };
  const Case cases[] = {
      {kFonts[0], 65, {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {kFonts[0], 128, {0x0E, 0x1E, 0x36, 0x66, 0xFE, 0xC6, 0xC6, 0x00}},
      {kFonts[1], 65, {0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00, 0x00, 0x00}},
      {kFonts[2], 65, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6,
                       0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) EXPECT_EQ(Glyph(c.font, c.code), c.rows) << c.font.name << " " << c.code;
}

TEST(RasterFont, SpaceIsEmptyAndFont8x8EndsWithASolidBlock) {
  for (const auto& font : kFonts) EXPECT_TRUE(RowsEmpty(font, 32, 0, font.height - 1)) << font.name;
  EXPECT_EQ(Glyph(kFonts[0], 255), std::vector<uint8_t>(8, 0xFF));
}

// Every printable character but the space has a picture.
TEST(RasterFont, NoCharacterIsLeftBlank) {
  for (const auto& font : kFonts)
    for (int code = 33; code <= 254; ++code)
      EXPECT_FALSE(RowsEmpty(font, code, 0, font.height - 1)) << font.name << " " << code;
}

// Letters of one alphabet and case, and the digits, must all look different.
TEST(RasterFont, LettersOfOneSetDiffer) {
  // The sets are compared only within themselves, so a Latin and a Cyrillic capital may share one
  // picture. Code 255 is left out, as it is the solid block in Font8x8.
  const std::pair<int, int> sets[] = {
      {'0', '9'}, {'A', 'Z'}, {'a', 'z'}, {128, 159}, {160, 175}, {224, 239}, {240, 254}};
  for (const auto& font : kFonts)
    for (const auto& [first, last] : sets)
      for (int a = first; a <= last; ++a)
        for (int b = a + 1; b <= last; ++b)
          EXPECT_NE(Glyph(font, a), Glyph(font, b)) << font.name << " " << a << " " << b;
  // the two halves of the small Cyrillic letters
  for (const auto& font : kFonts)
    for (int a = 160; a <= 175; ++a)
      for (int b = 224; b <= 239; ++b)
        EXPECT_NE(Glyph(font, a), Glyph(font, b)) << font.name << " " << a << " " << b;
}

TEST(RasterFont, CapitalsAndDigitsStandOnTheBaseline) {
  std::vector<int> codes;
  for (int c = '0'; c <= '9'; ++c) codes.push_back(c);
  for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
  for (int c = 128; c <= 159; ++c) codes.push_back(c);
  // These capitals are excused from the check below the baseline, but nothing here demands that
  // they have a tail.
  const std::vector<int> tails = {'Q', 0x84 /* Д */, 0x96 /* Ц */, 0x99 /* Щ */};
  for (const auto& font : kFonts)
    for (int code : codes) {
      // Й is let through because its breve may stand above the other capitals.
      EXPECT_TRUE(RowsEmpty(font, code, 0, font.cap_top - 1) || code == 0x89 /* Й */)
          << font.name << " " << code << " reaches above the capitals";
      // The capital has to touch the baseline row itself; otherwise a glyph drawn one row too high
      // would pass the other two checks.
      EXPECT_FALSE(RowsEmpty(font, code, font.baseline, font.baseline)) << font.name << " " << code;
      bool tail = std::find(tails.begin(), tails.end(), code) != tails.end();
      if (!tail) {
        EXPECT_TRUE(RowsEmpty(font, code, font.baseline + 1, font.height - 1))
            << font.name << " " << code << " hangs below the baseline";
      }
    }
}

TEST(RasterFont, SmallLettersHangBelowTheBaselineOnlyWithADescender) {
  const std::string latin = "gjpqy";
  const std::vector<int> cyrillic = {0xA4 /* д */, 0xE0 /* р */, 0xE3 /* у */, 0xE4 /* ф */,
                                     0xE6 /* ц */, 0xE9 /* щ */};
  std::vector<int> codes;
  for (int c = 'a'; c <= 'z'; ++c) codes.push_back(c);
  for (int c = 160; c <= 175; ++c) codes.push_back(c);
  for (int c = 224; c <= 239; ++c) codes.push_back(c);
  for (const auto& font : kFonts)
    for (int code : codes) {
      // Latin letters are looked up as characters and Cyrillic ones by their CP866 codes, so the
      // first search is kept to codes below 128.
      bool descender = (code < 128 && latin.find(static_cast<char>(code)) != std::string::npos) ||
                       std::find(cyrillic.begin(), cyrillic.end(), code) != cyrillic.end();
      // Compared as equality, so it fails both ways: for a descender that is missing and for a
      // letter without one that hangs too low.
      EXPECT_EQ(!RowsEmpty(font, code, font.baseline + 1, font.height - 1), descender)
          << font.name << " " << code;
    }
}

// Box-drawing characters: which sides carry a line, 1 single or 2 double.
struct Box {
  int code;
  // 0 means no line on that side. So {181, 1, 1, 2, 0} has a single line up and down, a double one
  // to the left and nothing to the right.
  int up, down, left, right;
};

const Box kBoxes[] = {
    {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
    {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
    {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
    {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
    {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
    {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
    {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
    {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
};

// The lit pixels along one edge of a glyph, as a bit pattern.
uint32_t Edge(const Font& font, int code, char side) {
  uint32_t bits = 0;
  // The top and bottom edges are 8 pixels wide, the side edges as long as the glyph is high. The
  // highest font has 16 rows, so the pattern fits the 32 bits.
  int length = side == 'u' || side == 'd' ? 8 : font.height;
  for (int i = 0; i < length; ++i) {
    bool lit = side == 'u'   ? Lit(font, code, 0, i)
               : side == 'd' ? Lit(font, code, font.height - 1, i)
               : side == 'l' ? Lit(font, code, i, 0)
                             : Lit(font, code, i, 7);
    // The first pixel ends up in the highest bit used. Top and bottom are both read from left to
    // right, and both sides from top to bottom, so opposite edges give equal patterns when their
    // strokes lie in the same places.
    bits = bits << 1 | (lit ? 1u : 0u);
  }
  return bits;
}

// Strokes along an edge: runs of lit pixels.
int Runs(uint32_t bits) { return __builtin_popcount(bits & ~(bits >> 1)); }

// A line leaves the cell exactly where the character connects, as one or two
// strokes, and every character puts a line of one kind in the same place, so
// that neighbouring cells join.
TEST(RasterFont, BoxLinesReachTheEdgesWhereTheyConnect) {
  // Indexes into the two arrays of places; they are one less than the styles 1 and 2 of Box.
  const int kSingle = 0, kDouble = 1;
  for (const auto& font : kFonts) {
    // the straight lines give the places: │ ║ for up and down, ─ ═ for left and right
    const uint32_t vertical[2] = {Edge(font, 179, 'u'), Edge(font, 186, 'u')};
    const uint32_t horizontal[2] = {Edge(font, 196, 'l'), Edge(font, 205, 'l')};
    // Runs keeps only the highest bit of each run of lit pixels and counts those: 01100110 leaves
    // 01000100, which is two strokes. Checking the straight lines first makes sure that the places
    // all other characters are measured by are themselves one or two strokes.
    EXPECT_EQ(Runs(vertical[kSingle]), 1) << font.name;
    EXPECT_EQ(Runs(vertical[kDouble]), 2) << font.name;
    EXPECT_EQ(Runs(horizontal[kSingle]), 1) << font.name;
    EXPECT_EQ(Runs(horizontal[kDouble]), 2) << font.name;
    for (const auto& box : kBoxes) {
      const std::pair<char, int> sides[] = {{'u', box.up}, {'d', box.down}, {'l', box.left}, {'r', box.right}};
      for (const auto& [side, style] : sides) {
        const uint32_t* places = side == 'u' || side == 'd' ? vertical : horizontal;
        // A side without a line must be wholly dark, not merely lack the usual stroke. For 181 the
        // left side has style 2, so it must equal places[1], the left edge of ═.
        uint32_t expected = style == 0 ? 0 : places[style - 1];
        EXPECT_EQ(Edge(font, box.code, side), expected) << font.name << " " << box.code << " side " << side;
      }
    }
  }
}

TEST(RasterFont, BlocksAndShadesFillTheCell) {
  for (const auto& font : kFonts) {
    // The heights are 8, 12 and 16, so the halves are equal: 4, 6 or 8 rows each.
    int half = font.height / 2;
    for (int r = 0; r < font.height; ++r) {
      auto at = [&](int code) { return Glyph(font, code)[r]; };
      EXPECT_EQ(at(219), 0xFF) << font.name << " row " << r;
      EXPECT_EQ(at(220), r < half ? 0x00 : 0xFF) << font.name << " row " << r;
      // The left half is the high four bits, the right half the low four.
      EXPECT_EQ(at(221), 0xF0) << font.name << " row " << r;
      EXPECT_EQ(at(222), 0x0F) << font.name << " row " << r;
      EXPECT_EQ(at(223), r < half ? 0xFF : 0x00) << font.name << " row " << r;
    }
    // shades: lighter to darker, every row shaded, and a pattern that runs on
    // across the cell's edges
    int previous = 0;
    for (int code = 176; code <= 178; ++code) {
      std::vector<uint8_t> g = Glyph(font, code);
      int lit = 0;
      for (int r = 0; r < font.height; ++r) {
        EXPECT_NE(g[r], 0x00) << font.name << " " << code << " row " << r;
        EXPECT_NE(g[r], 0xFF) << font.name << " " << code << " row " << r;
        // The pattern repeats every two rows, and the modulo carries the comparison over the
        // bottom edge: with 8 rows, row 6 is compared with row 0 and row 7 with row 1. A cell
        // placed below therefore goes on with the same pattern.
        EXPECT_EQ(g[r], g[(r + 2) % font.height]) << font.name << " " << code << " row " << r;
        lit += __builtin_popcount(g[r]);
      }
      // Strictly more lit pixels than the shade before; the first is compared with 0.
      EXPECT_GT(lit, previous) << font.name << " " << code;
      previous = lit;
    }
  }
}

// ⌠ and ⌡ stacked make one integral sign.
TEST(RasterFont, IntegralHalvesJoin) {
  for (const auto& font : kFonts) {
    std::vector<uint8_t> top = Glyph(font, 244), bottom = Glyph(font, 245);
    // Stops the test before the indexing below, which needs at least one row in each half.
    ASSERT_FALSE(top.empty() || bottom.empty()) << font.name;
    uint8_t top_end = top[top.size() - 1];
    uint8_t bottom_start = bottom[0];
    EXPECT_NE(top_end, 0) << font.name;
    // The last row of the upper half and the first of the lower one must light the same columns,
    // or the stem would show a step where the cells meet.
    EXPECT_EQ(top_end, bottom_start) << font.name;
  }
}

// A picture source with every code and `height` rows per glyph.
std::string PictureSource(int height) {
  std::string text = "; test font\nheight " + std::to_string(height) + "\n";
  for (int code = 32; code <= 255; ++code) {
    text += "\n" + std::to_string(code) + " glyph\n";
    // Only 'A' is drawn, and only in its top row, which becomes 0x81. This one mark lets a test
    // find the glyph in the table and gives Replace a text that occurs once in the source.
    for (int r = 0; r < height; ++r) text += code == 65 && r == 0 ? "#......#\n" : "........\n";
  }
  return text;
}

// Changes the first occurrence only, so the text searched for must be in the source and carry
// enough around it to hit the glyph meant, such as its header line.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(RasterGen, WritesTheTableOfAGoodSource) {
  ScratchDir dir;
  WriteFile(dir / "good.txt", PictureSource(2));
  auto result = testing_support::Run({BuiltProgram("tools/rastergen/rastergen"), "good.txt", "good.cpp", "Good"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::string table = testing_support::ReadFile(dir / "good.cpp");
  // 224 codes from 32 to 255 with 2 rows each make 448 bytes.
  EXPECT_NE(table.find("const uint8_t Good[448] = {"), std::string::npos) << table;
  EXPECT_NE(table.find("0x81, 0x00, // 65"), std::string::npos) << table;
}

TEST(RasterGen, RejectsAMalformedSource) {
  struct Case {
    // Names the case in failure messages; the tool never sees it.
    const char* fault;
    std::string source;
    // A fragment that the tool's error text must contain.
    const char* message;
  };
  // Each case spoils this source in one place, so the message expected can come only from that
  // change.
  const std::string good = PictureSource(2);
  const Case cases[] = {
      {"short row", Replace(good, "65 glyph\n#......#", "65 glyph\n#.....#"), "row of 7 pixels"},
      {"long row", Replace(good, "65 glyph\n#......#", "65 glyph\n#......#."), "row of 9 pixels"},
      {"stray character", Replace(good, "#......#", "#..x...#"), "neither a glyph header"},
      {"row missing", Replace(good, "65 glyph\n#......#\n", "65 glyph\n"), "glyph 65 has 1 rows"},
      {"row too many", Replace(good, "65 glyph\n", "65 glyph\n........\n"), "glyph 65 has 3 rows"},
      {"code missing", Replace(good, "\n66 glyph\n........\n........\n", "\n"), "code 66 missing"},
      {"code repeated", Replace(good, "66 glyph", "65 glyph"), "code 65 repeated"},
      {"code out of range", Replace(good, "66 glyph", "31 glyph"), "code 31 outside"},
      {"no height", Replace(good, "height 2", "hight 2"), "expected \"height H\""},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "bad.txt", c.source);
    auto result = testing_support::Run({BuiltProgram("tools/rastergen/rastergen"), "bad.txt", "bad.cpp", "Bad"}, dir.path());
    EXPECT_EQ(result.status, 1) << c.fault;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.fault << ": " << result.err;
    // The error must also name the input file, so that a user can find the place.
    EXPECT_NE(result.err.find("bad.txt:"), std::string::npos) << c.fault << ": " << result.err;
  }
}

// Codes 0..31 of `height` rows with a few glyphs of their own.
std::string LowSource(int height, const std::vector<std::pair<int, std::vector<std::string>>>& glyphs) {
  std::string text = "height " + std::to_string(height) + "\n";
  for (int code = 0; code < 32; ++code) {
    text += std::to_string(code) + " glyph\n";
    // A code that is not listed stays blank. A listed one replaces all rows at once, so it must
    // bring exactly `height` of them.
    std::vector<std::string> rows(height, "........");
    for (const auto& [c, drawn] : glyphs)
      if (c == code) rows = drawn;
    for (const std::string& r : rows) text += r + "\n";
  }
  return text;
}

// Four-row sources are squeezed into two rows, and two files together fill the codes 0..255:
// low.txt gives 0..31 and high.txt the rest. The table then has 256 * 2 = 512 bytes. The name
// pc::kT comes out as the array kT inside namespace pc.
TEST(RasterGen, JoinsSourcesIntoATableFromCodeZeroTwoRowsLower) {
  ScratchDir dir;
  WriteFile(dir / "low.txt", LowSource(4, {{1, {"........", "##......", ".##.....", "........"}},
                                           {2, {"#.......", "##......", "##......", "........"}},
                                           {3, {"...##...", "...##...", "...##...", "...##..."}}}));
  WriteFile(dir / "high.txt", PictureSource(4));
  auto result = testing_support::Run({BuiltProgram("tools/rastergen/rastergen"), "--first", "0", "--rows", "2",
                                      "--include", "pc/machine/romfont.h", "low.txt", "high.txt", "t.cpp", "pc::kT"},
                                     dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::string table = testing_support::ReadFile(dir / "t.cpp");
  // Glyph 2 shows the choice of rows: it is 0x80, 0xC0, 0xC0, 0x00. Its lit top row stays, so one
  // of the two equal rows goes together with the blank last one, leaving 0x80, 0xC0.
  for (const char* part : {"#include \"pc/machine/romfont.h\"", "namespace pc {", "const uint8_t kT[512] = {",
                           "low.txt and high.txt",
                           "0x00, 0x00, // 0\n",
                           "0xC0, 0x60, // 1\n",   // blank top and bottom rows dropped
                           "0x80, 0xC0, // 2\n",   // a mark on top kept, a repeated row dropped
                           "0x18, 0x18, // 3\n",   // a line through the cell still reaches both edges
                           "0x81, 0x00, // 65\n", "// 255\n"})
    EXPECT_NE(table.find(part), std::string::npos) << part << "\n" << table;
}

// The sources here are well formed one by one, or nearly so, but do not go with each other or with
// the options.
TEST(RasterGen, RejectsSourcesThatDoNotFit) {
  struct Case {
    const char* fault;
    std::string low;
    std::vector<std::string> options;
    // 1 for a fault in the sources, 2 for an option that cannot be met.
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"heights differ", LowSource(3, {}), {"--first", "0"}, 1, "high.txt:2: height 4 differs"},
      {"a code missing", Replace(LowSource(4, {}), "5 glyph\n........\n........\n........\n........\n", ""),
       {"--first", "0"}, 1, "code 5 missing"},
      {"below the first code", LowSource(4, {}), {"--first", "1"}, 1, "code 0 outside 1..255"},
      {"rows neither kept nor two fewer", LowSource(4, {}), {"--first", "0", "--rows", "3"}, 2, "--rows 3"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "low.txt", c.low);
    WriteFile(dir / "high.txt", PictureSource(4));
    std::vector<std::string> argv = {BuiltProgram("tools/rastergen/rastergen")};
    // The options go before the file names; the last two words are the output file and the table's
    // name.
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"low.txt", "high.txt", "t.cpp", "T"});
    auto result = testing_support::Run(argv, dir.path());
    EXPECT_EQ(result.status, c.status) << c.fault;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.fault << ": " << result.err;
  }
}

}  // namespace
