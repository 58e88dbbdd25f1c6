#include "vdplot/optimise.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace vdplot {

void StrokeSet::Add(int pen, const OptPoint* p, uint32_t n) {
  strokes.push_back(Stroke{pen, static_cast<uint32_t>(points.size()), n});
  points.insert(points.end(), p, p + n);
}

namespace {

using Clock = std::chrono::steady_clock;

double Distance(OptPoint a, OptPoint b) {
  double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Squared, exact while under 2^53 (points less than 94 m apart); coordinates
// across the whole 32-bit range stay finite.
double Distance2(OptPoint a, OptPoint b) {
  double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

OptPoint FirstPoint(const StrokeSet& set, PathPiece piece) {
  const Stroke& s = set.strokes[piece.stroke];
  return set.points[piece.reversed ? s.first + s.count - 1 : s.first];
}

OptPoint LastPoint(const StrokeSet& set, PathPiece piece) {
  return FirstPoint(set, PathPiece{piece.stroke, !piece.reversed});
}

// ---- Joining: strokes are the edges of a graph whose vertices are the points
// where stroke ends meet; an Euler tour of each component, cut where it must
// jump, gives the fewest paths.

using Trail = std::vector<PathPiece>;

// Vertex numbers of the stroke ends (2 per stroke: first, last).
std::vector<uint32_t> EndVertices(const StrokeSet& set, const std::vector<uint32_t>& strokes,
                                  int32_t tolerance, uint32_t* vertex_count) {
  std::vector<OptPoint> ends(strokes.size() * 2);
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    ends[2 * i] = FirstPoint(set, {strokes[i], false});
    ends[2 * i + 1] = LastPoint(set, {strokes[i], false});
  }
  std::vector<uint32_t> vertex(ends.size());
  uint32_t count = 0;
  if (tolerance <= 0) {
    std::vector<uint32_t> by_place(ends.size());
    std::iota(by_place.begin(), by_place.end(), 0u);
    std::sort(by_place.begin(), by_place.end(), [&](uint32_t a, uint32_t b) {
      return ends[a].x != ends[b].x ? ends[a].x < ends[b].x : ends[a].y < ends[b].y;
    });
    for (std::size_t i = 0; i < by_place.size(); ++i) {
      if (i == 0 || ends[by_place[i]] != ends[by_place[i - 1]]) ++count;
      vertex[by_place[i]] = count - 1;
    }
  } else {
    // Each end joins the first vertex whose ends, with it, still fit in a box
    // of at most the tolerance across: any two ends of a vertex are that close.
    // Such a vertex's first end lies within the tolerance, so in a cell next to
    // the end's.
    const int64_t cell = tolerance;
    const double limit2 = static_cast<double>(tolerance) * tolerance;
    auto key = [](int64_t cx, int64_t cy) { return static_cast<uint64_t>(cx) << 32 ^ static_cast<uint32_t>(cy); };
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    struct Box {
      OptPoint low, high;
    };
    std::vector<Box> boxes;
    auto widened = [](Box b, OptPoint p) {
      b.low = OptPoint{std::min(b.low.x, p.x), std::min(b.low.y, p.y)};
      b.high = OptPoint{std::max(b.high.x, p.x), std::max(b.high.y, p.y)};
      return b;
    };
    for (std::size_t i = 0; i < ends.size(); ++i) {
      int64_t cx = FloorDiv(ends[i].x, cell), cy = FloorDiv(ends[i].y, cell);
      int64_t found = -1;
      for (int64_t dx = -1; dx <= 1 && found < 0; ++dx)
        for (int64_t dy = -1; dy <= 1 && found < 0; ++dy) {
          auto it = cells.find(key(cx + dx, cy + dy));
          if (it == cells.end()) continue;
          for (uint32_t v : it->second) {
            Box b = widened(boxes[v], ends[i]);
            if (Distance2(b.low, b.high) <= limit2) {
              boxes[v] = b;
              found = v;
              break;
            }
          }
        }
      if (found < 0) {
        found = count++;
        boxes.push_back(Box{ends[i], ends[i]});
        cells[key(cx, cy)].push_back(static_cast<uint32_t>(found));
      }
      vertex[i] = static_cast<uint32_t>(found);
    }
  }
  *vertex_count = count;
  return vertex;
}

uint32_t FindRoot(std::vector<uint32_t>& parent, uint32_t v) {
  while (parent[v] != v) v = parent[v] = parent[parent[v]];
  return v;
}

// Edges of the joining graph; `stroke` is the index into the pen's strokes, or
// kVirtual for an edge added to make every vertex even (a jump of the pen).
struct Edge {
  uint32_t from, to, stroke;
};
constexpr uint32_t kVirtual = std::numeric_limits<uint32_t>::max();

std::vector<Trail> JoinStrokes(const StrokeSet& set, const std::vector<uint32_t>& strokes,
                               const OptimiseOptions& options) {
  std::vector<Trail> trails;
  if (!options.join) {
    for (uint32_t s : strokes) trails.push_back(Trail{PathPiece{s, false}});
    return trails;
  }
  uint32_t vertex_count = 0;
  std::vector<uint32_t> end_vertex = EndVertices(set, strokes, options.tolerance, &vertex_count);
  std::vector<Edge> edges(strokes.size());
  std::vector<uint32_t> parent(vertex_count);
  std::iota(parent.begin(), parent.end(), 0u);
  std::vector<int64_t> balance(vertex_count, 0);  // out - in, or the degree
  for (uint32_t i = 0; i < strokes.size(); ++i) {
    edges[i] = Edge{end_vertex[2 * i], end_vertex[2 * i + 1], i};
    parent[FindRoot(parent, edges[i].from)] = FindRoot(parent, edges[i].to);
    if (options.reverse) {
      ++balance[edges[i].from];
      ++balance[edges[i].to];
    } else {
      ++balance[edges[i].from];
      --balance[edges[i].to];
    }
  }
  // Pair the unbalanced vertices of each component with jumps: (component, vertex).
  std::vector<std::pair<uint32_t, uint32_t>> heads, tails;
  for (uint32_t v = 0; v < vertex_count; ++v) {
    uint32_t root = FindRoot(parent, v);
    if (options.reverse) {
      if (balance[v] % 2 != 0) (heads.size() <= tails.size() ? heads : tails).emplace_back(root, v);
    } else {
      for (int64_t k = balance[v]; k > 0; --k) heads.emplace_back(root, v);  // paths start here
      for (int64_t k = balance[v]; k < 0; ++k) tails.emplace_back(root, v);  // paths end here
    }
  }
  if (options.reverse) {  // any two odd vertices of a component pair up
    heads.insert(heads.end(), tails.begin(), tails.end());
    std::sort(heads.begin(), heads.end());
    tails.clear();
    for (std::size_t k = 0; k < heads.size(); k += 2) tails.push_back(heads[k + 1]);
    for (std::size_t k = 0; k < tails.size(); ++k) heads[k] = heads[2 * k];
    heads.resize(tails.size());
  } else {
    std::sort(heads.begin(), heads.end());
    std::sort(tails.begin(), tails.end());
  }
  for (std::size_t k = 0; k < heads.size(); ++k)
    edges.push_back(Edge{tails[k].second, heads[k].second, kVirtual});

  // Incidences: each edge at its first vertex, and (undirected) at its second.
  std::vector<uint32_t> first_incidence(vertex_count + 1, 0);
  for (const Edge& e : edges) {
    ++first_incidence[e.from + 1];
    if (options.reverse) ++first_incidence[e.to + 1];
  }
  for (uint32_t v = 0; v < vertex_count; ++v) first_incidence[v + 1] += first_incidence[v];
  std::vector<uint32_t> incidence(first_incidence[vertex_count]);
  std::vector<uint32_t> fill(first_incidence.begin(), first_incidence.end() - 1);
  for (uint32_t e = 0; e < edges.size(); ++e) {
    incidence[fill[edges[e].from]++] = e;
    if (options.reverse) incidence[fill[edges[e].to]++] = e;
  }

  std::vector<bool> used(edges.size(), false);
  std::vector<uint32_t> next(first_incidence.begin(), first_incidence.end() - 1);
  struct Step {
    uint32_t vertex, edge;
    bool reversed;
  };
  std::vector<Step> stack;
  std::vector<Step> circuit;
  // Start at stroke ends in the strokes' order, so that isolated strokes keep theirs.
  for (uint32_t start_edge = 0; start_edge < strokes.size(); ++start_edge) {
    if (used[start_edge]) continue;
    circuit.clear();
    stack.assign(1, Step{edges[start_edge].from, kVirtual, false});
    while (!stack.empty()) {
      uint32_t v = stack.back().vertex;
      uint32_t& k = next[v];
      while (k < first_incidence[v + 1] && used[incidence[k]]) ++k;
      if (k == first_incidence[v + 1]) {
        circuit.push_back(stack.back());
        stack.pop_back();
        continue;
      }
      uint32_t e = incidence[k];
      used[e] = true;
      bool backwards = edges[e].from != v;
      stack.push_back(Step{backwards ? edges[e].from : edges[e].to, e, backwards});
    }
    // circuit holds the tour backwards; its first step is the start (no edge).
    std::reverse(circuit.begin(), circuit.end());
    std::size_t n = circuit.size();
    std::size_t cut = 1;  // begin right after a jump, if there is one
    for (std::size_t i = 1; i < n; ++i)
      if (edges[circuit[i].edge].stroke == kVirtual) {
        cut = i + 1;
        break;
      }
    Trail trail;
    for (std::size_t j = 0; j + 1 < n; ++j) {
      std::size_t i = 1 + (cut - 1 + j) % (n - 1);
      const Edge& e = edges[circuit[i].edge];
      if (e.stroke == kVirtual) {
        if (!trail.empty()) trails.push_back(std::move(trail));
        trail.clear();
        continue;
      }
      trail.push_back(PathPiece{strokes[e.stroke], circuit[i].reversed});
    }
    if (!trail.empty()) trails.push_back(std::move(trail));
  }
  return trails;
}

// ---- A k-d tree over points, for nearest-point queries with removal. Unlike
// a uniform grid it copes with crowded spots (text, hatching, a drawing that
// is mostly in one corner).

class KdTree {
 public:
  // Indexes points[ids[k]].
  KdTree(const std::vector<OptPoint>& points, std::vector<uint32_t> ids) : ids_(std::move(ids)) {
    Split(points, 0, 0, ids_.size(), 0);
    at_.reserve(ids_.size());
    for (uint32_t id : ids_) at_.push_back(points[id]);
    place_.assign(points.size(), kNone);
    for (std::size_t i = 0; i < ids_.size(); ++i) place_[ids_[i]] = static_cast<uint32_t>(i);
    gone_.assign(ids_.size(), 0);
  }

  // The ids in the tree's order: neighbours of one come soon after it.
  const std::vector<uint32_t>& ids() const { return ids_; }

  void Remove(uint32_t id) {
    std::size_t i = place_[id], node = 0, lo = 0, hi = ids_.size();
    if (i == kNone || gone_[i]) return;
    gone_[i] = 1;
    for (;;) {
      --alive_[node];
      if (hi - lo <= kLeaf) return;
      std::size_t mid = lo + (hi - lo) / 2;
      if (i < mid) {
        node = 2 * node + 1;
        hi = mid;
      } else {
        node = 2 * node + 2;
        lo = mid;
      }
    }
  }

  // Offers each point left that may be among the nearest to q: offer(id, d2)
  // returns the squared distance that a point must beat to count.
  template <typename Offer>
  void Near(OptPoint q, Offer&& offer) const {
    double limit = std::numeric_limits<double>::infinity();
    if (!ids_.empty()) Visit(q, 0, 0, ids_.size(), 0, offer, &limit);
  }

 private:
  static constexpr std::size_t kLeaf = 8;
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  static int32_t Coordinate(OptPoint p, int axis) { return axis == 0 ? p.x : p.y; }

  void Split(const std::vector<OptPoint>& points, std::size_t node, std::size_t lo, std::size_t hi, int axis) {
    if (node >= alive_.size()) {
      alive_.resize(2 * node + 1, 0);
      split_.resize(2 * node + 1, 0);
    }
    alive_[node] = static_cast<uint32_t>(hi - lo);
    if (hi - lo <= kLeaf) return;
    std::size_t mid = lo + (hi - lo) / 2;
    std::nth_element(ids_.begin() + lo, ids_.begin() + mid, ids_.begin() + hi, [&](uint32_t a, uint32_t b) {
      return Coordinate(points[a], axis) < Coordinate(points[b], axis);
    });
    split_[node] = Coordinate(points[ids_[mid]], axis);
    Split(points, 2 * node + 1, lo, mid, 1 - axis);
    Split(points, 2 * node + 2, mid, hi, 1 - axis);
  }

  template <typename Offer>
  void Visit(OptPoint q, std::size_t node, std::size_t lo, std::size_t hi, int axis, Offer& offer,
             double* limit) const {
    if (alive_[node] == 0) return;
    if (hi - lo <= kLeaf) {
      for (std::size_t i = lo; i < hi; ++i)
        if (!gone_[i]) *limit = offer(ids_[i], Distance2(q, at_[i]));
      return;
    }
    std::size_t mid = lo + (hi - lo) / 2;
    double d = static_cast<double>(Coordinate(q, axis)) - split_[node];
    std::size_t left = 2 * node + 1, right = 2 * node + 2;
    if (d < 0) {
      Visit(q, left, lo, mid, 1 - axis, offer, limit);
      if (d * d < *limit) Visit(q, right, mid, hi, 1 - axis, offer, limit);
    } else {
      Visit(q, right, mid, hi, 1 - axis, offer, limit);
      if (d * d < *limit) Visit(q, left, lo, mid, 1 - axis, offer, limit);
    }
  }

  std::vector<uint32_t> ids_;
  std::vector<OptPoint> at_;      // the points, in the order of ids_
  std::vector<uint32_t> place_;   // id -> index in ids_, or kNone
  std::vector<uint8_t> gone_;     // by index in ids_
  std::vector<uint32_t> alive_;   // points left under each node
  std::vector<int32_t> split_;    // where a node divides its points: left <=, right >=
};

// ---- Ordering one pen's paths.

// x of the point where the tour ends: every link to it costs nothing.
constexpr int32_t kFreeX = std::numeric_limits<int32_t>::min();

double LinkDistance(OptPoint a, OptPoint b) {
  return a.x == kFreeX || b.x == kFreeX ? 0 : Distance(a, b);
}

// The paths of one pen as a cycle of items: item i runs from end 2i to end
// 2i + 1 unless flipped. One more item, the last, stands for the open ends of
// the tour: it is entered at no cost (the free end) and left at the start.
// A cycle lets every reversal take the shorter side.
class Tour {
 public:
  Tour(std::vector<OptPoint> ends, OptPoint start, const OptimiseOptions& options)
      : ends_(std::move(ends)), reverse_(options.reverse), n_(ends_.size() / 2 + 1) {
    ends_.push_back(OptPoint{kFreeX, 0});
    ends_.push_back(start);
    order_.resize(n_);
    pos_.resize(n_);
    flip_.assign(n_, 0);
  }

  void NearestFirst();
  // The nearest ends of each end, for Improve.
  void Neighbours();
  void Improve(Clock::time_point deadline);

  // The paths in drawing order: (item, flipped).
  std::vector<std::pair<uint32_t, bool>> Paths() const;
  // Where the last path ends.
  OptPoint Finish() const {
    auto [item, flipped] = Paths().back();
    return ends_[2 * item + (flipped ? 0 : 1)];
  }

 private:
  int64_t Wrap(int64_t p) const {
    int64_t n = static_cast<int64_t>(n_);
    return p < 0 ? p + n : p >= n ? p - n : p;
  }
  OptPoint Entry(int64_t p) const { return ends_[2 * order_[p] + flip_[order_[p]]]; }
  OptPoint Exit(int64_t p) const { return ends_[2 * order_[p] + 1 - flip_[order_[p]]]; }
  double Link(int64_t k) const { return LinkDistance(Exit(k), Entry(Wrap(k + 1))); }
  void Reverse(int64_t i, int64_t j);  // the items from i forwards to j, each flipped
  void Shift(int64_t start, int64_t count, int64_t shift);
  void MoveBlock(int64_t i, int64_t j, int64_t k, bool reversed);
  bool TryTwoOpt(uint32_t item);
  bool TryOrOpt(uint32_t item);
  void Touch(int64_t p);

  std::vector<OptPoint> ends_;
  bool reverse_;
  std::size_t n_;  // items, the tour's ends included
  std::vector<uint32_t> order_, pos_;
  std::vector<uint8_t> flip_;
  // The nearest ends of other items, kNear per end.
  static constexpr int kNear = 10;
  std::vector<uint32_t> near_;
  std::vector<uint32_t> queue_;
  std::vector<uint8_t> queued_;
  std::vector<uint32_t> scratch_;
};

void Tour::NearestFirst() {
  const uint32_t paths = static_cast<uint32_t>(n_ - 1);
  auto reversible = [&](uint32_t item) { return reverse_ && ends_[2 * item] != ends_[2 * item + 1]; };
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < paths; ++i) {
    ids.push_back(2 * i);
    if (reversible(i)) ids.push_back(2 * i + 1);
  }
  KdTree tree(ends_, std::move(ids));
  OptPoint at = ends_[2 * paths + 1];
  for (uint32_t p = 0; p < paths; ++p) {
    double best_d2 = std::numeric_limits<double>::infinity();
    uint32_t best = 0;
    tree.Near(at, [&](uint32_t id, double d2) {
      if (d2 < best_d2 || (d2 == best_d2 && id < best)) {
        best_d2 = d2;
        best = id;
      }
      return best_d2;
    });
    uint32_t item = best / 2;
    tree.Remove(2 * item);
    if (reversible(item)) tree.Remove(2 * item + 1);
    flip_[item] = static_cast<uint8_t>(best % 2);
    order_[p] = item;
    pos_[item] = p;
    at = Exit(p);
  }
  order_[paths] = paths;
  pos_[paths] = paths;
}

std::vector<std::pair<uint32_t, bool>> Tour::Paths() const {
  std::vector<std::pair<uint32_t, bool>> out;
  const uint32_t ends = static_cast<uint32_t>(n_ - 1);
  const int64_t step = flip_[ends] ? -1 : 1;  // a mirrored cycle reads backwards
  for (int64_t k = 1; k < static_cast<int64_t>(n_); ++k) {
    uint32_t item = order_[Wrap(pos_[ends] + step * k)];
    out.emplace_back(item, (flip_[item] != 0) != (step < 0));
  }
  return out;
}

void Tour::Neighbours() {
  near_.assign(ends_.size() * kNear, std::numeric_limits<uint32_t>::max());
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < ends_.size(); ++id)
    if (ends_[id].x != kFreeX) ids.push_back(id);
  KdTree tree(ends_, std::move(ids));
  // The nearest kNear ends so far, nearest first.
  std::pair<double, uint32_t> best[kNear];
  for (uint32_t id : tree.ids()) {
    int kept = 0;
    tree.Near(ends_[id], [&](uint32_t other, double d2) {
      std::pair<double, uint32_t> f(d2, other);
      if (other / 2 != id / 2 && (kept < kNear || f < best[kNear - 1])) {
        int k = kept < kNear ? kept++ : kNear - 1;
        for (; k > 0 && f < best[k - 1]; --k) best[k] = best[k - 1];
        best[k] = f;
      }
      return kept < kNear ? std::numeric_limits<double>::infinity() : best[kNear - 1].first;
    });
    for (int j = 0; j < kept; ++j) near_[id * kNear + j] = best[j].second;
  }
}

