/*
 * Reads and writes the text screen directly in pc::TextMemory, two bytes a cell, character first
 * and attribute second.
 */
#include "converter/kit.h"

#include <cstring>

#include "pc/memory.h"

namespace {

// Cell (1, 1) is at offset 0 and (80, 25) at 3998; other coordinates are not caught.
uint8_t* CellAt(int x, int y) { return pc::TextMemory() + ((y - 1) * 80 + (x - 1)) * 2; }

}  // namespace

void PutCell(uint8_t character, int x, int y, uint8_t attribute) {
  uint8_t* cell = CellAt(x, y);
  cell[0] = character;
  cell[1] = attribute;
}

void PutText(const char* text, int x, int y, uint8_t attribute) {
  for (uint8_t* cell = CellAt(x, y); *text; ++text, cell += 2) {
    cell[0] = static_cast<uint8_t>(*text);
    cell[1] = attribute;
  }
}

// The buffer needs columns * rows * 2 bytes, 4000 for the whole screen; RestoreRect must get the
// same rectangle.
void SaveRect(int x1, int y1, int x2, int y2, uint8_t* buffer) {
  const std::size_t row_bytes = static_cast<std::size_t>(x2 - x1 + 1) * 2;
  for (int y = y1; y <= y2; ++y, buffer += row_bytes) std::memcpy(buffer, CellAt(x1, y), row_bytes);
}

void RestoreRect(int x1, int y1, int x2, int y2, const uint8_t* buffer) {
  const std::size_t row_bytes = static_cast<std::size_t>(x2 - x1 + 1) * 2;
  for (int y = y1; y <= y2; ++y, buffer += row_bytes) std::memcpy(CellAt(x1, y), buffer, row_bytes);
}
