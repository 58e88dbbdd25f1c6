// Lines cut to a region: what a clip path shows of them is what is kept.
#pragma once

#include <vector>

#include "vdplot/model/drawing.h"
#include "vdplot/read/path_data.h"

namespace vdplot {

// A region: the union of its shapes, each a set of closed rings with its rule.
struct ClipShape {
  std::vector<Polyline> rings;
  FillRule rule = FillRule::kNonZero;
};

bool InsideRegion(const std::vector<ClipShape>& region, Point p);

// The parts of the lines inside the region. False when the work would pass
// `max_work` (segments times edges); the lines are then left as they are.
bool ClipLines(const std::vector<ClipShape>& region, std::vector<Polyline>* lines, double max_work);

}  // namespace vdplot