void Tour::Reverse(int64_t i, int64_t j) {
  const int64_t n = static_cast<int64_t>(n_);
  int64_t length = Wrap(j - i) + 1;
  if (2 * length > n) {  // the rest of the cycle: the same tour, mirrored
    int64_t rest = n - length;
    i = Wrap(j + 1);
    j = Wrap(i + rest - 1);
    length = rest;
  }
  for (int64_t t = 0; t < length / 2; ++t) {
    uint32_t x = order_[i], y = order_[j];
    order_[i] = y;
    order_[j] = x;
    pos_[y] = static_cast<uint32_t>(i);
    pos_[x] = static_cast<uint32_t>(j);
    flip_[x] ^= 1;
    flip_[y] ^= 1;
    i = i + 1 == n ? 0 : i + 1;
    j = j == 0 ? n - 1 : j - 1;
  }
  if (length % 2 != 0) flip_[order_[i]] ^= 1;
}

// Moves the items of the run start .. start + count - 1 by `shift` places
// forwards; the `shift` items they pass go back by `count`.
void Tour::Shift(int64_t start, int64_t count, int64_t shift) {
  std::vector<uint32_t>& moved = scratch_;
  moved.clear();
  for (int64_t t = 0; t < count; ++t) moved.push_back(order_[Wrap(start + t)]);
  for (int64_t t = 0; t < shift; ++t) {
    int64_t from = Wrap(start + count + t), to = Wrap(start + t);
    order_[to] = order_[from];
    pos_[order_[to]] = static_cast<uint32_t>(to);
  }
  for (int64_t t = 0; t < count; ++t) {
    int64_t to = Wrap(start + shift + t);
    order_[to] = moved[t];
    pos_[moved[t]] = static_cast<uint32_t>(to);
  }
}

