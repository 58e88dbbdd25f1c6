/*
 * Compares the steps from a picture to terminal output with results worked out by hand. FitScreen
 * and FitShape choose an area of cells, PictureCells and CaptionCells fill a grid of TermCell
 * stored row by row, and DrawChangedCells or PrintCells turns such a grid into escape sequences.
 * The tests pass plain vectors and strings, so no terminal is needed. DrawChangedCells also
 * updates the grid of shown cells it is given, and the next call compares with that grid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/terminal_screen.h"

namespace {

using pc::CellArea;
using pc::TermCell;

constexpr char32_t kHalf = pc::kUpperHalfBlock;

// The fit is made in pixels and rounded to whole cells. With 1x2 cells, 100 columns need 75 pixels
// of height, which is 37.5 rows and becomes 38; the two spare rows put the top at 1. An odd
// remainder goes to the far side, so 47 spare columns give left 23. Even 1x1 keeps one row.
TEST(TerminalScreen, TheScreenFitsAt4To3Centred) {
  const struct {
    int columns, rows, cell_width, cell_height;
    CellArea area;
  } cases[] = {
      {100, 40, 1, 2, {0, 1, 100, 38}},   // the width limits
      {80, 24, 1, 2, {8, 0, 64, 24}},     // the height limits
      {200, 50, 10, 20, {33, 0, 133, 50}},
      {100, 40, 8, 8, {23, 0, 53, 40}},   // square cells
      {100, 40, 9, 24, {0, 6, 100, 28}},  // tall cells
      {1, 1, 1, 2, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    CellArea a = pc::FitScreen(c.columns, c.rows, c.cell_width, c.cell_height);
    EXPECT_EQ(a.left, c.area.left) << c.columns << "x" << c.rows;
    EXPECT_EQ(a.top, c.area.top) << c.columns << "x" << c.rows;
    EXPECT_EQ(a.columns, c.area.columns) << c.columns << "x" << c.rows;
    EXPECT_EQ(a.rows, c.area.rows) << c.columns << "x" << c.rows;
  }
}

// A picture shown above a caption keeps the shape it has in the 4:3 screen.
TEST(TerminalScreen, APartOfTheScreenFitsInItsOwnShape) {
  // The shape is a ratio in pixels: 44 pixels of height times 1920/1344 is 62.9, so 63 columns. A
  // zero width in it gives an empty area.
  const struct {
    int columns, rows, cell_width, cell_height;
    int64_t shape_width, shape_height;
    CellArea area;
  } cases[] = {
      {80, 22, 1, 2, 4 * 480, 3 * 448, {8, 0, 63, 22}},   // 480 lines less 32: wider than 4:3
      {40, 22, 1, 2, 4 * 480, 3 * 448, {0, 4, 40, 14}},   // the width limits
      {80, 24, 1, 2, 4, 3, {8, 0, 64, 24}},               // 4:3 as the whole screen
      {80, 24, 1, 2, 0, 3, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    CellArea a = pc::FitShape(c.columns, c.rows, c.cell_width, c.cell_height, c.shape_width, c.shape_height);
    const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows) + " " +
                             std::to_string(c.shape_width) + ":" + std::to_string(c.shape_height);
    EXPECT_EQ(a.left, c.area.left) << what;
    EXPECT_EQ(a.top, c.area.top) << what;
    EXPECT_EQ(a.columns, c.area.columns) << what;
    EXPECT_EQ(a.rows, c.area.rows) << what;
  }
}

// Each line fills its row in its paper, cut at the edge; control characters
// and broken UTF-8 cannot reach the terminal.
TEST(TerminalScreen, ACaptionIsTextRowsOfItsOwn) {
  std::vector<TermCell> cells(4 * 3, TermCell{'x', 2, 3});
  // The third line would fall below the three rows and is dropped. Row 0 lies above the first
  // caption row and must stay untouched.
  pc::CaptionCells({{"ab\x1B[c", 15, 1}, {"\xD0\x96\xFF", 14, 1}, {"past the end", 15, 1}}, 4, 1, cells);
  const std::vector<TermCell> want = {
      {'x', 2, 3},     {'x', 2, 3},  {'x', 2, 3},  {'x', 2, 3},  //
      {'a', 15, 1},    {'b', 15, 1}, {'?', 15, 1}, {'[', 15, 1},  //
      {U'\u0416', 14, 1}, {'?', 14, 1}, {' ', 14, 1}, {' ', 14, 1},
  };
  EXPECT_EQ(cells, want);
}

TEST(TerminalScreen, ThePictureBecomesHalfBlocksInItsArea) {
  std::vector<uint8_t> screen = {
      1, 1, 2, 2,  //
      1, 3, 2, 2,  //
      0, 0, 0, 0,  //
      4, 0, 0, 4,  //
  };
  std::vector<TermCell> cells;
  // Four columns and two rows take the 4x4 pixels, so a cell holds two of them: 1 over 3 is a half
  // block in 1 on 3, while two equal pixels become a blank in their colour.
  pc::PictureCells(screen, 4, 4, 6, 3, CellArea{1, 0, 4, 2}, cells);
  const TermCell black{' ', 0, 0};
  const std::vector<TermCell> want = {
      black, {' ', 0, 1}, {kHalf, 1, 3}, {' ', 0, 2}, {' ', 0, 2}, black,  //
      black, {kHalf, 0, 4}, black, black, {kHalf, 0, 4}, black,            //
      black, black, black, black, black, black,                            //
  };
  ASSERT_EQ(cells.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(cells[i], want[i]) << "cell " << i;
}

TEST(TerminalScreen, OnlyChangedCellsAreSent) {
  const TermCell black{' ', 0, 0}, red{' ', 0, 4}, white_on_red{kHalf, 15, 4};
  std::vector<TermCell> wanted = {black, black, black, white_on_red, white_on_red, red};
  std::vector<TermCell> shown;
  std::string out;
  pc::DrawChangedCells(wanted, shown, 3, out);
  EXPECT_EQ(out,
            "\x1B[1;1H\x1B[48;2;0;0;0m   "
            "\x1B[2;1H\x1B[38;2;255;255;255;48;2;170;0;0m\u2580\u2580 ");
  EXPECT_EQ(shown, wanted);

  out.clear();
  pc::DrawChangedCells(wanted, shown, 3, out);
  EXPECT_EQ(out, "");

  // Colours carry over from cell to cell: the yellow half block leaves the background black, so
  // the two black blanks need just a move. Cell 4 is unchanged, hence the jump to column 3.
  wanted[2] = {kHalf, 14, 0};
  wanted[3] = black;
  wanted[5] = black;
  out.clear();
  pc::DrawChangedCells(wanted, shown, 3, out);
  EXPECT_EQ(out,
            "\x1B[1;3H\x1B[38;2;255;255;85;48;2;0;0;0m\u2580"
            "\x1B[2;1H "
            "\x1B[3G ");
}

TEST(TerminalScreen, PrintedRowsEndWithAResetAndANewLine) {
  // The reset drops the colours, so the second row has to send its background again.
  std::vector<TermCell> cells = {{kHalf, 2, 0}, {' ', 0, 0}, {' ', 0, 1}, {' ', 0, 1}};
  std::string out;
  pc::PrintCells(cells, 2, out);
  EXPECT_EQ(out,
            "\x1B[38;2;0;170;0;48;2;0;0;0m\u2580 \x1B[0m\r\n"
            "\x1B[48;2;0;0;170m  \x1B[0m\r\n");
}

}  // namespace
