#include "plot/nearest.h"

#include <algorithm>

namespace {

constexpr int32_t kLeafPoints = 32;
// Down to this depth a node splits at the middle of its box's longer side,
// below it (or when all would fall on one side) at the median point.
constexpr int kMiddleSplitDepth = 48;
// Medians halve the count: the depth stays below 48 + 32, and the search
// holds at most one node a level.
constexpr int kStackDepth = 96;

// |a - b|, which always fits in 32 bits without a sign.
uint32_t Distance(int32_t a, int32_t b) {
  const int64_t d = int64_t{a} - b;
  return static_cast<uint32_t>(d < 0 ? -d : d);
}

// The larger, then the smaller, axis distance as one number that orders both.
uint64_t DistanceKey(uint32_t dx, uint32_t dy) {
  return dx > dy ? uint64_t{dx} << 32 | dy : uint64_t{dy} << 32 | dx;
}

// The larger axis distance from (x, y) to the node's box; 0 inside it.
uint32_t BoxFar(const NearestNode& n, int32_t x, int32_t y) {
  const int64_t dx = std::max({int64_t{n.min_x} - x, int64_t{x} - n.max_x, int64_t{0}});
  const int64_t dy = std::max({int64_t{n.min_y} - y, int64_t{y} - n.max_y, int64_t{0}});
  return static_cast<uint32_t>(std::max(dx, dy));
}

struct Box {
  int32_t min_x, min_y, max_x, max_y;
};

Box BoxOf(const std::vector<NearestPoint>& points, int32_t first, int32_t last) {
  Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t i = first; i < last; ++i) {
    b.min_x = std::min(b.min_x, points[i].x);
    b.max_x = std::max(b.max_x, points[i].x);
    b.min_y = std::min(b.min_y, points[i].y);
    b.max_y = std::max(b.max_y, points[i].y);
  }
  return b;
}

// Builds the node of points[first .. last) at `depth`, split across the
// longer side of `around` (a box that holds them, maybe loosely); its own box
// is the tight one.
int32_t Build(NearestSet* set, int32_t first, int32_t last, int32_t parent, Box around, int depth) {
  const auto index = static_cast<int32_t>(set->nodes.size());
  set->nodes.push_back(NearestNode{});
  if (last - first <= kLeafPoints) {
    const Box box = BoxOf(set->points, first, last);
    for (int32_t i = first; i < last; ++i) set->leaf[i] = index;
    set->nodes[index] = NearestNode{box.min_x,    box.min_y,    box.max_x, box.max_y, around.min_x,
                                    around.min_y, around.max_x, around.max_y, first,    -1,
                                    -1,           parent,       last - first};
    return index;
  }
  const bool across_x = int64_t{around.max_x} - around.min_x >= int64_t{around.max_y} - around.min_y;
  auto begin = set->points.begin();
  const int32_t low_end = across_x ? around.min_x : around.min_y, high_end = across_x ? around.max_x : around.max_y;
  int32_t split = static_cast<int32_t>((int64_t{low_end} + high_end) / 2);
  auto coordinate = [across_x](const NearestPoint& p) { return across_x ? p.x : p.y; };
  int32_t middle = first;
  if (depth < kMiddleSplitDepth)
    middle = static_cast<int32_t>(
        std::partition(begin + first, begin + last, [&](const NearestPoint& p) { return coordinate(p) <= split; }) -
        begin);
  if (middle == first || middle == last) {
    middle = first + (last - first) / 2;
    std::nth_element(begin + first, begin + middle, begin + last,
                     [&](const NearestPoint& a, const NearestPoint& b) { return coordinate(a) < coordinate(b); });
    split = coordinate(set->points[middle]);
  }
  Box low_box = around, high_box = around;
  (across_x ? low_box.max_x : low_box.max_y) = split;
  (across_x ? high_box.min_x : high_box.min_y) = split;
  const int32_t low = Build(set, first, middle, index, low_box, depth + 1);
  const int32_t high = Build(set, middle, last, index, high_box, depth + 1);
  const NearestNode& l = set->nodes[low];
  const NearestNode& h = set->nodes[high];
  set->nodes[index] = NearestNode{std::min(l.min_x, h.min_x),
                                  std::min(l.min_y, h.min_y),
                                  std::max(l.max_x, h.max_x),
                                  std::max(l.max_y, h.max_y),
                                  around.min_x,
                                  around.min_y,
                                  around.max_x,
                                  around.max_y,
                                  first,
                                  low,
                                  high,
                                  parent,
                                  2};
  return index;
}

struct Best {
  uint64_t key = UINT64_MAX;
  int32_t number = INT32_MAX;  // none yet

  void Consider(const NearestPoint& p, int32_t x, int32_t y) {
    const uint32_t dx = Distance(p.x, x), dy = Distance(p.y, y);
    if (uint64_t{dx > dy ? dx : dy} << 32 > key) return;  // farther on one axis alone
    const uint64_t k = DistanceKey(dx, dy);
    if (k < key || (k == key && p.number < number)) {
      key = k;
      number = p.number;
    }
  }
  // No point nearer than `far` can lie beyond it.
  bool Excludes(uint32_t far) const { return uint64_t{far} << 32 > key; }
};

}  // namespace

