// The BIOS services the shell calls: video mode, cursor, keyboard and ticks.
// Columns and rows are 1-based, as everywhere in the shell.
#pragma once
#include <cstdint>

// The BIOS video mode, without the bit that tells it was set keeping display memory.
int GetVideoMode();
void SetVideoMode(uint8_t mode);

void PutCursor(int x, int y);
void CursorAt(int* x, int* y);
void ShowCursor();
void HideCursor();

bool KeyWaiting();
// The whole key word, scan code in the high byte; waits for a key.
uint16_t ReadKeyWord();
uint8_t ShiftState();

// The BIOS tick count, about 18.2 a second.
uint32_t ReadTicks();
