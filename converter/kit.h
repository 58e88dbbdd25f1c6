// The text-mode window kit: cells, texts and saved rectangles of the 80 x 25
// colour text screen, columns 1..80 and rows 1..25. Nothing is clipped:
// callers keep their windows on the screen.
#pragma once
#include <cstdint>

constexpr int kWholeScreenBytes = 4000;

void PutCell(uint8_t character, int x, int y, uint8_t attribute);
// A NUL-terminated CP866 text from (x, y) rightwards, running on into the next row.
void PutText(const char* text, int x, int y, uint8_t attribute);
// The cells of columns x1..x2 and rows y1..y2, row by row, into `buffer` or back.
void SaveRect(int x1, int y1, int x2, int y2, uint8_t* buffer);
void RestoreRect(int x1, int y1, int x2, int y2, const uint8_t* buffer);
