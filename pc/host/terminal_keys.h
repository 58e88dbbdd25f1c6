// Keys from a terminal: the bytes a terminal sends for keys, decoded into the
// keys of the PC keyboard. Pure, so that tables of byte sequences can test it.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "pc/machine/keyboard.h"

namespace pc {

// How long after an Esc byte the rest of an escape sequence may take to come.
constexpr int kEscapeWaitMs = 10;

// Decodes the keys at the start of `bytes` into `keys` and returns how many
// bytes it used. What is left is the start of a sequence still coming (an Esc,
// part of an escape sequence or of a UTF-8 character): keep it and call again
// with more bytes. With `complete` (nothing more came within kEscapeWaitMs)
// everything is used: a lone Esc byte is the Esc key, and Esc before a
// character is Alt with that character.
// Bytes that stand for no key (unknown sequences, characters CP866 lacks)
// are dropped.
std::size_t DecodeTerminalKeys(std::string_view bytes, bool complete, std::vector<KeyStroke>& keys);

}  // namespace pc