void Tour::Touch(int64_t p) {
  uint32_t item = order_[Wrap(p)];
  if (!queued_[item]) {
    queued_[item] = 1;
    queue_.push_back(item);
  }
}

// Moves the block i..j to between k and k + 1 (k outside i - 1 .. j),
// shifting the shorter of the two runs on either side of it.
void Tour::MoveBlock(int64_t i, int64_t j, int64_t k, bool reversed) {
  int64_t length = Wrap(j - i) + 1;
  int64_t ahead = Wrap(k - j);       // items j + 1 .. k
  int64_t behind = Wrap(i - 1 - k);  // items k + 1 .. i - 1
  uint32_t first = order_[i];
  if (ahead <= behind)
    Shift(i, length, ahead);
  else
    Shift(Wrap(k + 1), behind, length);
  if (reversed) Reverse(pos_[first], Wrap(pos_[first] + length - 1));
}

// 2-opt: drop the links after positions a and b, reverse a + 1 .. b.
bool Tour::TryTwoOpt(uint32_t item) {
  if (!reverse_) return false;
  const int64_t p = pos_[item];
  double best_gain = 0.5;  // micrometres: below that it is rounding
  int64_t best_a = 0, best_b = 0;
  auto consider = [&](int64_t a, int64_t b) {
    if (a == b) return;
    double old_cost = Link(a) + Link(b);
    double new_cost = LinkDistance(Exit(a), Exit(b)) + LinkDistance(Entry(Wrap(a + 1)), Entry(Wrap(b + 1)));
    if (old_cost - new_cost > best_gain) {
      best_gain = old_cost - new_cost;
      best_a = a;
      best_b = b;
    }
  };
  for (int side = 0; side < 2; ++side) {
    uint32_t end = 2 * item + (side ^ flip_[item]);  // side 0: entry, 1: exit
    if (ends_[end].x == kFreeX) continue;
    // An improving move makes a new link shorter than the one it drops here.
    double dropped = Link(side == 0 ? Wrap(p - 1) : p);
    for (int j = 0; j < kNear; ++j) {
      uint32_t other = near_[end * kNear + j];
      if (other == std::numeric_limits<uint32_t>::max()) break;
      if (Distance(ends_[end], ends_[other]) >= dropped) break;
      uint32_t q = other / 2;
      int64_t pq = pos_[q];
      bool other_is_exit = (other % 2) != flip_[q];
      if (side == 1 && other_is_exit) consider(p, pq);                    // exit to exit
      if (side == 0 && !other_is_exit) consider(Wrap(p - 1), Wrap(pq - 1));  // entry to entry
    }
  }
  if (best_gain <= 0.5) return false;
  uint32_t touched[4] = {order_[best_a], order_[Wrap(best_a + 1)], order_[best_b], order_[Wrap(best_b + 1)]};
  Reverse(Wrap(best_a + 1), best_b);
  for (uint32_t t : touched) Touch(pos_[t]);
  return true;
}

