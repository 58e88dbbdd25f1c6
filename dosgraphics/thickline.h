// Thick lines: a brush stamped at every point of a line.
#pragma once
#include <cstdint>

using BrushFunction = void (*)(int16_t x, int16_t y, int16_t colour);

// Brush parameters, set by ChooseBrush.
extern int16_t BrushWidth;
extern int16_t BrushHeight;
extern BrushFunction Brush;

// The brush height for a width on a screen of `lines` lines: the width scaled
// to the pixel's shape (480: W, 350: (W + 1) * 3 / 4 - 1, 200: (W + 1) * 5 / 12 - 1).
int16_t BrushHeightFor(int16_t width, int32_t lines);
// Sets the brush for ThickLine: RectBrush when square, else EllipseBrush.
void ChooseBrush(int16_t width, int32_t lines, bool square);

void ThickLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void RectBrush(int16_t x, int16_t y, int16_t colour);
void EllipseBrush(int16_t x, int16_t y, int16_t colour);
