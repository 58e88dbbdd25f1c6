// The VD format: the facts that every reader of a drawing shares. What a
// reader accepts, refuses or skips stays with the reader.
#pragma once
#include <cstdint>

// Header: the new form starts with a 0 word, then f_ymax, f_nsym and two
// NUL-ended names; the old form is f_ymax and f_nsym alone.
constexpr int kVdOldHeaderBytes = 3;
constexpr int kVdNewHeaderFixedBytes = 5;  // before the names
constexpr int kVdProgramNameBytes = 10;    // at most, with the NUL
constexpr int kVdPictureNameBytes = 64;
constexpr int kVdLastSymbolSet = 2;
constexpr bool vd_valid_ymax(int32_t f_ymax) { return f_ymax == 199 || f_ymax == 349 || f_ymax == 479; }

// Canvas: x 0..32000, y 0..24000, origin top-left.
constexpr int32_t kVdMaxX = 32000;
constexpr int32_t kVdMaxY = 24000;
constexpr int32_t kVdCellWidth = 400;  // a character's cell across

// Commands. A first word from kVdFirstColour up is a colour command; any other
// is followed by a second word, and each word's magnitude less one is a
// coordinate.
constexpr int16_t kVdFirstColour = 32001;  // colour 0
constexpr int kVdColours = 16;
constexpr uint8_t kVdFirstCharacter = 32;  // lower codes are invalid
constexpr uint8_t kVdSpace = 32;           // draws nothing

constexpr bool vd_is_colour(int16_t w) { return w >= kVdFirstColour; }
// The colour of a colour word; above kVdColours - 1 the word is invalid.
constexpr int32_t vd_colour(int16_t w) { return w - kVdFirstColour; }
constexpr int32_t vd_magnitude(int16_t word) { return word < 0 ? -int32_t{word} : word; }
constexpr int32_t vd_coordinate(int16_t word) { return vd_magnitude(word) - 1; }

enum class VdKind { kColour, kLine, kMove, kCharacter };

// The kind of a command by its first word and, unless it is a colour, its
// second: a positive first word is a line (a negative second word there is
// each reader's own matter), a negative one a move or, with a negative second
// word, a character.
constexpr VdKind vd_kind(int16_t w, int16_t y) {
  return vd_is_colour(w) ? VdKind::kColour : w > 0 ? VdKind::kLine : y > 0 ? VdKind::kMove : VdKind::kCharacter;
}