// Or-opt: a block of one to three items starting or ending at the item moves
// between two others, forwards or (when allowed) backwards.
bool Tour::TryOrOpt(uint32_t item) {
  const int64_t n = static_cast<int64_t>(n_);
  if (n < 8) return false;
  double best_gain = 0.5;
  int64_t best_i = 0, best_j = 0, best_k = 0;
  bool best_reversed = false;
  const int64_t p = pos_[item];
  for (int64_t length = 1; length <= 3; ++length) {
    for (int anchor = 0; anchor < 2; ++anchor) {
      int64_t i = anchor == 0 ? p : Wrap(p - length + 1), j = Wrap(i + length - 1);
      double removed = Link(Wrap(i - 1)) + Link(j) - LinkDistance(Exit(Wrap(i - 1)), Entry(Wrap(j + 1)));
      if (removed <= best_gain) continue;
      OptPoint in = Entry(i), out = Exit(j);
      auto consider = [&](int64_t k, bool reversed) {
        if (Wrap(k - i + 1) <= length) return;  // k in i - 1 .. j
        if (reversed && !reverse_) return;
        OptPoint first = reversed ? out : in, last = reversed ? in : out;
        double added = LinkDistance(Exit(k), first) + LinkDistance(last, Entry(Wrap(k + 1))) - Link(k);
        if (removed - added > best_gain) {
          best_gain = removed - added;
          best_i = i;
          best_j = j;
          best_k = k;
          best_reversed = reversed;
        }
      };
      for (int side = 0; side < 2; ++side) {  // side 0: the block's entry, 1: its exit
        uint32_t at_item = side == 0 ? order_[i] : order_[j];
        uint32_t end = 2 * at_item + (side ^ flip_[at_item]);
        if (ends_[end].x == kFreeX) continue;
        for (int m = 0; m < kNear; ++m) {
          uint32_t other = near_[end * kNear + m];
          if (other == std::numeric_limits<uint32_t>::max()) break;
          if (Distance(ends_[end], ends_[other]) >= removed) break;
          uint32_t q = other / 2;
          int64_t pq = pos_[q];
          bool other_is_exit = (other % 2) != flip_[q];
          if (side == 0 && other_is_exit) consider(pq, false);             // after q, forwards
          if (side == 0 && !other_is_exit) consider(Wrap(pq - 1), true);   // before q, backwards
          if (side == 1 && !other_is_exit) consider(Wrap(pq - 1), false);  // before q, forwards
          if (side == 1 && other_is_exit) consider(pq, true);              // after q, backwards
        }
      }
    }
  }
  if (best_gain <= 0.5) return false;
  uint32_t touched[6] = {order_[Wrap(best_i - 1)], order_[best_i],        order_[best_j],
                         order_[Wrap(best_j + 1)], order_[best_k], order_[Wrap(best_k + 1)]};
  MoveBlock(best_i, best_j, best_k, best_reversed);
  for (uint32_t t : touched) Touch(pos_[t]);
  return true;
}

