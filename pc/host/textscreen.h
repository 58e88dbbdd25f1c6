// The text screen as a PC's display shows it, for the frontends: the colours
// of an attribute byte, the blinking and the cursor's look. Pure.
#pragma once
#include <cstdint>

namespace pc {

struct CellColours {
  uint8_t fg, bg;
};

// Colour text: bits 0-3 the foreground, bits 4-6 the background, bit 7 blink:
// a blinking cell shows only its background while `blink_on` is false.
// Monochrome text (mode 7) knows normal, bright, reverse and invisible.
CellColours AttributeColours(uint8_t attribute, bool mono, bool blink_on);

// The display's phases at `ms` milliseconds, at about 70 frames a second:
// blinking characters show for 16 frames and hide for 16, the cursor for 8
// and 8.
bool TextBlinkOn(int64_t ms);
bool CursorBlinkOn(int64_t ms);
// Milliseconds from `ms` until either phase changes next; until the
// characters' phase changes.
int MsToNextBlink(int64_t ms);
int MsToNextTextBlink(int64_t ms);
// Some cell of the text memory (80 x 25 cells of character and attribute) blinks.
bool HasBlinkingCells(const uint8_t* text_memory);

// The scan lines the cursor of `shape` (as the BIOS keeps it: start line in
// the high byte, end line in the low byte, bit 13 hides it) covers in a cell
// of `lines` lines. A shape within the first 8 lines is a CGA shape: one that
// starts in the lower half keeps its thickness at the bottom of the cell,
// others grow with the cell. False when no line shows.
bool CursorLines(uint16_t shape, int lines, int* first, int* last);

enum class CursorLook { kHidden, kUnderline, kBlock };
// Half the cell or more is a block.
CursorLook CursorLookOf(uint16_t shape, bool visible, int lines);

}  // namespace pc
