// The everyday operations on the strokes of placed plot commands (each a
// pen-down run from where the pen stood), lengths in millimetres on the sheet.
// Pens, moves between strokes and the order of the strokes stay as they are.
#pragma once

#include <vector>

#include "vdplot/model/plotfile.h"

namespace vdplot {

// Drops the strokes shorter than `min_mm` (dots too, when it is above 0).
void DropShortStrokes(double min_mm, std::vector<PlotCommand>* commands);

// Starts each closed stroke at its point nearest to where the stroke before
// it ended.
void ReloopStrokes(std::vector<PlotCommand>* commands);

// Draws each stroke `passes` times with the pen down once: a closed one round
// again, an open one there and back.
void MultipassStrokes(int passes, std::vector<PlotCommand>* commands);

}  // namespace vdplot
