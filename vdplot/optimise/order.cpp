#include "vdplot/optimise/order.h"

#include <algorithm>
#include <chrono>

namespace vdplot {

namespace {

// The most paths of one tour: its moves cost about the square of its size.
constexpr std::size_t kPartItems = 20000;

// The improving moves' work without a time limit: ends tried per path.
// Most tours run out of moves well before it; it bounds the rest.
constexpr uint64_t kImproveStepsPerItem = 64;

// Kicks after the moves run out, without a time limit: so many per path in a
// plot of up to kKickedStrokes strokes, where they gain the most; in a bigger
// one fewer per path, by the square of the size over it, so that all its
// kicks together cost no more than a plot of that size's.
constexpr double kKicksPerItem = 8;
constexpr double kKickedStrokes = 5000;

// The closed paths' own move, without a time limit: in a plot of up to so
// many strokes, where kicks are many too; in a bigger one their cost would
// grow faster than the plot.
constexpr double kRingMovedStrokes = 50000;

// The most places of StartPlaces: beyond them every so many is taken.
constexpr std::size_t kStartPlaces = 1 << 16;

struct Parts {
  const TourItems& items;
  const OptimiseOptions& options;
  double weight;
  ImproveBudget* budget;
  const KdTree* next_pen;
  OptPoint at;
  std::vector<TourStep> out;
};

int64_t Middle(const TourItems& items, uint32_t item, int axis) {
  const OptPoint a = items.ends[2 * item], b = items.ends[2 * item + 1];
  return axis == 0 ? int64_t{a.x} + b.x : int64_t{a.y} + b.y;
}

void Improve(Tour* tour, std::size_t count, const Parts& parts) {
  ImproveBudget& budget = *parts.budget;
  budget.done += parts.weight * static_cast<double>(count);
  if (budget.time_limit < 0) {
    const double share = std::min(1.0, kKickedStrokes / budget.total);
    tour->Improve(Clock::time_point::max(), kImproveStepsPerItem * (count + 1),
                  static_cast<uint64_t>(kKicksPerItem * share * share * static_cast<double>(count)));
  } else if (budget.time_limit > 0) {
    const Clock::time_point began = Clock::now();
    const double seconds = budget.time_limit * budget.done / budget.total - budget.spent;
    tour->Improve(began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
                  UINT64_MAX, UINT64_MAX);
    budget.spent += std::chrono::duration<double>(Clock::now() - began).count();
  }
}

// One tour over the items ids[0 .. count), from where the pen stands.
void OrderPart(const uint32_t* ids, std::size_t count, Parts& parts) {
  const TourItems& all = parts.items;
  TourItems items;
  items.ends.reserve(2 * count);
  items.ring_first.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t id = ids[i];
    items.ends.push_back(all.ends[2 * id]);
    items.ends.push_back(all.ends[2 * id + 1]);
    items.ring_points.insert(items.ring_points.end(), all.ring_points.begin() + all.ring_first[id],
                             all.ring_points.begin() + all.ring_first[id + 1]);
    items.ring_first.push_back(static_cast<uint32_t>(items.ring_points.size()));
  }
  const bool last = parts.out.size() + count == all.size();
  Tour tour(std::move(items), parts.at, parts.options, last ? parts.next_pen : nullptr);
  tour.NearestFirst();
  if (parts.budget->time_limit != 0) {
    tour.Neighbours();
    if (parts.budget->time_limit > 0 || parts.budget->total <= kRingMovedStrokes) tour.RingNeighbours();
  }
  Improve(&tour, count, parts);
  for (TourStep step : tour.Paths()) parts.out.push_back(TourStep{ids[step.item], step.flipped, step.start});
  parts.at = tour.Finish();
}

// The items ids[0 .. count), halved across the longer side of their middles'
// box until a part is small enough.
void OrderHalves(uint32_t* ids, std::size_t count, Parts& parts) {
  if (count <= kPartItems) return OrderPart(ids, count, parts);
  int64_t low[2] = {INT64_MAX, INT64_MAX}, high[2] = {INT64_MIN, INT64_MIN};
  for (std::size_t i = 0; i < count; ++i)
    for (int axis = 0; axis < 2; ++axis) {
      low[axis] = std::min(low[axis], Middle(parts.items, ids[i], axis));
      high[axis] = std::max(high[axis], Middle(parts.items, ids[i], axis));
    }
  const int axis = high[0] - low[0] >= high[1] - low[1] ? 0 : 1;
  const std::size_t half = count / 2;
  std::nth_element(ids, ids + half, ids + count, [&](uint32_t a, uint32_t b) {
    return Middle(parts.items, a, axis) < Middle(parts.items, b, axis);
  });
  const int64_t split = Middle(parts.items, ids[half], axis);
  const int64_t pen = 2 * int64_t{axis == 0 ? parts.at.x : parts.at.y};
  if (pen <= split) {
    OrderHalves(ids, half, parts);
    OrderHalves(ids + half, count - half, parts);
  } else {
    OrderHalves(ids + half, count - half, parts);
    OrderHalves(ids, half, parts);
  }
}

}  // namespace

std::vector<TourStep> OrderItems(const TourItems& items, OptPoint start, const OptimiseOptions& options,
                                 double weight, ImproveBudget* budget, const KdTree* next_pen) {
  Parts parts{items, options, weight, budget, next_pen, start, {}};
  parts.out.reserve(items.size());
  std::vector<uint32_t> ids(items.size());
  for (uint32_t i = 0; i < ids.size(); ++i) ids[i] = i;
  OrderHalves(ids.data(), ids.size(), parts);
  return std::move(parts.out);
}

KdTree StartPlaces(const TourItems& items, const OptimiseOptions& options) {
  std::vector<OptPoint> places;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const OptPoint a = items.ends[2 * i], b = items.ends[2 * i + 1];
    places.push_back(a);
    if (a != b && options.reverse) places.push_back(b);
  }
  places.insert(places.end(), items.ring_points.begin(), items.ring_points.end());
  const std::size_t stride = places.size() / kStartPlaces + 1;
  std::vector<uint32_t> ids;
  for (std::size_t i = 0; i < places.size(); i += stride) ids.push_back(static_cast<uint32_t>(i));
  return KdTree(places, std::move(ids));
}

}  // namespace vdplot