void Tour::Improve(Clock::time_point deadline) {
  if (n_ < 4 || near_.empty()) return;
  queued_.assign(n_, 1);
  queue_.assign(order_.rbegin(), order_.rend());  // taken from the back: tour order
  for (uint32_t steps = 0; !queue_.empty(); ++steps) {
    if (steps % 128 == 0 && Clock::now() >= deadline) return;
    uint32_t item = queue_.back();
    queue_.pop_back();
    queued_[item] = 0;
    if (TryTwoOpt(item) || TryOrOpt(item)) Touch(pos_[item]);
  }
}

// ---- Putting it together.

struct PenGroup {
  int pen;
  std::vector<uint32_t> strokes;
};

std::vector<PenGroup> GroupByPen(const StrokeSet& set) {
  std::vector<PenGroup> groups;
  std::unordered_map<int, std::size_t> index;
  for (uint32_t s = 0; s < set.strokes.size(); ++s) {
    int pen = set.strokes[s].pen;
    auto it = index.find(pen);
    if (it == index.end()) {
      it = index.emplace(pen, groups.size()).first;
      groups.push_back(PenGroup{pen, {}});
    }
    groups[it->second].strokes.push_back(s);
  }
  return groups;
}

void AppendTrail(const Trail& trail, bool backwards, int pen, PlotOrder* order) {
  PlotPath path{pen, static_cast<uint32_t>(order->pieces.size()), static_cast<uint32_t>(trail.size()), 0};
  if (backwards) {
    for (auto it = trail.rbegin(); it != trail.rend(); ++it)
      order->pieces.push_back(PathPiece{it->stroke, !it->reversed});
  } else {
    order->pieces.insert(order->pieces.end(), trail.begin(), trail.end());
  }
  order->paths.push_back(path);
}

