// What the optimiser's parts share: distances between points and the ends of
// a stroke as a path piece draws it.
#pragma once

#include <cmath>

#include "vdplot/operate/strokes.h"

namespace vdplot {

inline double Distance(OptPoint a, OptPoint b) {
  double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Squared, exact while under 2^53 (points less than 94 m apart); coordinates
// across the whole 32-bit range stay finite.
inline double Distance2(OptPoint a, OptPoint b) {
  double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

inline OptPoint FirstPoint(const StrokeSet& set, PathPiece piece) {
  const Stroke& s = set.strokes[piece.stroke];
  return set.points[piece.reversed ? s.first + s.count - 1 : s.first];
}

inline OptPoint LastPoint(const StrokeSet& set, PathPiece piece) {
  return FirstPoint(set, PathPiece{piece.stroke, !piece.reversed});
}

}  // namespace vdplot
