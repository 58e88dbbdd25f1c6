// travel_bound PLOT...: for each plot file, a lower bound of the pen-up travel
// of any order of its strokes that draws each pen's strokes together, in mm:
// per pen, a minimum spanning tree over the connected components of its
// strokes (strokes that share a point are one component), each edge the
// closest distance between a point of one component and a point of the other.
// The pen-up moves between a pen's paths join all its components, each move
// at least as long as the closest distance between the two it joins.
//   FILE  BOUND_MM  COMPONENTS  POINTS      (TB_PENS=1: each pen's bound first)
// TB_DEGREE=1 adds a tighter bound: a component drawn as k paths is entered
// and left at most k times each, so the moves, as a graph over the
// components, give it at most 2k ends; the spanning tree with a price on each
// component's ends (Lagrange's, raised where the tree gives more, by
// subgradient steps) less that price at 2k, is below any such graph. Edges
// are the closest distances between a component and its 16 nearest by
// bounding box, the boxes' distance for the rest (never more than the
// closest); pens of more than 3000 components keep their spanning tree.
//   FILE degree-bounded BOUND_MM
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "vdplot/model/figures.h"
#include "vdplot/optimise/io.h"
#include "vdplot/operate/join.h"

namespace {

using vdplot::OptPoint;

struct Labelled {
  OptPoint p;
  uint32_t component;
};

uint32_t Root(std::vector<uint32_t>& parent, uint32_t v) {
  while (parent[v] != v) v = parent[v] = parent[parent[v]];
  return v;
}

double Distance2(OptPoint a, OptPoint b) {
  double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Edges out of component `own` in one order that all components agree on
// (length, then the two components), so that Boruvka's rounds make no cycle
// among equal edges.
bool Before(double d2, uint32_t other, double best_d2, uint32_t best_other, uint32_t own) {
  if (d2 != best_d2) return d2 < best_d2;
  if (best_other == std::numeric_limits<uint32_t>::max()) return true;
  auto low = [own](uint32_t c) { return std::min(own, c); };
  auto high = [own](uint32_t c) { return std::max(own, c); };
  return low(other) != low(best_other) ? low(other) < low(best_other) : high(other) < high(best_other);
}

// A k-d tree over the points (stored in its order); every node knows its box
// and the one component all its points belong to, if they do.
struct Tree {
  static constexpr std::size_t kLeaf = 8;
  std::vector<Labelled> pts;
  struct Node {
    int32_t min_x, min_y, max_x, max_y;
    uint32_t only;  // kMixed unless all its points are of one component
  };
  static constexpr uint32_t kMixed = std::numeric_limits<uint32_t>::max();
  std::vector<Node> nodes;

  void Build(std::size_t node, std::size_t lo, std::size_t hi, int axis) {
    if (nodes.size() <= node) nodes.resize(2 * node + 2);
    if (hi - lo <= kLeaf) return;
    std::size_t mid = lo + (hi - lo) / 2;
    std::nth_element(pts.begin() + lo, pts.begin() + mid, pts.begin() + hi, [axis](const Labelled& a, const Labelled& b) {
      return axis == 0 ? a.p.x < b.p.x : a.p.y < b.p.y;
    });
    Build(2 * node + 1, lo, mid, 1 - axis);
    Build(2 * node + 2, mid, hi, 1 - axis);
  }

  // Boxes and labels bottom up; `root` gives each point's component now.
  void Label(std::size_t node, std::size_t lo, std::size_t hi, std::vector<uint32_t>& parent) {
    Node& n = nodes[node];
    if (hi - lo <= kLeaf) {
      n = Node{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, Root(parent, pts[lo].component)};
      for (std::size_t i = lo; i < hi; ++i) {
        n.min_x = std::min(n.min_x, pts[i].p.x);
        n.min_y = std::min(n.min_y, pts[i].p.y);
        n.max_x = std::max(n.max_x, pts[i].p.x);
        n.max_y = std::max(n.max_y, pts[i].p.y);
        if (Root(parent, pts[i].component) != n.only) n.only = kMixed;
      }
      return;
    }
    std::size_t mid = lo + (hi - lo) / 2;
    Label(2 * node + 1, lo, mid, parent);
    Label(2 * node + 2, mid, hi, parent);
    const Node &a = nodes[2 * node + 1], &b = nodes[2 * node + 2];
    n = Node{std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
             std::max(a.max_y, b.max_y), a.only == b.only ? a.only : kMixed};
  }

  double BoxDistance2(const Node& n, OptPoint q) const {
    double dx = std::max({double(n.min_x) - q.x, double(q.x) - n.max_x, 0.0});
    double dy = std::max({double(n.min_y) - q.y, double(q.y) - n.max_y, 0.0});
    return dx * dx + dy * dy;
  }

  // The nearest point of another component than `own`, if nearer than *best.
  void Nearest(std::size_t node, std::size_t lo, std::size_t hi, OptPoint q, uint32_t own,
               std::vector<uint32_t>& parent, double* best, uint32_t* found) const {
    const Node& n = nodes[node];
    if (n.only == own || BoxDistance2(n, q) > *best) return;
    if (hi - lo <= kLeaf) {
      for (std::size_t i = lo; i < hi; ++i) {
        double d2 = Distance2(q, pts[i].p);
        if (d2 > *best) continue;
        uint32_t other = Root(parent, pts[i].component);
        if (other != own && Before(d2, other, *best, *found, own)) {
          *best = d2;
          *found = other;
        }
      }
      return;
    }
    std::size_t mid = lo + (hi - lo) / 2;
    std::size_t a = 2 * node + 1, b = 2 * node + 2;
    std::size_t alo = lo, ahi = mid, blo = mid, bhi = hi;
    if (BoxDistance2(nodes[b], q) < BoxDistance2(nodes[a], q)) {
      std::swap(a, b);
      std::swap(alo, blo);
      std::swap(ahi, bhi);
    }
    Nearest(a, alo, ahi, q, own, parent, best, found);
    Nearest(b, blo, bhi, q, own, parent, best, found);
  }
};

// The spanning tree's length in micrometres over the components of
// `labelled` (numbers below `components`), by Boruvka's rounds.
double SpanningTree(std::vector<Labelled> labelled, uint32_t components) {
  Tree tree;
  tree.pts = std::move(labelled);
  if (tree.pts.empty()) return 0;
  tree.Build(0, 0, tree.pts.size(), 0);
  std::vector<uint32_t> parent(components);
  std::iota(parent.begin(), parent.end(), 0u);
  double total = 0;
  for (uint32_t left = components; left > 1;) {
    tree.Label(0, 0, tree.pts.size(), parent);
    std::vector<double> best(components, std::numeric_limits<double>::infinity());
    std::vector<uint32_t> to(components, Tree::kMixed);
    for (const Labelled& l : tree.pts) {
      uint32_t own = Root(parent, l.component);
      double d2 = best[own];
      uint32_t found = to[own];
      tree.Nearest(0, 0, tree.pts.size(), l.p, own, parent, &d2, &found);
      if (found != to[own] || d2 != best[own]) {
        best[own] = d2;
        to[own] = found;
      }
    }
    for (uint32_t c = 0; c < components; ++c) {
      if (to[c] == Tree::kMixed) continue;
      uint32_t a = Root(parent, c), b = Root(parent, to[c]);
      if (a == b) continue;  // joined already this round, by the same edge or an equal one
      parent[a] = b;
      total += std::sqrt(best[c]);
      --left;
    }
  }
  return total;
}

// The components of one pen's strokes (indexes into set.strokes): each place
// once, labelled by its component, and, when asked, the number of paths that
// vdplot's joining makes of each component.
struct PenComponents {
  std::vector<Labelled> places;
  uint32_t count = 0;
  std::vector<int> paths;
};

PenComponents Components(const vdplot::StrokeSet& set, const std::vector<uint32_t>& strokes, bool paths) {
  std::vector<Labelled> pts;
  for (uint32_t s = 0; s < strokes.size(); ++s) {
    const vdplot::Stroke& st = set.strokes[strokes[s]];
    for (uint32_t k = 0; k < st.count; ++k) pts.push_back(Labelled{set.points[st.first + k], s});
  }
  // Strokes sharing a point are one component: join them, then keep each
  // place once.
  std::vector<uint32_t> parent(strokes.size());
  std::iota(parent.begin(), parent.end(), 0u);
  std::sort(pts.begin(), pts.end(), [](const Labelled& a, const Labelled& b) {
    return a.p.x != b.p.x ? a.p.x < b.p.x : a.p.y < b.p.y;
  });
  PenComponents pen;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i > 0 && pts[i].p == pts[i - 1].p)
      parent[Root(parent, pts[i].component)] = Root(parent, pts[i - 1].component);
    else
      pen.places.push_back(pts[i]);
  }
  std::vector<uint32_t> number(strokes.size(), Tree::kMixed);
  for (uint32_t s = 0; s < strokes.size(); ++s)
    if (Root(parent, s) == s) number[s] = pen.count++;
  for (Labelled& l : pen.places) l.component = number[Root(parent, l.component)];
  if (!paths) return pen;
  pen.paths.assign(pen.count, 0);
  const vdplot::Trails trails = vdplot::JoinStrokes(set, strokes.data(), strokes.size(), vdplot::OptimiseOptions{});
  std::unordered_map<uint32_t, uint32_t> local;
  for (uint32_t s = 0; s < strokes.size(); ++s) local[strokes[s]] = s;
  for (std::size_t t = 0; t < trails.size(); ++t) ++pen.paths[number[Root(parent, local[trails.front(t).stroke])]];
  return pen;
}

