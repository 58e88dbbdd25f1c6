// A text screen drawn as a picture, 640 x 400: 80 x 25 cells of 8 x 16 pixels.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

// The moment of the display being drawn (pc/textscreen.h).
struct TextLook {
  bool blink_on = true;    // blinking characters in their shown phase
  bool cursor_on = false;  // the cursor drawn, where and as the BIOS keeps it
};

// The current text mode as palette indices, drawn with the loaded user font
// (pc::UserFont()) or else the adapter's own character set. Glyphs of 8 rows
// or fewer are drawn twice as high, others centred in the cell. False, and
// nothing written, in a graphics mode.
bool RenderTextColours(std::vector<uint8_t>& colours, int* width, int* height, const TextLook& look = {});

}  // namespace pc
