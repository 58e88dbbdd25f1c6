#include "vdplot/operate/join.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "vdplot/operate/points.h"

namespace vdplot {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Vertex numbers of the stroke ends (2 per stroke: first, last).
std::vector<uint32_t> EndVertices(const StrokeSet& set, const uint32_t* strokes, std::size_t stroke_count,
                                  int32_t tolerance, uint32_t* vertex_count) {
  std::vector<OptPoint> ends(stroke_count * 2);
  for (std::size_t i = 0; i < stroke_count; ++i) {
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

// Each stroke an edge between the vertices of its ends; then jumps (virtual
// edges) pairing the vertices that an Euler tour cannot pass through evenly,
// within each component.
std::vector<Edge> JoiningEdges(const std::vector<uint32_t>& end_vertex, uint32_t vertex_count, bool reverse) {
  const uint32_t count = static_cast<uint32_t>(end_vertex.size() / 2);
  std::vector<Edge> edges(count);
  std::vector<uint32_t> parent(vertex_count);
  std::iota(parent.begin(), parent.end(), 0u);
  std::vector<int64_t> balance(vertex_count, 0);  // out - in, or the degree
  for (uint32_t i = 0; i < count; ++i) {
    edges[i] = Edge{end_vertex[2 * i], end_vertex[2 * i + 1], i};
    parent[FindRoot(parent, edges[i].from)] = FindRoot(parent, edges[i].to);
    ++balance[edges[i].from];
    balance[edges[i].to] += reverse ? 1 : -1;
  }
  // Pair the unbalanced vertices of each component with jumps: (component, vertex).
  std::vector<std::pair<uint32_t, uint32_t>> heads, tails;
  for (uint32_t v = 0; v < vertex_count; ++v) {
    uint32_t root = FindRoot(parent, v);
    if (reverse) {
      if (balance[v] % 2 != 0) heads.emplace_back(root, v);
    } else {
      for (int64_t k = balance[v]; k > 0; --k) heads.emplace_back(root, v);  // paths start here
      for (int64_t k = balance[v]; k < 0; ++k) tails.emplace_back(root, v);  // paths end here
    }
  }
  std::sort(heads.begin(), heads.end());
  if (reverse) {  // any two odd vertices of a component pair up
    for (std::size_t k = 0; k + 1 < heads.size(); k += 2) edges.push_back(Edge{heads[k + 1].second, heads[k].second, kVirtual});
    return edges;
  }
  std::sort(tails.begin(), tails.end());
  for (std::size_t k = 0; k < heads.size(); ++k) edges.push_back(Edge{tails[k].second, heads[k].second, kVirtual});
  return edges;
}

// The edges at each vertex: incidence[first[v] .. first[v + 1]); an edge at
// its first vertex, and (undirected) at its second.
struct Incidences {
  std::vector<uint32_t> first, incidence;
};

Incidences IncidencesOf(const std::vector<Edge>& edges, uint32_t vertex_count, bool reverse) {
  Incidences in;
  in.first.assign(vertex_count + 1, 0);
  for (const Edge& e : edges) {
    ++in.first[e.from + 1];
    if (reverse) ++in.first[e.to + 1];
  }
  for (uint32_t v = 0; v < vertex_count; ++v) in.first[v + 1] += in.first[v];
  in.incidence.resize(in.first[vertex_count]);
  std::vector<uint32_t> fill(in.first.begin(), in.first.end() - 1);
  for (uint32_t e = 0; e < edges.size(); ++e) {
    in.incidence[fill[edges[e].from]++] = e;
    if (reverse) in.incidence[fill[edges[e].to]++] = e;
  }
  return in;
}

struct Step {
  uint32_t vertex, edge;
  bool reversed;
};

// The Euler circuit from `start`, over edges not used yet, in order; its
// first step is the start (no edge).
void Circuit(uint32_t start, const std::vector<Edge>& edges, const Incidences& in, std::vector<bool>& used,
             std::vector<uint32_t>& next, std::vector<Step>* circuit) {
  circuit->clear();
  std::vector<Step> stack(1, Step{start, kVirtual, false});
  while (!stack.empty()) {
    uint32_t v = stack.back().vertex;
    uint32_t& k = next[v];
    while (k < in.first[v + 1] && used[in.incidence[k]]) ++k;
    if (k == in.first[v + 1]) {
      circuit->push_back(stack.back());
      stack.pop_back();
      continue;
    }
    uint32_t e = in.incidence[k];
    used[e] = true;
    bool backwards = edges[e].from != v;
    stack.push_back(Step{backwards ? edges[e].from : edges[e].to, e, backwards});
  }
  std::reverse(circuit->begin(), circuit->end());
}

// The circuit's strokes as trails, cut at its jumps, beginning right after
// one if there is one.
void AddTrails(const std::vector<Step>& circuit, const std::vector<Edge>& edges, const uint32_t* strokes,
               Trails* trails) {
  const std::size_t n = circuit.size();
  std::size_t cut = 1;
  for (std::size_t i = 1; i < n; ++i)
    if (edges[circuit[i].edge].stroke == kVirtual) {
      cut = i + 1;
      break;
    }
  for (std::size_t j = 0; j + 1 < n; ++j) {
    std::size_t i = 1 + (cut - 1 + j) % (n - 1);
    const Edge& e = edges[circuit[i].edge];
    if (e.stroke == kVirtual)
      trails->Close();
    else
      trails->pieces.push_back(PathPiece{strokes[e.stroke], circuit[i].reversed});
  }
  trails->Close();
}

}  // namespace

Trails JoinStrokes(const StrokeSet& set, const uint32_t* strokes, std::size_t count,
                   const OptimiseOptions& options) {
  Trails trails;
  trails.pieces.reserve(count);
  if (!options.join) {
    trails.first.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
      trails.pieces.push_back(PathPiece{strokes[i], false});
      trails.Close();
    }
    return trails;
  }
  uint32_t vertex_count = 0;
  const std::vector<uint32_t> end_vertex = EndVertices(set, strokes, count, options.tolerance, &vertex_count);
  const std::vector<Edge> edges = JoiningEdges(end_vertex, vertex_count, options.reverse);
  const Incidences in = IncidencesOf(edges, vertex_count, options.reverse);
  std::vector<bool> used(edges.size(), false);
  std::vector<uint32_t> next(in.first.begin(), in.first.end() - 1);
  std::vector<Step> circuit;
  // Start at stroke ends in the strokes' order, so that isolated strokes keep theirs.
  for (uint32_t start_edge = 0; start_edge < count; ++start_edge) {
    if (used[start_edge]) continue;
    Circuit(edges[start_edge].from, edges, in, used, next, &circuit);
    AddTrails(circuit, edges, strokes, &trails);
  }
  return trails;
}

}  // namespace vdplot
