// The video BIOS's character services (int 10h AH=06h, 07h, 09h, 0Ah, 0Eh),
// which pc::Int10 hands on. Text modes write text memory; the graphics modes
// draw the adapter's character set (pc/romfont.h) into display memory, in
// cells of 8 pixels across and as many lines as the mode's font has: 8 in
// mode 6 (80 x 25 cells), 14 in mode 10h (80 x 25), 16 in mode 12h (80 x 30).
#pragma once
#include "pc/machine/registers.h"

namespace pc {

// AH=06h (up) and 07h (down): AL lines (0: clear), BH the attribute (a
// graphics mode: the colour) of the new lines, CH,CL the window's top-left
// row and column, DH,DL its bottom-right.
void ScrollWindow(const Registers& r, bool up);
// AH=09h (with_attribute) and 0Ah: AL the character, CX times from the
// cursor on, BH the page; the cursor stays. BL the attribute (0Ah keeps the
// cells' own in a text mode); in a graphics mode BL is the colour and its bit
// 7 draws by XOR.
void WriteCharacters(const Registers& r, bool with_attribute);
// AH=0Eh: AL written at the cursor of page BH, which moves on; CR, LF, BS and
// BEL act as on a PC, and the screen scrolls up from its bottom line. BL is
// the colour in a graphics mode; a text mode keeps the cell's attribute.
void Teletype(const Registers& r);

}  // namespace pc
