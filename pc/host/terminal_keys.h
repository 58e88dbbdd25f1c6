// Keys from a terminal: the bytes a terminal sends for keys, decoded into the
// keys of the PC keyboard. Pure, so that tables of byte sequences can test it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine/keyboard.h"

namespace pc {

// How long after a lone Esc byte a sequence may take to go on: long enough
// for a link (ssh) that splits a sequence after its Esc, short enough that
// Esc answers a person at once. ESCDELAY=ms sets it, as for curses programs.
constexpr int kEscapeDelayMs = 100;
// How long the rest of a sequence (or of a UTF-8 character) may take once
// more than its first byte has come: long enough for a slow link (ssh, a
// serial line) that splits it between reads. VD_KEY_WAIT=ms sets it.
constexpr int kSequenceWaitMs = 150;
constexpr int kLongestSequenceWaitMs = 5000;

// Decodes the keys at the start of `bytes` into `keys` and returns how many
// bytes it used. What is left is the start of a sequence still coming (an Esc,
// part of an escape sequence or of a UTF-8 character): keep it and call again
// with more bytes. With `complete` (nothing more came within the wait)
// everything is used: a lone Esc byte is the Esc key, and Esc before a
// character is Alt with that character.
// Bytes that stand for no key (unknown sequences, characters CP866 lacks)
// are dropped.
std::size_t DecodeTerminalKeys(std::string_view bytes, bool complete, std::vector<KeyStroke>& keys);

}  // namespace pc

namespace pc {

// The bytes of keys as they come from the terminal, in reads of any size.
struct KeyBytes {
  std::string pending;    // the start of a key still coming
  int64_t last_ms = 0;    // when the last bytes came
  int escape_wait_ms = kEscapeDelayMs;
  int sequence_wait_ms = kSequenceWaitMs;
};

// The wait for VD_KEY_WAIT's or ESCDELAY's value: milliseconds, 0 to
// kLongestSequenceWaitMs; false for anything else.
bool ParseKeyWait(const char* text, int* ms);

void AddKeyBytes(KeyBytes& input, std::string_view bytes, int64_t now_ms);
// The keys that are complete at `now_ms`: all of them once the wait for the
// rest is over, or when no more bytes can come (`closed`).
void TakeKeys(KeyBytes& input, int64_t now_ms, bool closed, std::vector<KeyStroke>& keys);
// Milliseconds from `now_ms` until what is pending counts as complete; -1
// when nothing is pending.
int KeyBytesDueInMs(const KeyBytes& input, int64_t now_ms);

}  // namespace pc