void nearest_build(NearestSet* set, const std::vector<NearestPoint>& points) {
  set->points = points;
  set->nodes.clear();
  set->nodes.reserve(4 * points.size() / kLeafPoints + 2);
  set->leaf.assign(points.size(), -1);
  set->last_leaf = -1;
  const auto count = static_cast<int32_t>(points.size());
  if (count > 0) Build(set, 0, count, -1, BoxOf(set->points, 0, count), 0);
  int32_t numbers = 0;
  for (const NearestPoint& p : points) numbers = std::max(numbers, p.number + 1);
  set->place.assign(static_cast<size_t>(numbers), -1);
  for (int32_t i = 0; i < count; ++i) set->place[set->points[i].number] = i;
}

void nearest_remove(NearestSet* set, int32_t number) {
  if (number < 0 || static_cast<size_t>(number) >= set->place.size()) return;
  const int32_t place = set->place[number];
  if (place < 0) return;
  int32_t n = set->last_leaf = set->leaf[place];
  NearestNode& leaf = set->nodes[n];
  // The leaf's last point still in takes the place.
  const int32_t last = leaf.first + --leaf.left;
  set->points[place] = set->points[last];
  set->place[set->points[place].number] = place;
  set->place[number] = -1;
  // An emptied node no longer counts in its parent.
  while (set->nodes[n].left == 0 && (n = set->nodes[n].parent) >= 0) --set->nodes[n].left;
}

namespace {

// Considers every point under `root` that may beat the best so far.
void SearchBelow(const NearestSet& set, int32_t root, int32_t x, int32_t y, Best* best) {
  // Nodes still to search, with the least larger distance of their boxes.
  struct Pending {
    int32_t node;
    uint32_t bound;
  } stack[kStackDepth];
  int depth = 0;
  stack[depth++] = Pending{root, BoxFar(set.nodes[root], x, y)};
  while (depth > 0) {
    const Pending top = stack[--depth];
    if (best->Excludes(top.bound)) continue;
    // Down the nearer side, the farther one kept for later.
    for (int32_t node = top.node;;) {
      const NearestNode& n = set.nodes[node];
      if (n.low < 0) {
        for (int32_t i = n.first; i < n.first + n.left; ++i) best->Consider(set.points[i], x, y);
        break;
      }
      const NearestNode& low = set.nodes[n.low];
      const NearestNode& high = set.nodes[n.high];
      if (low.left == 0 || high.left == 0) {  // one of them holds every point left
        node = low.left > 0 ? n.low : n.high;
        if (best->Excludes(BoxFar(set.nodes[node], x, y))) break;
        continue;
      }
      Pending nearer{n.low, BoxFar(low, x, y)}, farther{n.high, BoxFar(high, x, y)};
      if (farther.bound < nearer.bound) std::swap(nearer, farther);
      if (!best->Excludes(farther.bound)) stack[depth++] = farther;
      if (best->Excludes(nearer.bound)) break;
      node = nearer.node;
    }
  }
}

bool InPart(const NearestNode& n, int32_t x, int32_t y) {
  return n.from_x <= x && x <= n.to_x && n.from_y <= y && y <= n.to_y;
}

// Whether every point within `far` of (x, y) lies inside the node's part.
bool PartHolds(const NearestNode& n, int32_t x, int32_t y, uint64_t far) {
  return int64_t{x} - n.from_x > static_cast<int64_t>(far) && int64_t{n.to_x} - x > static_cast<int64_t>(far) &&
         int64_t{y} - n.from_y > static_cast<int64_t>(far) && int64_t{n.to_y} - y > static_cast<int64_t>(far);
}

// The leaf whose part holds (x, y), or -1 when it lies outside the root's.
int32_t LeafAt(const NearestSet& set, int32_t x, int32_t y) {
  if (set.last_leaf >= 0 && InPart(set.nodes[set.last_leaf], x, y)) return set.last_leaf;
  if (!InPart(set.nodes[0], x, y)) return -1;
  int32_t node = 0;
  while (set.nodes[node].low >= 0) {
    const NearestNode& n = set.nodes[node];
    node = InPart(set.nodes[n.low], x, y) ? n.low : n.high;
  }
  return node;
}

}  // namespace

int32_t nearest_find(const NearestSet& set, int32_t x, int32_t y, int32_t* far) {
  Best best;
  if (!set.nodes.empty() && set.nodes[0].left > 0) {
    int32_t node = LeafAt(set, x, y);
    if (node < 0) {
      SearchBelow(set, 0, x, y, &best);
    } else {
      // Up from the leaf, each time through the other side, until what
      // lies farther than the best cannot be outside the node.
      const NearestNode& leaf = set.nodes[node];
      for (int32_t i = leaf.first; i < leaf.first + leaf.left; ++i) best.Consider(set.points[i], x, y);
      while (node != 0 && !(best.number != INT32_MAX && PartHolds(set.nodes[node], x, y, best.key >> 32))) {
        const NearestNode& parent = set.nodes[set.nodes[node].parent];
        const int32_t other = parent.low == node ? parent.high : parent.low;
        if (set.nodes[other].left > 0 && !best.Excludes(BoxFar(set.nodes[other], x, y)))
          SearchBelow(set, other, x, y, &best);
        node = set.nodes[node].parent;
      }
    }
  }
  if (best.number == INT32_MAX) {
    *far = INT32_MAX;
    return -1;
  }
  const uint32_t best_far = static_cast<uint32_t>(best.key >> 32);
  *far = best_far > INT32_MAX ? INT32_MAX : static_cast<int32_t>(best_far);
  return best.number;
}
