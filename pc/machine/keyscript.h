// The keys of the PC keyboard by name, and the words of a key script (VD_KEYS):
// words separated by blanks, each a key name (Enter, Esc, Tab, Space,
// Backspace, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1..F12),
// a plain character, a combination (Alt+X, Ctrl+C, Shift+F1, Ctrl+Break), or
// "@file" for the words of that file. Any other word types its characters.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

// Bits of the BIOS shift state (0040:0017).
enum : uint8_t {
  kShiftRight = 0x01,
  kShiftLeft = 0x02,
  kShiftCtrl = 0x04,
  kShiftAlt = 0x08,
};

// One key as the keyboard sends it.
struct KeyStroke {
  uint16_t code = 0;  // what the BIOS buffers: scan code << 8 | character (0 for an extended key)
  uint8_t make = 0;   // the make code the keyboard puts on port 60h
  uint8_t shift = 0;  // the shift keys held meanwhile
};

// The key a word names, or the key of its one character. False otherwise.
bool KeyFromName(std::string_view word, KeyStroke* key);
// The keys a VD_KEYS word types (not "@file"). False when it names no key.
bool KeysOfWord(std::string_view word, std::vector<KeyStroke>& keys);

// The make code the keyboard sends for a BIOS key word.
uint8_t MakeCodeOf(uint16_t code);
// Scroll Lock's make code; with Ctrl it is Break.
constexpr uint8_t kScrollLockMake = 0x46;

// The keys a script's words type, in order. A word that names no key, or a
// file that cannot be read, is reported on the standard error and left out.
std::vector<KeyStroke> KeysOfScript(std::string_view words);

}  // namespace pc
