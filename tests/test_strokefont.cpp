/*
 * Checks the two stroke-font tables, symbset and symbset_shower, and StrokeGlyph, which finds a
 * character's glyph in either of them. A glyph is a run of signed bytes closed by a zero, and a
 * table is 224 such runs end to end, for the codes 32 to 255. The tests of shape pass a glyph
 * through Decode to get pen positions on a grid of 8 columns, then judge its rows, columns or
 * lines; the others compare raw bytes or addresses. Tests that loop over kTables hold for both
 * tables, and the differences allowed between the two are listed by code.
 */
#include "fonts/strokefont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Point {
  int column, row;
  bool pen_up;
};

// The magnitude less one is row * 8 + column, and a negative sign means the pen travels there
// without drawing. So -0x39 is 57, less one 56: column 0, row 7, pen up. The subtraction keeps
// zero free as the end mark, which is why position 0 is stored as 1 or -1.
std::vector<Point> Decode(const int8_t* glyph) {
  std::vector<Point> points;
  for (; *glyph != 0; ++glyph) {
    int n = std::abs(*glyph) - 1;
    points.push_back({n % 8, n / 8, *glyph < 0});
  }
  return points;
}

// Copies the closing zero too, so the result has at least one byte and two glyphs compare equal
// only if they also end at the same place.
std::vector<int8_t> Bytes(const int8_t* glyph) {
  std::vector<int8_t> bytes;
  do bytes.push_back(*glyph); while (*glyph++ != 0);
  return bytes;
}

// The glyph of `code` found the slow way: skip code - 32 zero bytes.
const int8_t* SkipZeros(const int8_t* table, int code) {
  // For code 33 one zero must be passed, the whole of the empty glyph of 32, so the result is
  // table + 1. For 32 and below the loop does not run and the table's start is returned.
  for (int zeros = 0; zeros < code - 32; ++table)
    if (*table == 0) ++zeros;
  return table;
}

struct Table {
  const char* name;
  const int8_t* bytes;
  int size;
};

const Table kTables[] = {{"vdpen", symbset, kSymbsetSize},
                         {"vdshower", symbset_shower, kSymbsetShowerSize}};

// A glyph with no points gives 15 here and -1 from HighestRow, values that fail the row checks
// below instead of passing by accident.
int LowestRow(const std::vector<Point>& points) {
  int row = 15;
  for (const Point& p : points) row = std::min(row, p.row);
  return row;
}

int HighestRow(const std::vector<Point>& points) {
  int row = -1;
  for (const Point& p : points) row = std::max(row, p.row);
  return row;
}

TEST(StrokeFont, TablesHoldTheirSizeAnd224Glyphs) {
  EXPECT_EQ(sizeof(symbset), 2778u);
  EXPECT_EQ(sizeof(symbset_shower), 2775u);
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.bytes[0], 0) << "the table starts with the empty glyph of 32";
    EXPECT_EQ(t.bytes[t.size - 1], 0) << "the glyph of 255 ends the table";
    // One zero closes each glyph, and the codes 32 to 255 make 255 - 32 + 1 = 224 of them. A stray
    // zero inside a glyph would shift every later character by one.
    EXPECT_EQ(std::count(t.bytes, t.bytes + t.size, 0), 224);
  }
}

TEST(StrokeFont, WorkedBytes) {
  // Decoded, this is a pen-up move to column 0, row 7 and a line to column 6 of the same row,
  // since 0x3F is 63 and 62 = 7 * 8 + 6.
  const std::vector<int8_t> minus = {-0x39, 0x3F, 0};
  const std::vector<int8_t> plus = {-0x2C, 0x4C, -0x3A, 0x3E, 0};
  const std::vector<int8_t> exclamation = {-0x1D, 0x25, 0x24, 0x1C, 0x1D, -0x35,
                                           0x65,  0x64, 0x34, 0x35, 0};
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(Bytes(StrokeGlyph(t.bytes, 45)), minus);
    EXPECT_EQ(Bytes(StrokeGlyph(t.bytes, 43)), plus);
    EXPECT_EQ(Bytes(StrokeGlyph(t.bytes, 33)), exclamation);
    EXPECT_EQ(StrokeGlyph(t.bytes, 33), t.bytes + 1);
  }
}

TEST(StrokeFont, LookupEqualsSkippingZerosForEveryCode) {
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.name);
    for (int code = 32; code <= 255; ++code)
      ASSERT_EQ(StrokeGlyph(t.bytes, static_cast<uint8_t>(code)), SkipZeros(t.bytes, code))
          << "code " << code;
    // The last glyph must use up the table exactly: its length with the zero equals the distance
    // from its start to the table's end.
    EXPECT_EQ(Bytes(StrokeGlyph(t.bytes, 255)).size(),
              static_cast<size_t>(t.bytes + t.size - StrokeGlyph(t.bytes, 255)));
  }
}

