// Hidden lines removed: what a later painted region covers is not drawn.
#pragma once

#include "vdplot/model/drawing.h"

namespace vdplot {

// Cuts every pen-down segment where it enters or leaves a region painted
// after it (whatever the pens) and drops the parts inside one, under each
// region's fill rule. Cut points are rounded to the micrometre. The regions'
// places follow the commands.
void OccultDrawing(Drawing* drawing);

}  // namespace vdplot
