/*
 * Paints a progress display straight into the bottom row of text memory, where each cell is a
 * character byte followed by an attribute byte. The bar changes only attributes and the figures
 * change only characters, so either can be redrawn without disturbing the other. The last drawn
 * values are remembered to skip repaints that would change nothing.
 */
#include "converter/progressbar.h"

#include "pc/machine/memory.h"

namespace {

constexpr int kRowCells = 80;
constexpr int kBottomRowOffset = 0x0F00;
constexpr uint8_t kPlainAttribute = 0x07;
constexpr uint8_t kBarAttribute = 0x30;

int16_t last_bar = -1;
int16_t last_percent = -1;

// done * scale / total, taken in 64 bits so that files past 2 MiB cannot
// overflow the product, and kept within 0 to scale.
int16_t Share(int32_t total, int32_t done, int32_t scale) {
  int64_t share = static_cast<int64_t>(done) * scale / total;
  return static_cast<int16_t>(share < 0 ? 0 : share > scale ? scale : share);
}

uint8_t* Cell(int n) { return pc::TextMemory() + kBottomRowOffset + 2 * n; }

void PutDigit(int n, int32_t digit) { *Cell(n) = static_cast<uint8_t>('0' + digit); }

void DrawBar(int16_t bar) {
  for (int n = 0; n < kRowCells; ++n) Cell(n)[1] = n < bar ? kBarAttribute : kPlainAttribute;
}

void BlankFigures() {
  for (int n = 36; n <= 42; ++n) *Cell(n) = ' ';
}

void DrawWholePercent(int32_t p) {
  BlankFigures();
  if (p > 99) *Cell(37) = '1';
  if (p > 9) {
    PutDigit(38, (p / 10) % 10);
    PutDigit(39, p % 10);
    *Cell(41) = '%';
  } else {
    PutDigit(38, p);
    *Cell(40) = '%';
  }
}

// At e = 411 (1234 of 3000) the cells from 37 on read "41.1 %"; the point stays in cell 39 from e
// = 10 up. Below that n is still 38, so e = 5 gives ".5 %".
void DrawTenthsPercent(int32_t e) {
  BlankFigures();
  int n = e > 99 ? 37 : 38;
  if (e > 999) *Cell(36) = '1';
  if (e > 99) PutDigit(n++, (e / 100) % 10);
  if (e > 9) PutDigit(n++, (e / 10) % 10);
  *Cell(n++) = '.';
  PutDigit(n, e % 10);
  *Cell(n + 2) = '%';
}

}  // namespace

void ShowProgress(int32_t total, int32_t done) {
  if (total == 0) {
    for (int n = 0; n < kRowCells; ++n) {
      Cell(n)[0] = ' ';
      Cell(n)[1] = kPlainAttribute;
    }
    // No share is -1, so the next call with a total draws both parts even at 0.
    last_bar = last_percent = -1;
    return;
  }
  int16_t bar = Share(total, done, 80);
  if (bar != last_bar) {
    last_bar = bar;
    DrawBar(bar);
  }
  if (total < 2000) {
    int16_t p = Share(total, done, 100);
    if (p == last_percent) return;
    last_percent = p;
    DrawWholePercent(p);
  } else {
    int16_t e = Share(total, done, 1000);
    if (e == last_percent) return;
    last_percent = e;
    DrawTenthsPercent(e);
  }
}
