// Filled regions drawn as hatching: parallel lines cut exactly to the region
// under its fill rule, joined where they can be.
#pragma once

#include <cstdint>
#include <vector>

#include "vdplot/model/drawing.h"

namespace vdplot {

// A hatch line or a zig-zag of them, in micrometres.
using HatchStroke = std::vector<RegionPoint>;

// The region's hatching: lines `spacing_um` apart at `angle_deg`
// (counter-clockwise from the x axis), inside the region under its rule,
// holes kept out. A line's end and the next line's start that lie on one
// straight edge are joined along it, so the pen stays down. Stops soon after
// `max_points` points.
std::vector<HatchStroke> HatchRegion(const Region& region, double spacing_um, double angle_deg,
                                     uint64_t max_points = UINT64_MAX);

// Every region hatched into the commands at its place, in its pen, the pen
// of what follows selected again after it; without `keep_outline` the
// outline of a shape only filled is left out. The regions' places follow.
// False when the drawing would pass its budget of points.
bool HatchDrawing(double spacing_mm, double angle_deg, bool keep_outline, Drawing* drawing);

}  // namespace vdplot