TEST(StrokeFont, CodesBelow32GiveTheEmptyGlyph) {
  for (const Table& t : kTables)
    for (int code : {0, 1, 31}) EXPECT_EQ(StrokeGlyph(t.bytes, static_cast<uint8_t>(code)), t.bytes);
}

TEST(StrokeFont, ExactlyTheListedGlyphsDifferBetweenTheTables) {
  const std::set<int> listed = {77,  86,  87,  90,  107, 109, 118, 119, 121, 128,
                                136, 137, 138, 164, 168, 169, 172, 177, 200};
  std::set<int> differing;
  // Whole glyphs are compared, not table offsets, because a glyph of another length moves all that
  // follow it without changing them.
  for (int code = 32; code <= 255; ++code)
    if (Bytes(StrokeGlyph(symbset, static_cast<uint8_t>(code))) !=
        Bytes(StrokeGlyph(symbset_shower, static_cast<uint8_t>(code))))
      differing.insert(code);
  EXPECT_EQ(differing, listed);
}

TEST(StrokeFont, Corner200DiffersOnlyInItsInnerColumn) {
  std::vector<Point> vdpen = Decode(StrokeGlyph(symbset, 200));
  std::vector<Point> shower = Decode(StrokeGlyph(symbset_shower, 200));
  // Fatal on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(vdpen.size(), shower.size());
  int moved = 0;
  for (size_t i = 0; i < vdpen.size(); ++i) {
    EXPECT_EQ(vdpen[i].row, shower[i].row);
    EXPECT_EQ(vdpen[i].pen_up, shower[i].pen_up);
    if (vdpen[i].column == shower[i].column) continue;
    EXPECT_EQ(vdpen[i].column, 5);
    EXPECT_EQ(shower[i].column, 6);
    ++moved;
  }
  EXPECT_EQ(moved, 2) << "both ends of the inner vertical line";
}

// Columns at which a glyph draws vertical lines.
std::set<int> VerticalLineColumns(const std::vector<Point>& points) {
  std::set<int> columns;
  // Starts at 1 because a line needs the point before it. A pen-up point draws nothing, and a
  // point equal to the last has no length, so neither counts. The plus sign, (3,5) to (3,9) and
  // then (1,7) to (5,7), gives only column 3.
  for (size_t i = 1; i < points.size(); ++i)
    if (!points[i].pen_up && points[i].column == points[i - 1].column &&
        points[i].row != points[i - 1].row)
      columns.insert(points[i].column);
  return columns;
}

TEST(StrokeFont, DoubleVerticalBoxLinesStandAtColumns2And6) {
  const int double_verticals[] = {182, 183, 185, 186, 187, 188, 189, 199, 200, 201,
                                  202, 203, 204, 206, 208, 210, 211, 214, 215};
  for (const Table& t : kTables)
    for (int code : double_verticals) {
      std::set<int> columns = VerticalLineColumns(Decode(StrokeGlyph(t.bytes, code)));
      if (t.bytes == symbset && code == 200) {
        EXPECT_EQ(columns, (std::set<int>{2, 5}));
        continue;
      }
      EXPECT_EQ(columns, (std::set<int>{2, 6})) << t.name << " code " << code;
    }
}

TEST(StrokeFont, EmptyGlyphs) {
  for (const Table& t : kTables)
    for (int code : {32, 176, 178, 254}) EXPECT_EQ(*StrokeGlyph(t.bytes, code), 0) << t.name << " " << code;
  EXPECT_EQ(*StrokeGlyph(symbset, 177), 0);
}

TEST(StrokeFont, MediumShadeOfVdshowerIsALatticeOfStraightLines) {
  std::vector<Point> points = Decode(StrokeGlyph(symbset_shower, 177));
  int horizontal = 0, vertical = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i].pen_up) continue;
    bool is_horizontal = points[i].row == points[i - 1].row;
    bool is_vertical = points[i].column == points[i - 1].column;
    // Exactly one of the two must hold: a diagonal has neither, and a line of no length has both,
    // so each fails.
    EXPECT_TRUE(is_horizontal != is_vertical) << "line " << i;
    horizontal += is_horizontal;
    vertical += is_vertical;
  }
  EXPECT_GE(horizontal, 2);
  EXPECT_GE(vertical, 2);
}

