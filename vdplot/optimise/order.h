// One pen's paths in drawing order. A pen of many paths is ordered part by
// part: the plane is halved through the middle of its paths, again and again,
// until each part holds few enough for one tour; the parts are taken in turn,
// the half nearer the pen first, each tour starting where the last ended.
// The work then grows with the number of paths, not with its square.
#pragma once

#include <cstddef>
#include <vector>

#include "vdplot/optimise/tour.h"

namespace vdplot {

// The improving moves' share of the work, kept across the tours of a plot.
struct ImproveBudget {
  double time_limit = -1;  // as OptimiseOptions::time_limit
  double total = 1;        // the work of the whole plot, in any unit
  double done = 0;         // of it, what the tours so far stand for
  double spent = 0;        // seconds that their moves took
};

// The items in drawing order from `start`; `weight` is what each item stands
// for in the budget's units. The order ends near one of `next_pen`'s places
// where it can (null: anywhere).
std::vector<TourStep> OrderItems(const TourItems& items, OptPoint start, const OptimiseOptions& options,
                                 double weight, ImproveBudget* budget, const KdTree* next_pen);

// The places where a tour of the items may begin: the open paths' ends it
// may start at and the closed paths' points, so many of them at most.
KdTree StartPlaces(const TourItems& items, const OptimiseOptions& options);

}  // namespace vdplot
