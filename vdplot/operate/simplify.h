// Fewer points for the same line: a point that lies within a tolerance of
// the line through its neighbours adds nothing a pen can show.
#pragma once

#include <vector>

#include "vdplot/model/plotfile.h"

namespace vdplot {

// Drops pen-down points closer than `tolerance_mm` to the segment from the
// last point kept to the next one; every point dropped stays within that of
// the segment that replaces it. The last point of each pen-down run, moves
// and pens are kept.
void SimplifyStrokes(double tolerance_mm, std::vector<PlotCommand>* commands);

}  // namespace vdplot
