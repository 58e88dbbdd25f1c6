// Adapter detection, video modes and the pixel and line drivers of the DOS
// graphics layer. Everything above draws through VideoDriver only.
#pragma once
#include <cstdint>

#include "kit/bios.h"  // GetVideoMode

// The graphics modes' BIOS numbers. With text mode 3 they rank the adapters
// too: 3 < 6 < 16 < 18.
enum : uint8_t {
  CGAHI = 6,     // 640 x 200, 2 colours
  EGAHI = 16,    // 640 x 350, 16 colours
  VGAHI = 18,    // 640 x 480, 16 colours
};

struct VideoDriverTable {
  void (*PutPixel)(int16_t x, int16_t y, int16_t colour);
  // Both end points included.
  void (*DrawLine)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
  // The pixels of row y for the set bits of `bits`, bit 7 at x; the others
  // keep their colours. One display byte access per byte the row touches.
  void (*PutPixelRow)(int16_t x, int16_t y, uint8_t bits, int16_t colour);
  // Pixels left..right of row y, the screen's part of them: the bytes between
  // the two ends written whole, in one string store.
  void (*FillSpan)(int16_t left, int16_t right, int16_t y, int16_t colour);
  // FillSpan for rows first_row .. first_row + count - 1: row first_row + i
  // from left[i] to right[i]; a row with left > right stays as it is.
  void (*FillSpans)(int16_t first_row, int16_t count, const int32_t* left, const int32_t* right, int16_t colour);
};

// The lines of a graphics mode: 200, 350 or 480; 0 for any other mode.
constexpr int32_t ModeLines(int mode) {
  return mode == CGAHI ? 200 : mode == EGAHI ? 350 : mode == VGAHI ? 480 : 0;
}

// Filled by SetGraphicsMode for modes 6, 16 and 18.
extern VideoDriverTable VideoDriver;
// The mode last set by SetGraphicsMode; 3 at the start.
extern uint8_t CurrentVideoMode;

// force nonzero: switch and clear the screen. force 0: keep display memory, and
// do nothing at all when the mode is already set.
void SetTextMode(int mode, int force);
// The best mode the adapter shows: 18, 16, 6, or 3 for no graphics.
int DetectVideoMode();
// Switches to 3, 6, 16 or 18: the mode; -1 the adapter cannot show it; -2 no such mode.
int SetGraphicsMode(int mode);
// The graphics controller back to its default write state (modes 16 and 18).
void EndGraphics();

// Pixels outside the screen are left out.
void EgaPutPixel(int16_t x, int16_t y, int16_t colour);
void EgaDrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void CgaPutPixel(int16_t x, int16_t y, int16_t colour);
void CgaDrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void EgaPutPixelRow(int16_t x, int16_t y, uint8_t bits, int16_t colour);
void CgaPutPixelRow(int16_t x, int16_t y, uint8_t bits, int16_t colour);
void EgaFillSpan(int16_t left, int16_t right, int16_t y, int16_t colour);
void CgaFillSpan(int16_t left, int16_t right, int16_t y, int16_t colour);
void EgaFillSpans(int16_t first_row, int16_t count, const int32_t* left, const int32_t* right, int16_t colour);
void CgaFillSpans(int16_t first_row, int16_t count, const int32_t* left, const int32_t* right, int16_t colour);
