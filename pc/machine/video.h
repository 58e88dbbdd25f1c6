// The installed display adapter and its video BIOS (int 10h).
//
// The adapter comes from VD_ADAPTER: vga (the default), vga-mono (VGA with a
// monochrome display), ega (EGA, colour display, 256 KB), ega64 (EGA with
// 64 KB), cga, mono (monochrome display adapter), mcga.
//
// Modes each can show: text modes 2 and 3 and CGA graphics mode 6 on all colour
// adapters, mode 7 on mono, vga and vga-mono; 10h (640 x 350, 16 colours) on
// ega, vga and vga-mono; 12h (640 x 480, 16 colours) on vga and vga-mono. A mode
// the adapter cannot show is refused silently: nothing changes.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/machine/registers.h"

namespace pc {

enum class Adapter { kVga, kVgaMono, kEga, kEga64, kCga, kMono, kMcga };

// False when the name is none of those above (in any letter case).
bool AdapterFromName(std::string_view name, Adapter* adapter);
// Installs another adapter and starts it as at power-on: its initial mode
// (7 on mono and vga-mono, else 3) with cleared memory.
void SetAdapter(Adapter adapter);
// Starts the adapter of VD_ADAPTER if none has started yet. Every service and
// memory access does this itself.
void EnsureAdapter();

// AH=00h set mode (bit 7 of AL keeps display memory), 01h cursor shape,
// 02h/03h cursor position, 06h/07h scroll a window, 09h/0Ah write
// characters, 0Eh teletype (these three: pc/teletype.h), 0Fh get mode, 11h
// load a user text font (AL=00h or 10h, ES:BP the glyphs) and font
// information (AL=30h), 12h BL=10h EGA information, 1A00h display
// combination code.
void Int10(Registers& r);

// What a frontend shows.
uint8_t VideoMode();
bool IsGraphicsMode();
// Grows on every change to the screen: a display memory write through the bus,
// a mode switch, a cursor or font change. Text memory written straight through
// TextMemory() does not count; a frontend compares the cells itself.
uint64_t ScreenChanges();
// The cursor of the active page, 0-based; the shape as the BIOS keeps it
// (start line in the high byte, end line in the low byte; bit 13 hides it).
void CursorPosition(int* column, int* row);
uint16_t CursorShape();
bool CursorVisible();
// Scan lines per character (the BIOS byte 0040:0085).
int CharacterHeight();
// The glyphs loaded with AX=1100h, 256 of CharacterHeight() bytes each, top row
// first, bit 7 leftmost; nullptr while the adapter's own set is in use (a mode
// switch puts it back).
const uint8_t* UserFont();
// Counts a change the BIOS made to the screen itself (ScreenChanges()).
void NoteScreenChange();

// The standard 16-colour palette, RGB.
extern const uint8_t kPalette[16][3];
// A graphics mode (6, 10h, 12h) as 640 x 200/350/480 palette indices, top row
// first (mode 6: 0 black and 15 white). False, and nothing written, in a text mode.
bool RenderColours(std::vector<uint8_t>& colours, int* width, int* height);
// The same as RGB triplets.
bool RenderGraphics(std::vector<uint8_t>& rgb, int* width, int* height);

}  // namespace pc
