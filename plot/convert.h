#pragma once
#include <cstddef>
#include <cstdint>

#include "drawing/bfile.h"
#include "kit/converter_settings.h"

// Writes the checked drawing into the plot file PlotName in the order of the
// file; PlotWritten tells whether the whole plot file was written.
void convert_direct(ConverterSettingsRecord& settings);
// Writes it colour by colour, joining strokes into paths drawn nearest-first.
void convert_optimised(ConverterSettingsRecord& settings);
// For tests: the most colour stretches that the first pass notes (past that,
// the later passes read the rest of the file whole); 0 notes none. Returns
// the limit before.
size_t optimised_set_run_limit(size_t runs);

// State word of collect_point: 0 the first call of a pass, 1 later calls, -1 flush.
// Returns 0, or the write error's failure code.
int16_t collect_point(int32_t x, int32_t y, int16_t pen, int16_t* state, int16_t pass_colour,
                      int16_t current_colour, BfileWriter* plot);
