// The pens' colours: the screen's 16 (as the DOS programs show them) and the
// paper's, where none is invisible on white.
#pragma once

#include <cstdint>
#include <string>

namespace vdplot {

// The 16 colours of the DOS programs' palette, 0xRRGGBB; pen n takes n mod 16.
extern const uint32_t kPalette[16];
// The same for white paper: white drawn black, pale colours darkened.
extern const uint32_t kPaperPalette[16];

// The pen with colour `rgb` in either palette, or -1.
int32_t PaletteIndexOf(uint32_t rgb);

// Colours and widths of the pens as the settings give them.
struct PenLook {
  bool screen = false;  // the screen's colours on black
  std::string colours;  // "PEN:RRGGBB ..." over the palette
  std::string widths;   // "PEN:MM ..." over the default width
  double width = 0.3;   // mm
};

uint32_t PenColour(const PenLook& look, int32_t pen);
double PenWidth(const PenLook& look, int32_t pen);
uint32_t Background(const PenLook& look);
// Checks a "PEN:RRGGBB ..." or "PEN:MM ..." list; false with *error.
bool CheckPenColours(const std::string& text, std::string* error);
bool CheckPenWidths(const std::string& text, std::string* error);

}  // namespace vdplot
