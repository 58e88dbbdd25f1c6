#pragma once
#include <cstdint>

#include "drawing/bfile.h"

// Writes the checked drawing into the plot file PlotName in the order of the file.
void convert_direct();
// Writes it colour by colour, joining strokes into paths drawn nearest-first.
void convert_optimised();

// State word of collect_point: 0 the first call of a pass, 1 later calls, -1 flush.
// Returns 0, or 1 when writing to the plot file failed.
int16_t collect_point(int32_t x, int32_t y, int16_t pen, int16_t* state, int16_t pass_colour,
                      int16_t current_colour, BfileWriter* plot);