// A path's first and last point; only a turned closed path needs its points.
void PathEnds(const StrokeSet& set, const PlotOrder& order, const PlotPath& path,
              std::vector<OptPoint>* scratch, OptPoint* first, OptPoint* last) {
  if (path.start == 0) {
    *first = FirstPoint(set, order.pieces[path.first_piece]);
    *last = LastPoint(set, order.pieces[path.first_piece + path.piece_count - 1]);
  } else {
    PathPoints(set, order, path, scratch);
    *first = scratch->front();
    *last = scratch->back();
  }
}

// The best start of each closed path between its neighbours in the order.
void TurnClosedPaths(const StrokeSet& set, std::size_t from, PlotOrder* order, OptPoint before) {
  std::vector<OptPoint> pts;
  for (std::size_t i = from; i < order->paths.size(); ++i) {
    PlotPath& path = order->paths[i];
    OptPoint first, last;
    PathEnds(set, *order, path, &pts, &first, &last);
    if (first == last) {
      PathPoints(set, *order, path, &pts);
      bool at_end = i + 1 == order->paths.size();
      OptPoint after{}, next_last;
      if (!at_end) PathEnds(set, *order, order->paths[i + 1], &pts, &after, &next_last);
      PathPoints(set, *order, path, &pts);
      double best = Distance(before, pts[0]) + (at_end ? 0 : Distance(pts[0], after));
      for (uint32_t k = 1; k + 1 < pts.size(); ++k) {
        double cost = Distance(before, pts[k]) + (at_end ? 0 : Distance(pts[k], after));
        if (cost < best) {
          best = cost;
          path.start = k;
        }
      }
      PathEnds(set, *order, path, &pts, &first, &last);
    }
    before = last;
  }
}

