// The closed paths' own move: a closed path taken out of the tour and put
// back between two paths near any of its points, entered at its point that
// costs least between them (where it stands included). Not while a kick is
// on trial: its undo keeps no starts, and the trials stay cheap.
#include <algorithm>

#include "vdplot/optimise/kdtree.h"
#include "vdplot/optimise/tour.h"

namespace vdplot {

namespace {

// A closed path's points that ask for their nearest neighbours: so many,
// evenly along it (all of a shorter one).
constexpr uint32_t kAskingPoints = 8;
// The nearest items each of them finds.
constexpr int kPerAsking = 6;
// A closed path among the places that the others find: about so many of
// its points, evenly along it.
constexpr uint32_t kPlacesPerRing = 64;
// BestRingStart's first look at a long ring: so many points along it.
constexpr uint32_t kCoarsePoints = 32;

// Adds to *found the kPerAsking items nearest to q but `own`, each with its
// squared distance: `owner` gives the item of each point of the tree.
void NearestItems(const KdTree& tree, const std::vector<uint32_t>& owner, OptPoint q, uint32_t own,
                  std::vector<std::pair<double, uint32_t>>* found) {
  std::pair<double, uint32_t> best[kPerAsking];  // nearest first, one per item
  int kept = 0;
  tree.Near(q, [&](uint32_t id, double d2) {
    const std::pair<double, uint32_t> f(d2, owner[id]);
    int k = 0;
    while (k < kept && best[k].second != f.second) ++k;
    if (owner[id] != own && (k < kept ? f < best[k] : kept < kPerAsking || f < best[kPerAsking - 1])) {
      if (k == kept) k = kept < kPerAsking ? kept++ : kPerAsking - 1;
      for (; k > 0 && f < best[k - 1]; --k) best[k] = best[k - 1];
      best[k] = f;
    }
    return kept < kPerAsking ? std::numeric_limits<double>::infinity() : best[kPerAsking - 1].first;
  });
  found->insert(found->end(), best, best + kept);
}

}  // namespace

// For each closed path, the items nearest to any of its points.
void Tour::RingNeighbours() {
  if (ring_points_.empty()) return;
  const uint32_t paths = static_cast<uint32_t>(n_ - 1);
  std::vector<OptPoint> places;
  std::vector<uint32_t> owner, ids;
  for (uint32_t i = 0; i < paths; ++i) {
    if (IsRing(i)) {
      const uint32_t step = std::max(1u, (ring_first_[i + 1] - ring_first_[i]) / kPlacesPerRing);
      for (uint32_t r = ring_first_[i]; r < ring_first_[i + 1]; r += step) {
        places.push_back(ring_points_[r]);
        owner.push_back(i);
      }
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      places.push_back(ends_[2 * i + side]);
      owner.push_back(i);
    }
  }
  ids.resize(places.size());
  for (uint32_t k = 0; k < ids.size(); ++k) ids[k] = k;
  KdTree tree(places, std::move(ids));
  ring_near_.assign(n_ * kRingNear, std::numeric_limits<uint32_t>::max());
  std::vector<std::pair<double, uint32_t>> found;
  for (uint32_t i = 0; i < paths; ++i) {
    if (!IsRing(i)) continue;
    const uint32_t first = ring_first_[i], count = ring_first_[i + 1] - first;
    const uint32_t asking = std::min(count, kAskingPoints);
    found.clear();
    for (uint32_t a = 0; a < asking; ++a) {
      const OptPoint q = ring_points_[first + static_cast<uint64_t>(a) * count / asking];
      NearestItems(tree, owner, q, i, &found);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& x, const auto& y) { return x.second != y.second ? x.second < y.second : x < y; });
    found.erase(std::unique(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.second == y.second; }),
                found.end());
    std::sort(found.begin(), found.end());
    for (std::size_t k = 0; k < found.size() && k < kRingNear; ++k) ring_near_[i * kRingNear + k] = found[k].second;
  }
}

bool Tour::TryRingMove(uint32_t item) {
  if (!IsRing(item) || ring_near_.empty() || n_ < 8 || trying_) return false;
  const int64_t p = pos_[item];
  const double removed = Link(Wrap(p - 1)) + Link(p) - LinkDistance(Exit(Wrap(p - 1)), Entry(Wrap(p + 1)));
  double best_gain = 0.5;  // micrometres: below that it is rounding
  int64_t best_k = -1;
  uint32_t best_start = 0;
  auto consider = [&](int64_t k) {
    if (k == p) return;
    const bool here = k == Wrap(p - 1);
    const OptPoint a = Exit(k), b = here ? Entry(Wrap(p + 1)) : Entry(Wrap(k + 1));
    double cost;
    const uint32_t start = BestRingStart(item, a, b, &cost);
    const double gain = removed - (cost - (here ? LinkDistance(a, b) : Link(k)));
    if (gain > best_gain) {
      best_gain = gain;
      best_k = k;
      best_start = start;
    }
  };
  consider(Wrap(p - 1));
  for (int m = 0; m < kRingNear; ++m) {
    const uint32_t q = ring_near_[item * kRingNear + m];
    if (q == std::numeric_limits<uint32_t>::max()) break;
    consider(pos_[q]);
    consider(Wrap(static_cast<int64_t>(pos_[q]) - 1));
  }
  if (best_k < 0) return false;
  const uint32_t touched[4] = {order_[Wrap(p - 1)], order_[Wrap(p + 1)], order_[best_k], order_[Wrap(best_k + 1)]};
  gained_ += best_gain;
  if (best_k != Wrap(p - 1)) MoveBlock(p, p, best_k, false);
  StartRing(item, best_start);
  for (uint32_t t : touched) Touch(pos_[t]);
  return true;
}

// A long ring is searched every so many points, then around the best of them.
uint32_t Tour::BestRingStart(uint32_t item, OptPoint a, OptPoint b, double* cost) const {
  const uint32_t first = ring_first_[item], count = ring_first_[item + 1] - first;
  uint32_t best = ring_start_[item];
  auto through = [&](uint32_t k) {
    const OptPoint q = ring_points_[first + k];
    return LinkDistance(a, q) + LinkDistance(q, b);
  };
  double best_cost = through(best);
  auto scan = [&](uint32_t from, uint32_t to, uint32_t step) {  // from .. to, round the ring
    for (uint32_t t = from; t <= to; t += step) {
      const uint32_t k = t % count;
      const double c = through(k);
      if (c < best_cost) {
        best_cost = c;
        best = k;
      }
    }
  };
  const uint32_t step = std::max(1u, count / kCoarsePoints);
  scan(0, count - 1, step);
  if (step > 1) {
    const uint32_t around = best;
    scan(around + count - step, around + count + step, 1);
  }
  *cost = best_cost;
  return best;
}

}  // namespace vdplot
