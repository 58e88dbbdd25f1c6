/*
 * Writes thousandths as decimal text, mostly by copying digits from tables built at compile time.
 * plot_number splits the magnitude into whole part and fraction, and PutPart copies each from its
 * table; only whole parts of 1000 or more are worked out digit by digit.
 */
#include "plot/number.h"

namespace {

// The text of every thousandth 1 to 999 as the fraction part (".5", ".25",
// ".125") and of every whole number 0 to 999, each with its length.
struct Part {
  char text[4];
  int8_t length;
};

struct PartTables {
  Part fraction[1000];
  Part whole[1000];
};

constexpr PartTables MakePartTables() {
  PartTables t{};
  for (int f = 1; f < 1000; ++f) {
    Part& p = t.fraction[f];
    p.text[0] = '.';
    p.text[1] = static_cast<char>('0' + f / 100);
    p.text[2] = static_cast<char>('0' + f / 10 % 10);
    p.text[3] = static_cast<char>('0' + f % 10);
    // Trailing zeros stay in the text but outside the length: 250 is stored as .250 with length 3.
    p.length = static_cast<int8_t>(f % 10 != 0 ? 4 : f % 100 != 0 ? 3 : 2);
  }
  for (int w = 0; w < 1000; ++w) {
    Part& p = t.whole[w];
    int n = w >= 100 ? 3 : w >= 10 ? 2 : 1;
    for (int i = n - 1, v = w; i >= 0; --i, v /= 10) p.text[i] = static_cast<char>('0' + v % 10);
    p.length = static_cast<int8_t>(n);
  }
  return t;
}

constexpr PartTables kParts = MakePartTables();

char* PutPart(char* p, const Part& part) {
  // Four bytes are copied whatever the length; the next part or the NUL overwrites the first
  // surplus one.
  for (int i = 0; i < 4; ++i) p[i] = part.text[i];
  return p + part.length;
}

}  // namespace

int plot_number(int32_t v, char* text) {
  // Negating without a sign keeps INT32_MIN in range: it becomes -2147483.648, 12 characters and
  // the NUL.
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  uint32_t whole = magnitude / 1000, fraction = magnitude % 1000;
  char* p = text;
  if (v < 0) *p++ = '-';
  if (whole >= 1000) {  // a metre or more: rare enough for the plain way
    char digits[10];
    int n = 0;
    for (; whole > 0; whole /= 10) digits[n++] = static_cast<char>('0' + whole % 10);
    while (n > 0) *p++ = digits[--n];
  } else if (whole > 0 || fraction == 0) {
    p = PutPart(p, kParts.whole[whole]);
  }
  if (fraction != 0) p = PutPart(p, kParts.fraction[fraction]);
  *p = '\0';
  return static_cast<int>(p - text);
}
