/*
 * Rounds a requested character height down to a ROM font's 16, 14 or 8 lines; smaller requests get
 * 8.
 */
#include "pc/machine/romfont.h"

namespace pc {

int RomFontHeight(int height) { return height >= 16 ? 16 : height >= 14 ? 14 : 8; }

const uint8_t* RomFont(int height) {
  switch (RomFontHeight(height)) {
    case 16: return kRomFont8x16;
    case 14: return kRomFont8x14;
    default: return kRomFont8x8;
  }
}

}  // namespace pc
