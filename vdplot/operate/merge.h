// Strokes whose ends meet joined into one pen-down run, as the optimiser
// joins them, with nothing else reordered.
#pragma once

#include <vector>

#include "vdplot/model/plotfile.h"

namespace vdplot {

// Joins the strokes of each pen's run (between pen changes) whose ends lie
// within `tolerance_mm` of each other, reversing them where that joins
// them; the gap is drawn. Strokes that join nothing keep their order.
void MergeStrokes(double tolerance_mm, std::vector<PlotCommand>* commands);

}  // namespace vdplot