// The closest distance between a point of a and one of b (sorted by x).
double Closest(const std::vector<OptPoint>& a, const std::vector<OptPoint>& b) {
  double best = std::numeric_limits<double>::infinity();
  auto by_x = [](const OptPoint& u, const OptPoint& v) { return u.x < v.x; };
  for (const OptPoint& p : a) {
    const auto at = std::lower_bound(b.begin(), b.end(), p, by_x);
    for (auto r = at; r != b.end() && double(r->x) - p.x < best; ++r) best = std::min(best, std::sqrt(Distance2(p, *r)));
    for (auto l = at; l != b.begin() && double(p.x) - (l - 1)->x < best; --l)
      best = std::min(best, std::sqrt(Distance2(p, *(l - 1))));
  }
  return best;
}

// Edge lengths between every two components, m by m: see the top.
std::vector<double> Edges(const PenComponents& pen) {
  const uint32_t m = pen.count;
  std::vector<std::vector<OptPoint>> points(m);
  for (const Labelled& l : pen.places) points[l.component].push_back(l.p);
  std::vector<std::array<double, 4>> box(m, {INFINITY, INFINITY, -INFINITY, -INFINITY});
  for (uint32_t c = 0; c < m; ++c) {
    std::sort(points[c].begin(), points[c].end(), [](const OptPoint& u, const OptPoint& v) { return u.x < v.x; });
    for (const OptPoint& p : points[c])
      box[c] = {std::min(box[c][0], double(p.x)), std::min(box[c][1], double(p.y)), std::max(box[c][2], double(p.x)),
                std::max(box[c][3], double(p.y))};
  }
  std::vector<double> w(std::size_t{m} * m, 0);
  for (uint32_t i = 0; i < m; ++i)
    for (uint32_t j = 0; j < m; ++j) {
      const double dx = std::max({box[i][0] - box[j][2], box[j][0] - box[i][2], 0.0});
      const double dy = std::max({box[i][1] - box[j][3], box[j][1] - box[i][3], 0.0});
      w[std::size_t{i} * m + j] = std::sqrt(dx * dx + dy * dy);
    }
  constexpr std::size_t kExact = 16;
  std::vector<std::pair<double, uint32_t>> near;
  for (uint32_t i = 0; i < m; ++i) {
    near.clear();
    for (uint32_t j = 0; j < m; ++j)
      if (j != i) near.emplace_back(w[std::size_t{i} * m + j], j);
    const std::size_t k = std::min(kExact, near.size());
    std::partial_sort(near.begin(), near.begin() + k, near.end());
    for (std::size_t e = 0; e < k; ++e) {
      const uint32_t j = near[e].second;
      const bool smaller = points[i].size() < points[j].size();
      w[std::size_t{i} * m + j] = w[std::size_t{j} * m + i] =
          Closest(smaller ? points[i] : points[j], smaller ? points[j] : points[i]);
    }
  }
  return w;
}