double TravelFrom(const StrokeSet& set, const PlotOrder& order, std::size_t from, OptPoint at,
                  OptPoint* end) {
  double sum = 0;
  std::vector<OptPoint> pts;
  for (std::size_t i = from; i < order.paths.size(); ++i) {
    OptPoint first, last;
    PathEnds(set, order, order.paths[i], &pts, &first, &last);
    sum += Distance(at, first);
    at = last;
  }
  *end = at;
  return sum;
}

}  // namespace

void PathPoints(const StrokeSet& set, const PlotOrder& order, const PlotPath& path,
                std::vector<OptPoint>* out) {
  out->clear();
  for (uint32_t k = 0; k < path.piece_count; ++k) {
    PathPiece piece = order.pieces[path.first_piece + k];
    const Stroke& s = set.strokes[piece.stroke];
    const OptPoint* p = &set.points[s.first];
    for (uint32_t j = 0; j < s.count; ++j) {
      OptPoint q = p[piece.reversed ? s.count - 1 - j : j];
      if (j == 0 && k > 0 && q == out->back()) continue;
      out->push_back(q);
    }
  }
  if (path.start > 0 && path.start + 1 < out->size() && out->front() == out->back()) {
    // f[s..m-1] then f[1..s]
    out->pop_back();
    std::rotate(out->begin(), out->begin() + path.start, out->end());
    out->push_back(out->front());
  }
}

