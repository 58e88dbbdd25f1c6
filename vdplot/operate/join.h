// Joining: strokes are the edges of a graph whose vertices are the points
// where stroke ends meet; an Euler tour of each component, cut where it must
// jump, gives the fewest paths.
#pragma once

#include <cstdint>
#include <vector>

#include "vdplot/operate/strokes.h"

namespace vdplot {

// Trails, each strokes drawn one after another with the pen down: trail t is
// pieces[first[t] .. first[t + 1]).
struct Trails {
  std::vector<PathPiece> pieces;
  std::vector<uint32_t> first{0};
  std::size_t size() const { return first.size() - 1; }
  PathPiece front(std::size_t t) const { return pieces[first[t]]; }
  PathPiece back(std::size_t t) const { return pieces[first[t + 1] - 1]; }
  // Ends the trail in progress, if it has a piece.
  void Close() {
    if (pieces.size() > first.back()) first.push_back(static_cast<uint32_t>(pieces.size()));
  }
};

// The pen's `count` strokes (indexes into set.strokes) joined into trails:
// ends that meet (within options.tolerance) become one trail, reversed where
// options.reverse allows; each stroke its own trail without options.join.
Trails JoinStrokes(const StrokeSet& set, const uint32_t* strokes, std::size_t count,
                   const OptimiseOptions& options);

}  // namespace vdplot