// The spanning tree over edges w + price[i] + price[j] (Prim's, m by m): its
// length, and each component's ends in it through *ends.
double PricedTree(const std::vector<double>& w, const std::vector<double>& price, std::vector<int>* ends) {
  const std::size_t m = price.size();
  std::vector<double> key(m, INFINITY);
  std::vector<std::size_t> from(m, 0);
  std::vector<char> in(m, 0);
  ends->assign(m, 0);
  key[0] = 0;
  double total = 0;
  for (std::size_t round = 0; round < m; ++round) {
    std::size_t u = m;
    for (std::size_t v = 0; v < m; ++v)
      if (!in[v] && (u == m || key[v] < key[u])) u = v;
    in[u] = 1;
    total += key[u];
    if (round > 0) {
      ++(*ends)[u];
      ++(*ends)[from[u]];
    }
    for (std::size_t v = 0; v < m; ++v) {
      const double c = w[u * m + v] + price[u] + price[v];
      if (!in[v] && c < key[v]) {
        key[v] = c;
        from[v] = u;
      }
    }
  }
  return total;
}

// The degree-bounded bound of one pen (see the top), micrometres.
double DegreeBound(const PenComponents& pen, double spanning_tree) {
  constexpr uint32_t kMostComponents = 3000;
  if (pen.count < 2 || pen.count > kMostComponents) return spanning_tree;
  const std::vector<double> w = Edges(pen);
  std::vector<double> price(pen.count, 0);
  std::vector<int> ends;
  double best = 0, step = 0;
  for (int round = 0; round < 2000; ++round) {
    double bound = PricedTree(w, price, &ends), moved = 0;
    for (uint32_t c = 0; c < pen.count; ++c) bound -= 2.0 * pen.paths[c] * price[c];
    if (round == 0) step = 0.02 * bound / pen.count;
    best = std::max(best, bound);
    for (uint32_t c = 0; c < pen.count; ++c) {
      const double raised = std::max(0.0, price[c] + step * (ends[c] - 2 * pen.paths[c]));
      moved += std::abs(raised - price[c]);
      price[c] = raised;
    }
    if (moved == 0) break;
    step *= 0.998;
  }
  return std::max(best, spanning_tree);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: travel_bound PLOT...\n");
    return 1;
  }
  for (int a = 1; a < argc; ++a) {
    vdplot::StrokeSet set;
    vdplot::Figures figures;
    std::string error;
    if (!vdplot::LoadPlotStrokes(argv[a], &set, &figures, &error)) {
      std::fprintf(stderr, "travel_bound: %s\n", error.c_str());
      return 1;
    }
    std::vector<int> pens;
    std::vector<std::vector<uint32_t>> by_pen;
    for (uint32_t s = 0; s < set.strokes.size(); ++s) {
      std::size_t g = std::find(pens.begin(), pens.end(), set.strokes[s].pen) - pens.begin();
      if (g == pens.size()) {
        pens.push_back(set.strokes[s].pen);
        by_pen.emplace_back();
      }
      by_pen[g].push_back(s);
    }
    double bound = 0, degree_bound = 0;
    uint64_t components = 0;
    const bool degree = getenv("TB_DEGREE") != nullptr;
    for (std::size_t g = 0; g < by_pen.size(); ++g) {
      const PenComponents pen = Components(set, by_pen[g], degree);
      const double pen_bound = SpanningTree(pen.places, pen.count);
      const double pen_degree = degree ? DegreeBound(pen, pen_bound) : 0;
      if (getenv("TB_PENS")) std::printf("  pen %d: %.3f mm, %u components\n", pens[g], pen_bound / 1000, pen.count);
      if (getenv("TB_PENS") && degree) std::printf("  pen %d degree-bounded: %.3f mm\n", pens[g], pen_degree / 1000);
      bound += pen_bound;
      degree_bound += pen_degree;
      components += pen.count;
    }
    if (degree) std::printf("%s degree-bounded %.3f\n", argv[a], degree_bound / 1000);
    std::printf("%s %.3f %llu %zu\n", argv[a], bound / 1000, static_cast<unsigned long long>(components),
                set.points.size());
  }
  return 0;
}
