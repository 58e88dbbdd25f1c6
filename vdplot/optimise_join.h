// Joining: strokes are the edges of a graph whose vertices are the points
// where stroke ends meet; an Euler tour of each component, cut where it must
// jump, gives the fewest paths.
#pragma once

#include <cstdint>
#include <vector>

#include "vdplot/optimise.h"

namespace vdplot {

// Strokes drawn one after another with the pen down.
using Trail = std::vector<PathPiece>;

// The pen's `strokes` (indexes into set.strokes) joined into trails: ends that
// meet (within options.tolerance) become one trail, reversed where
// options.reverse allows; each stroke its own trail without options.join.
std::vector<Trail> JoinStrokes(const StrokeSet& set, const std::vector<uint32_t>& strokes,
                               const OptimiseOptions& options);

}  // namespace vdplot
