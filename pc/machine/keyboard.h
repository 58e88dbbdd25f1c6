// The keyboard: the hardware that raises interrupt 9, the BIOS handler that
// fills the key buffer, the keyboard BIOS (int 16h) and the scripted keys of
// VD_KEYS (pc/machine/keyscript.h).
//
// VD_KEYS types keys, in order, as the program asks for them: when a key read
// or a key test finds the buffer empty, the next scripted key is pressed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/machine/keyscript.h"
#include "pc/machine/registers.h"

namespace pc {

// The keyboard sends a key: its make code raises interrupt 9 through the
// current vector, then its break code (make | 80h) does.
void PressKey(const KeyStroke& key);
// The same for a BIOS key word; the make code follows from its scan code.
void PressKey(uint16_t code);
// A key typed on the host (a frontend's keys): it waits in the host while
// the BIOS buffer is full and enters it as the buffer frees, in order, so
// that a paste loses nothing; up to kTypedKeysHeld wait, a key beyond them
// is lost (false). Ctrl+Break acts at once, and Ctrl+C goes ahead of the
// keys that wait.
bool TypeKey(const KeyStroke& key);
constexpr std::size_t kTypedKeysHeld = 4096;
// How many more typed keys can wait.
std::size_t TypedKeyRoom();
// For frontends that track the shift keys themselves.
void SetShiftState(uint8_t flags);

// The BIOS interrupt 9 handler, the power-on vector 9: reads the make code
// from port 60h and buffers the key.
void KeyboardInterrupt();
uint8_t KeyboardDataPort();

// AH=00h read a key (waits), 01h is a key waiting (zero flag clear and AX the
// key, left in the buffer), 02h shift state, 05h store a key (AL=1: buffer
// full); 10h, 11h, 12h likewise.
void Int16(Registers& r);

// Replaces the scripted keys (tests); VD_KEYS gives the first ones.
void SetScriptedKeys(std::string_view words);
std::size_t ScriptedKeysLeft();

// The keyboard as at power-on: empty buffer, no shift keys, vector 9 the BIOS
// handler, the script to be read again from VD_KEYS.
void ResetKeyboard();

}  // namespace pc