PlotOrder InputOrder(const StrokeSet& set) {
  PlotOrder order;
  order.pieces.reserve(set.strokes.size());
  for (const PenGroup& group : GroupByPen(set))
    for (uint32_t s : group.strokes) {
      order.paths.push_back(PlotPath{group.pen, static_cast<uint32_t>(order.pieces.size()), 1, 0});
      order.pieces.push_back(PathPiece{s, false});
    }
  return order;
}

double PenUpTravel(const StrokeSet& set, const PlotOrder& order) {
  OptPoint end;
  double travel = TravelFrom(set, order, 0, OptPoint{}, &end);
  return set.end.moves ? travel + Distance(end, set.end.at) : travel;
}

PlotOrder OptimiseOrder(const StrokeSet& set, const OptimiseOptions& options) {
  std::vector<PenGroup> groups = GroupByPen(set);
  // Every pen's first tour and neighbour lists, then the time for the moves
  // that improve them, shared by size.
  // A pen's tour starts where the previous pen's first tour ended.
  std::vector<std::vector<Trail>> trails(groups.size());
  std::vector<Tour> tours;
  tours.reserve(groups.size());
  OptPoint tour_start{};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    trails[g] = JoinStrokes(set, groups[g].strokes, options);
    std::vector<OptPoint> ends(trails[g].size() * 2);
    for (std::size_t i = 0; i < trails[g].size(); ++i) {
      ends[2 * i] = FirstPoint(set, trails[g][i].front());
      ends[2 * i + 1] = LastPoint(set, trails[g][i].back());
    }
    tours.emplace_back(std::move(ends), tour_start, options);
    tours.back().NearestFirst();
    if (options.time_limit > 0) tours.back().Neighbours();
    tour_start = tours.back().Finish();
  }
  const Clock::time_point began = Clock::now();
  std::size_t done = 0;
  for (std::size_t g = 0; g < groups.size() && options.time_limit > 0; ++g) {
    done += groups[g].strokes.size();
    tours[g].Improve(began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 options.time_limit * static_cast<double>(done) / set.strokes.size())));
  }

  PlotOrder order;
  OptPoint at{};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const PenGroup& group = groups[g];
    const std::size_t from = order.paths.size(), from_piece = order.pieces.size();
    for (auto [item, flipped] : tours[g].Paths()) AppendTrail(trails[g][item], flipped, group.pen, &order);
    TurnClosedPaths(set, from, &order, at);
    OptPoint tour_end, input_end;
    double tour_travel = TravelFrom(set, order, from, at, &tour_end);

    // The pen's strokes as they came, if that is shorter.
    PlotOrder plain;
    for (uint32_t s : group.strokes) {
      plain.paths.push_back(PlotPath{group.pen, static_cast<uint32_t>(plain.pieces.size()), 1, 0});
      plain.pieces.push_back(PathPiece{s, false});
    }
    double plain_travel = TravelFrom(set, plain, 0, at, &input_end);
    if (plain_travel < tour_travel) {
      order.paths.resize(from);
      order.pieces.resize(from_piece);
      for (PlotPath path : plain.paths) {
        path.first_piece += static_cast<uint32_t>(from_piece);
        order.paths.push_back(path);
      }
      order.pieces.insert(order.pieces.end(), plain.pieces.begin(), plain.pieces.end());
      at = input_end;
    } else {
      at = tour_end;
    }
  }
  PlotOrder input = InputOrder(set);
  if (PenUpTravel(set, order) > PenUpTravel(set, input)) return input;
  return order;
}

}  // namespace vdplot
