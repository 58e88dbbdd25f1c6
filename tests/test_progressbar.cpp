/*
 * Drives ShowProgress and checks what it leaves in the bottom row of text memory: the figures in
 * the middle and a bar made of attribute bytes. The helpers read the screen buffer directly, and
 * BarLength also checks the cells after the bar. ShowProgress remembers what it last showed, so
 * both tests first call ShowProgress(0, 0), which clears the row.
 */
#include <gtest/gtest.h>

#include <string>

#include "converter/progressbar.h"
#include "pc/machine/memory.h"

namespace {

// The bottom text row as characters and as attributes.
std::string RowText() {
  std::string s;
  // Characters lie on the even bytes, attributes on the odd ones.
  for (int n = 0; n < 80; ++n) s += static_cast<char>(pc::TextMemory()[0xF00 + 2 * n]);
  return s;
}

int BarLength() {
  int n = 0;
  while (n < 80 && pc::TextMemory()[0xF00 + 2 * n + 1] == 0x30) ++n;
  for (int k = n; k < 80; ++k) EXPECT_EQ(pc::TextMemory()[0xF00 + 2 * k + 1], 0x07);
  return n;
}

TEST(Progress, ShowsWholePercentsBelow2000AndTenthsAbove) {
  struct { int32_t total, done; const char* figures; int bar; } cases[] = {
      {1000, 70, "  7 %  ", 5},     {1000, 420, "  42 % ", 33},  {1000, 1000, " 100 % ", 80},
      {1000, 0, "  0 %  ", 0},      {2000, 10, "  .5 % ", 0},    {20000, 840, "  4.2 %", 3},
      {2000, 850, " 42.5 %", 34},   {2000, 2000, "100.0 %", 80}, {3, 1, "  33 % ", 26},
  };
  for (const auto& c : cases) {
    ShowProgress(0, 0);
    ShowProgress(c.total, c.done);
    EXPECT_EQ(RowText().substr(36, 7), c.figures) << c.total << " " << c.done;
    // The bar length is rounded down: 42 % of 80 cells is 33.6 and gives 33, 4.2 % is 3.36 and
    // gives 3.
    EXPECT_EQ(BarLength(), c.bar) << c.total << " " << c.done;
  }
}

TEST(Progress, ClearsTheRowAndRedrawsOnlyOnChange) {
  ShowProgress(0, 0);
  EXPECT_EQ(RowText(), std::string(80, ' '));
  ShowProgress(1000, 500);
  pc::TextMemory()[0xF00 + 2 * 38] = 'X';  // painted over by someone else
  ShowProgress(1000, 501);                // same percentage: nothing written
  EXPECT_EQ(RowText()[38], 'X');
  ShowProgress(1000, 510);
  EXPECT_EQ(RowText().substr(36, 7), "  51 % ");
  // Files past 2 MiB: the products do not overflow.
  ShowProgress(50000000, 25000000);
  EXPECT_EQ(RowText().substr(36, 7), " 50.0 %");
  EXPECT_EQ(BarLength(), 40);
  ShowProgress(0, 0);
  EXPECT_EQ(RowText(), std::string(80, ' '));
  EXPECT_EQ(BarLength(), 0);
}

}  // namespace
