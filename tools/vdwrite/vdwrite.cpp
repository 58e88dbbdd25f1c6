/*
 * Encodes drawing commands as bytes at the end of a Drawing's vector. The checked functions test
 * all their arguments before the first append, then go through Word and Byte, which fix the byte
 * order and test nothing. WriteFile puts the collected bytes on disk.
 */
#include "tools/vdwrite/vdwrite.h"

#include <cstdio>

namespace vdwrite {

namespace {

// Colours take the words 32001 to 32016, just above 32000, the largest x word a line can have. A
// move to x 32000 gives -32001, whose sign keeps it apart.
constexpr int kFirstColourWord = 32001;
constexpr int kSpace = 32;

bool InRange(long v, long low, long high) { return v >= low && v <= high; }

bool IsPoint(long x, long y) { return InRange(x, 0, kMaxX) && InRange(y, 0, kMaxY); }

bool IsCharacter(long x, long y, int code) {
  return IsPoint(x, y) && InRange(code, kFirstCharacterCode, 255);
}

long CellX(int x, std::size_t i) { return x + static_cast<long>(i) * kCellWidth; }

// Spaces are not tested, so they may run past the right edge. "A B" fits at x 31200, where B
// starts at 32000, but not at 31201.
bool IsText(int x, int y, std::string_view cp866) {
  for (std::size_t i = 0; i < cp866.size(); ++i) {
    int code = static_cast<uint8_t>(cp866[i]);
    if (code != kSpace && !IsCharacter(CellX(x, i), y, code)) return false;
  }
  return true;
}

// A NUL inside a name would end it early, since Name marks the end with a zero byte.
bool IsName(std::string_view name, std::size_t limit) {
  return name.size() <= limit && name.find('\0') == std::string_view::npos;
}

void Name(Drawing& d, std::string_view name) {
  d.bytes.insert(d.bytes.end(), name.begin(), name.end());
  Byte(d, 0);
}

// The file stores points 1-based; the signs of the two words select the command.
void Point(Drawing& d, int x_sign, int x, int y_sign, int y) {
  // Adding 1 also keeps out zero, which could carry no sign: a move to 0,0 is stored as -1, 1.
  Word(d, static_cast<int16_t>(x_sign * (x + 1)));
  Word(d, static_cast<int16_t>(y_sign * (y + 1)));
}

}  // namespace

bool IsScreenHeight(int ymax) { return ymax == 199 || ymax == 349 || ymax == 479; }

bool IsSymbolSet(int nsym) { return InRange(nsym, 0, 2); }

bool NewHeader(Drawing& d, int ymax, int nsym, std::string_view program, std::string_view name) {
  if (!IsScreenHeight(ymax) || !IsSymbolSet(nsym) || !IsName(program, kMaxProgramName) ||
      !IsName(name, kMaxPictureName))
    return false;
  // The leading zero word tells the new header from the old one, which starts with a nonzero
  // height.
  Word(d, 0);
  Word(d, static_cast<int16_t>(ymax));
  Byte(d, static_cast<uint8_t>(nsym));
  Name(d, program);
  Name(d, name);
  return true;
}

bool OldHeader(Drawing& d, int ymax, int nsym) {
  if (!IsScreenHeight(ymax) || !IsSymbolSet(nsym)) return false;
  Word(d, static_cast<int16_t>(ymax));
  Byte(d, static_cast<uint8_t>(nsym));
  return true;
}

bool Colour(Drawing& d, int index) {
  if (!InRange(index, 0, kColours - 1)) return false;
  Word(d, static_cast<int16_t>(kFirstColourWord + index));
  return true;
}

bool Move(Drawing& d, int x, int y) {
  if (!IsPoint(x, y)) return false;
  Point(d, -1, x, +1, y);
  return true;
}

bool Line(Drawing& d, int x, int y) {
  if (!IsPoint(x, y) || x > kMaxLineX) return false;
  Point(d, +1, x, +1, y);
  return true;
}

bool Character(Drawing& d, int x, int y, int code) {
  if (!IsCharacter(x, y, code)) return false;
  Point(d, -1, x, -1, y);
  Byte(d, static_cast<uint8_t>(code));
  return true;
}

bool Text(Drawing& d, int x, int y, std::string_view cp866) {
  if (!IsText(x, y, cp866)) return false;
  // IsText has accepted every cell, so the result of Character needs no check.
  for (std::size_t i = 0; i < cp866.size(); ++i) {
    int code = static_cast<uint8_t>(cp866[i]);
    if (code != kSpace) Character(d, static_cast<int>(CellX(x, i)), y, code);
  }
  return true;
}

void Word(Drawing& d, int16_t w) {
  // The low byte goes first. Going through uint16_t makes the shift plain for negative words:
  // -32001 is 0x82FF and is stored as FF 82.
  auto u = static_cast<uint16_t>(w);
  d.bytes.push_back(static_cast<uint8_t>(u & 0xFF));
  d.bytes.push_back(static_cast<uint8_t>(u >> 8));
}

void Byte(Drawing& d, uint8_t b) { d.bytes.push_back(b); }

bool WriteFile(const Drawing& d, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(d.bytes.data(), 1, d.bytes.size(), f) == d.bytes.size();
  // fclose comes first so that the file is closed even after a short write; it can itself fail
  // when the last buffered bytes are written.
  return std::fclose(f) == 0 && written;
}

}  // namespace vdwrite
