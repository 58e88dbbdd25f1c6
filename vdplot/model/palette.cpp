/*
 * Gives each pen its colour and width: first the palette's colour or the default width, then
 * whatever the PEN:VALUE list in the PenLook sets over it. One walker, EachPair, reads both lists,
 * with ParseRgb or ParseWidth for the values. The Check functions use the same walk and parsers,
 * but there a bad value fails the list, while PenColour and PenWidth pass over it.
 */
#include "vdplot/model/palette.h"

#include <cstdlib>
#include <cstring>

namespace vdplot {

const uint32_t kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Each at least 3:1 in contrast to white.
const uint32_t kPaperPalette[16] = {0x000000, 0x0000AA, 0x008800, 0x007F7F, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0x707070, 0x555555, 0x3333DD, 0x1E8C1E, 0x00808C,
                                    0xDD2222, 0xC020C0, 0x8C7000, 0x000000};

// The paper's table is searched first, then the screen's, so 0x707070 and 0xAAAAAA both give 7.
// Black gives 0, and white, which only the screen's table has, gives 15.
int32_t PaletteIndexOf(uint32_t rgb) {
  for (int32_t i = 0; i < 16; ++i)
    if (kPaperPalette[i] == rgb && !(i == 15)) return i;
  for (int32_t i = 0; i < 16; ++i)
    if (kPalette[i] == rgb) return i;
  return -1;
}

namespace {

// Walks "PEN:VALUE" pairs separated by blanks or commas; `take` gets each
// pen and value text and says whether the value is good.
template <typename Take>
bool EachPair(const std::string& text, Take take) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == ',' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t end = text.find_first_of(" ,\t", i);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(i, end - i);
    i = end;
    std::size_t colon = item.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    char* stop = nullptr;
    long pen = std::strtol(item.c_str(), &stop, 10);
    // The number must end right at the colon: "1:0.3" passes, "1x:0.3" does not.
    if (stop != item.c_str() + colon || pen < 0 || pen > 255) return false;
    if (!take(static_cast<int32_t>(pen), item.substr(colon + 1))) return false;
  }
  return true;
}

// Six hex digits, without the "#" that would begin a comment in the settings file.
bool ParseRgb(const std::string& v, uint32_t* rgb) {
  if (v.size() != 6) return false;
  // strchr also finds the NUL that ends its string, so a zero byte needs its own test.
  for (char c : v)
    if (std::strchr("0123456789abcdefABCDEF", c) == nullptr || c == 0) return false;
  *rgb = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 16));
  return true;
}

bool ParseWidth(const std::string& v, double* mm) {
  char* stop = nullptr;
  *mm = std::strtod(v.c_str(), &stop);
  // A NaN fails both comparisons. *mm is written even when the answer is false, so it counts only
  // on true.
  return !v.empty() && stop == v.c_str() + v.size() && *mm >= 0.01 && *mm <= 100;
}

}  // namespace

uint32_t PenColour(const PenLook& look, int32_t pen) {
  // The low four bits are the pen mod 16: pen 17 takes entry 1.
  uint32_t rgb = (look.screen ? kPalette : kPaperPalette)[pen & 15];
  EachPair(look.colours, [&](int32_t p, const std::string& v) {
    uint32_t c;
    if (p == pen && ParseRgb(v, &c)) rgb = c;
    // True even for a bad value, so the walk goes on; of two good pairs for the pen the later
    // wins.
    return true;
  });
  return rgb;
}

double PenWidth(const PenLook& look, int32_t pen) {
  double width = look.width;
  EachPair(look.widths, [&](int32_t p, const std::string& v) {
    double w;
    if (p == pen && ParseWidth(v, &w)) width = w;
    return true;
  });
  return width;
}

uint32_t Background(const PenLook& look) { return look.screen ? 0x000000 : 0xFFFFFF; }

bool CheckPenColours(const std::string& text, std::string* error) {
  uint32_t c;
  if (EachPair(text, [&](int32_t, const std::string& v) { return ParseRgb(v, &c); })) return true;
  *error = "pen colours: expected pairs PEN:RRGGBB such as 1:000000 2:aa0000, pens 0 to 255";
  return false;
}

bool CheckPenWidths(const std::string& text, std::string* error) {
  double w;
  if (EachPair(text, [&](int32_t, const std::string& v) { return ParseWidth(v, &w); })) return true;
  *error = "pen widths: expected pairs PEN:MM such as 1:0.3 2:0.5, 0.01 to 100 mm";
  return false;
}

}  // namespace vdplot
