#include "plot/nearest.h"

#include <algorithm>

namespace {

constexpr int32_t kLeafPoints = 8;
constexpr int kStackDepth = 128;  // the tree's depth is below 64 for any count

int64_t Distance(int32_t a, int32_t b) { return a > b ? int64_t{a} - b : int64_t{b} - a; }

// The larger axis distance from (x, y) to the node's box; 0 inside it.
int64_t BoxFar(const NearestNode& n, int32_t x, int32_t y) {
  int64_t dx = x < n.min_x ? int64_t{n.min_x} - x : x > n.max_x ? int64_t{x} - n.max_x : 0;
  int64_t dy = y < n.min_y ? int64_t{n.min_y} - y : y > n.max_y ? int64_t{y} - n.max_y : 0;
  return dx > dy ? dx : dy;
}

int32_t Build(NearestSet* set, int32_t first, int32_t last, int32_t parent) {
  NearestNode n{};
  n.first = first;
  n.last = last;
  n.parent = parent;
  n.left = last - first;
  n.low = n.high = -1;
  n.min_x = n.min_y = INT32_MAX;
  n.max_x = n.max_y = INT32_MIN;
  for (int32_t i = first; i < last; ++i) {
    const NearestPoint& p = set->points[i];
    n.min_x = std::min(n.min_x, p.x);
    n.max_x = std::max(n.max_x, p.x);
    n.min_y = std::min(n.min_y, p.y);
    n.max_y = std::max(n.max_y, p.y);
  }
  const auto index = static_cast<int32_t>(set->nodes.size());
  set->nodes.push_back(n);
  if (last - first <= kLeafPoints) {
    for (int32_t i = first; i < last; ++i) set->leaf[i] = index;
    return index;
  }
  const int32_t middle = first + (last - first) / 2;
  auto begin = set->points.begin();
  if (int64_t{n.max_x} - n.min_x >= int64_t{n.max_y} - n.min_y)
    std::nth_element(begin + first, begin + middle, begin + last,
                     [](const NearestPoint& a, const NearestPoint& b) { return a.x < b.x; });
  else
    std::nth_element(begin + first, begin + middle, begin + last,
                     [](const NearestPoint& a, const NearestPoint& b) { return a.y < b.y; });
  const int32_t low = Build(set, first, middle, index);
  const int32_t high = Build(set, middle, last, index);
  set->nodes[index].low = low;
  set->nodes[index].high = high;
  return index;
}

struct Best {
  int64_t far = INT64_MAX, near = INT64_MAX;
  int32_t number = -1;

  void Consider(const NearestPoint& p, int32_t x, int32_t y) {
    int64_t dx = Distance(p.x, x), dy = Distance(p.y, y);
    int64_t f = dx > dy ? dx : dy, n = dx > dy ? dy : dx;
    if (f < far || (f == far && (n < near || (n == near && p.number < number)))) {
      far = f;
      near = n;
      number = p.number;
    }
  }
};

}  // namespace

void nearest_build(NearestSet* set, const std::vector<NearestPoint>& points) {
  set->points = points;
  set->nodes.clear();
  set->nodes.reserve(2 * points.size() / kLeafPoints + 2);
  set->leaf.assign(points.size(), -1);
  if (!points.empty()) Build(set, 0, static_cast<int32_t>(points.size()), -1);
  int32_t numbers = 0;
  for (const NearestPoint& p : points) numbers = std::max(numbers, p.number + 1);
  set->place.assign(static_cast<size_t>(numbers), -1);
  for (size_t i = 0; i < set->points.size(); ++i) set->place[set->points[i].number] = static_cast<int32_t>(i);
}

void nearest_remove(NearestSet* set, int32_t number) {
  if (number < 0 || static_cast<size_t>(number) >= set->place.size()) return;
  int32_t& place = set->place[number];
  if (place < 0) return;
  for (int32_t n = set->leaf[place]; n >= 0; n = set->nodes[n].parent) --set->nodes[n].left;
  set->points[place].number = -1;
  place = -1;
}

int32_t nearest_find(const NearestSet& set, int32_t x, int32_t y, int32_t* far) {
  Best best;
  if (!set.nodes.empty()) {
    // Nodes still to search, with the least larger distance of their boxes.
    struct Pending {
      int32_t node;
      int64_t bound;
    } stack[kStackDepth];
    int depth = 0;
    stack[depth++] = Pending{0, BoxFar(set.nodes[0], x, y)};
    while (depth > 0) {
      const Pending top = stack[--depth];
      const NearestNode& n = set.nodes[top.node];
      if (n.left == 0 || top.bound > best.far) continue;
      if (n.low < 0) {
        for (int32_t i = n.first; i < n.last; ++i)
          if (set.points[i].number >= 0) best.Consider(set.points[i], x, y);
        continue;
      }
      // The nearer child goes on top, to be searched first.
      Pending low{n.low, BoxFar(set.nodes[n.low], x, y)}, high{n.high, BoxFar(set.nodes[n.high], x, y)};
      const bool low_first = low.bound <= high.bound;
      stack[depth++] = low_first ? high : low;
      stack[depth++] = low_first ? low : high;
    }
  }
  *far = best.number < 0 ? INT32_MAX : static_cast<int32_t>(best.far);
  return best.number;
}