TEST(StrokeFont, EveryGlyphStartsWithAPenUpAndKeepsOffRow15) {
  for (const Table& t : kTables)
    for (int code = 32; code <= 255; ++code) {
      const int8_t* glyph = StrokeGlyph(t.bytes, static_cast<uint8_t>(code));
      if (*glyph == 0) continue;
      EXPECT_LT(*glyph, 0) << t.name << " code " << code;
      // The byte format could reach row 15, with magnitudes from 121 up (120 / 8 = 15), but the
      // glyphs stay within rows 0 to 14.
      EXPECT_LE(HighestRow(Decode(glyph)), 14) << t.name << " code " << code;
    }
}

// Capitals and digits stand on row 3 and reach row 12, but for the tails
// of Q, Д, Ц, Щ below the base line and the mark of Й above the top.
TEST(StrokeFont, CapitalsAndDigitsFillRows3To12) {
  const std::set<int> tail_below = {81, 132, 150, 153};
  const int mark_above = 137;
  std::vector<int> codes;
  for (int code = 48; code <= 57; ++code) codes.push_back(code);
  for (int code = 65; code <= 90; ++code) codes.push_back(code);
  for (int code = 128; code <= 159; ++code) codes.push_back(code);
  for (const Table& t : kTables)
    for (int code : codes) {
      SCOPED_TRACE(std::string(t.name) + " code " + std::to_string(code));
      std::vector<Point> points = Decode(StrokeGlyph(t.bytes, static_cast<uint8_t>(code)));
      if (tail_below.count(code))
        EXPECT_LT(LowestRow(points), 3);
      else
        EXPECT_EQ(LowestRow(points), 3);
      if (code == mark_above)
        EXPECT_GT(HighestRow(points), 12);
      else
        EXPECT_EQ(HighestRow(points), 12);
    }
}

TEST(StrokeFont, DescendersReachRow0) {
  const int descending[] = {'g', 'j', 'p', 'q', 'y', 224 /* р */, 227 /* у */, 228 /* ф */};
  for (const Table& t : kTables)
    for (int code : descending)
      EXPECT_EQ(LowestRow(Decode(StrokeGlyph(t.bytes, code))), 0) << t.name << " code " << code;
}

// The sides of its cell that a box-drawing character runs out to: Up (row 14),
// Down (row 0), Left (column 0), Right (column 7).
struct BoxCase {
  int code;
  const char* sides;
};

const BoxCase kBoxCases[] = {
    {179, "UD"},  {180, "UDL"}, {181, "UDL"}, {182, "UDL"}, {183, "DL"},   {184, "DL"},
    {185, "UDL"}, {186, "UD"},  {187, "DL"},  {188, "UL"},  {189, "UL"},   {190, "UL"},
    {191, "DL"},  {192, "UR"},  {193, "ULR"}, {194, "DLR"}, {195, "UDR"},  {196, "LR"},
    {197, "UDLR"}, {198, "UDR"}, {199, "UDR"}, {200, "UR"}, {201, "DR"},   {202, "ULR"},
    {203, "DLR"}, {204, "UDR"}, {205, "LR"},  {206, "UDLR"}, {207, "ULR"}, {208, "ULR"},
    {209, "DLR"}, {210, "DLR"}, {211, "UR"},  {212, "UR"},  {213, "DR"},   {214, "DR"},
    {215, "UDLR"}, {216, "UDLR"}, {217, "UL"}, {218, "DR"},
};

// The letters are added in the fixed order U, D, L, R, and the strings in kBoxCases must be
// written in that order too, or equal sets of sides would compare as different.
std::string SidesReached(const std::vector<Point>& points) {
  auto any = [&](auto on_side) { return std::any_of(points.begin(), points.end(), on_side); };
  std::string sides;
  if (any([](const Point& p) { return p.row == 14; })) sides += 'U';
  if (any([](const Point& p) { return p.row == 0; })) sides += 'D';
  if (any([](const Point& p) { return p.column == 0; })) sides += 'L';
  if (any([](const Point& p) { return p.column == 7; })) sides += 'R';
  return sides;
}

TEST(StrokeFont, BoxCharactersRunOutToTheSidesTheyJoin) {
  for (const Table& t : kTables)
    for (const BoxCase& c : kBoxCases)
      EXPECT_EQ(SidesReached(Decode(StrokeGlyph(t.bytes, c.code))), c.sides)
          << t.name << " code " << c.code;
}

TEST(StrokeFont, FullBlockCoversTheWholeCell) {
  for (const Table& t : kTables) {
    std::vector<Point> points = Decode(StrokeGlyph(t.bytes, 219));
    EXPECT_EQ(LowestRow(points), 0);
    EXPECT_EQ(HighestRow(points), 14);
    EXPECT_EQ(SidesReached(points), "UDLR");
  }
}

}  // namespace
