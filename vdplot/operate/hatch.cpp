#include "vdplot/operate/hatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vdplot {

namespace {

constexpr double kPi = 3.14159265358979323846;

// An edge of a ring in the turned frame, the hatch lines along u: from its
// low end to its high one across them.
struct Edge {
  double v_low, v_high, u_low, du_dv;
  int dir;  // +1 going up, -1 down
};

struct Crossing {
  double u;
  int dir;
  uint32_t edge;
};

// A run of the fill along one hatch line, and the edges it ends on.
struct Run {
  double u0, u1;
  uint32_t edge0, edge1;
};

struct Chain {
  std::vector<std::pair<double, double>> points;  // u, v
  bool at_right = true;                           // where it last ended
};

bool Inside(int winding, FillRule rule) { return rule == FillRule::kEvenOdd ? (winding & 1) != 0 : winding != 0; }

// The rings' edges turned by -angle (cs, sn its cosine and sine), and how
// far across the lines the region reaches.
std::vector<Edge> TurnedEdges(const Region& region, double cs, double sn, double* v_min, double* v_max) {
  std::vector<Edge> edges;
  *v_min = HUGE_VAL, *v_max = -HUGE_VAL;
  for (const std::vector<RegionPoint>& ring : region.rings) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const RegionPoint a = ring[i], b = ring[(i + 1) % n];
      double ua = a.x * cs + a.y * sn, va = -a.x * sn + a.y * cs;
      double ub = b.x * cs + b.y * sn, vb = -b.x * sn + b.y * cs;
      *v_min = std::min(*v_min, va), *v_max = std::max(*v_max, va);
      if (va == vb) continue;
      if (va < vb) edges.push_back({va, vb, ua, (ub - ua) / (vb - va), 1});
      else edges.push_back({vb, va, ub, (ua - ub) / (va - vb), -1});
    }
  }
  return edges;
}

// The runs of the fill along the line at v, from the edges that cross it.
void RunsAt(double v, const std::vector<Edge>& edges, const std::vector<uint32_t>& active, FillRule rule,
            std::vector<Crossing>* crossings, std::vector<Run>* runs) {
  crossings->clear();
  for (uint32_t e : active) {
    const Edge& g = edges[e];
    crossings->push_back({g.u_low + (v - g.v_low) * g.du_dv, g.dir, e});
  }
  std::sort(crossings->begin(), crossings->end(), [](const Crossing& a, const Crossing& b) { return a.u < b.u; });
  runs->clear();
  int winding = 0;
  Run run{};
  for (const Crossing& c : *crossings) {
    const bool was = Inside(winding, rule);
    winding += c.dir;
    const bool is = Inside(winding, rule);
    if (!was && is) run.u0 = c.u, run.edge0 = c.edge;
    if (was && !is && c.u > run.u0) runs->push_back({run.u0, c.u, run.edge0, c.edge});
  }
}

// The zig-zags: each run goes on a chain that ended on the line before on
// one of its edges, coming back along that edge, or starts a new chain.
class Chains {
 public:
  void Line(double v, const std::vector<Run>& runs) {
    std::sort(ended_.begin(), ended_.end());
    ending_.clear();
    for (const Run& x : runs) {
      int64_t c = Take(x.edge1, true);
      const bool back = c >= 0;
      if (!back) c = Take(x.edge0, false);
      if (c < 0) {
        c = static_cast<int64_t>(chains_.size());
        chains_.push_back({});
      }
      Chain& chain = chains_[static_cast<std::size_t>(c)];
      chain.points.push_back({back ? x.u1 : x.u0, v});
      chain.points.push_back({back ? x.u0 : x.u1, v});
      chain.at_right = !back;
      ending_.push_back({back ? x.edge0 : x.edge1, static_cast<uint32_t>(c)});
    }
    ended_.swap(ending_);
  }

  // Turned back by the angle, to micrometres.
  std::vector<HatchStroke> Strokes(double cs, double sn) const {
    std::vector<HatchStroke> out;
    out.reserve(chains_.size());
    for (const Chain& c : chains_) {
      HatchStroke s;
      s.reserve(c.points.size());
      for (auto [u, v] : c.points)
        s.push_back({static_cast<int32_t>(std::llround(u * cs - v * sn)), static_cast<int32_t>(std::llround(u * sn + v * cs))});
      out.push_back(std::move(s));
    }
    return out;
  }

 private:
  // The chain that ended on `edge` at its right end (or its left), taken.
  int64_t Take(uint32_t edge, bool right) {
    auto it = std::lower_bound(ended_.begin(), ended_.end(), std::make_pair(edge, 0u));
    for (; it != ended_.end() && it->first == edge; ++it)
      if (it->second != UINT32_MAX && chains_[it->second].at_right == right) {
        uint32_t c = it->second;
        it->second = UINT32_MAX;
        return c;
      }
    return -1;
  }

  std::vector<Chain> chains_;
  std::vector<std::pair<uint32_t, uint32_t>> ended_, ending_;  // edge, chain
};

}  // namespace

std::vector<HatchStroke> HatchRegion(const Region& region, double spacing_um, double angle_deg, uint64_t max_points) {
  if (!(spacing_um > 0)) return {};
  const double r = angle_deg * kPi / 180, cs = std::cos(r), sn = std::sin(r);
  double v_min, v_max;
  std::vector<Edge> edges = TurnedEdges(region, cs, sn, &v_min, &v_max);
  if (edges.empty()) return {};
  const double height = v_max - v_min;
  const double lines = std::floor(height / spacing_um + 1e-9);
  if (lines < 1 || lines > 1e9) return {};
  const double first = v_min + (height - (lines - 1) * spacing_um) / 2;
  std::vector<uint32_t> by_low(edges.size());
  for (uint32_t i = 0; i < by_low.size(); ++i) by_low[i] = i;
  std::sort(by_low.begin(), by_low.end(), [&](uint32_t a, uint32_t b) { return edges[a].v_low < edges[b].v_low; });
  std::vector<uint32_t> active;  // the edges across the line: v_low <= v < v_high
  std::vector<Crossing> crossings;
  std::vector<Run> runs;
  Chains chains;
  std::size_t next = 0;
  uint64_t points = 0;
  for (double k = 0; k < lines && points <= max_points; ++k) {
    const double v = first + k * spacing_um;
    while (next < by_low.size() && edges[by_low[next]].v_low <= v) active.push_back(by_low[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](uint32_t e) { return edges[e].v_high <= v; }),
                 active.end());
    RunsAt(v, edges, active, region.rule, &crossings, &runs);
    points += 2 * runs.size();
    chains.Line(v, runs);
  }
  return chains.Strokes(cs, sn);
}

bool HatchDrawing(double spacing_mm, double angle_deg, bool keep_outline, Drawing* drawing) {
  std::vector<Region>& regions = drawing->regions;
  std::stable_sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.place < b.place; });
  const std::vector<PlotCommand>& in = drawing->commands;
  std::vector<PlotCommand> out;
  out.reserve(in.size());
  int32_t in_pen = -1, out_pen = -1;
  int32_t x = 0, y = 0;     // where the input's pen stands
  bool moved_away = false;  // the output's pen is elsewhere
  std::size_t r = 0;
  std::size_t outline_end = 0;  // commands before it are an outline left out
  for (std::size_t i = 0; i <= in.size(); ++i) {
    for (; r < regions.size() && regions[r].place == i; ++r) {
      Region& g = regions[r];
      g.place = out.size();
      const uint64_t room = drawing->max_points > out.size() ? drawing->max_points - out.size() : 0;
      std::vector<HatchStroke> strokes = HatchRegion(g, spacing_mm * 1000, angle_deg, room);
      if (!strokes.empty() && out_pen != g.pen) out.push_back({PlotOp::kPen, g.pen, 0, 0});
      if (!strokes.empty()) out_pen = g.pen, moved_away = true;
      for (const HatchStroke& s : strokes)
        for (std::size_t k = 0; k < s.size(); ++k) out.push_back({k == 0 ? PlotOp::kMove : PlotOp::kDraw, 0, s[k].x, s[k].y});
      if (!keep_outline) outline_end = std::max(outline_end, g.outline_end);
      if (out.size() > drawing->max_points) return false;
    }
    if (i == in.size()) break;
    const PlotCommand& c = in[i];
    if (c.op == PlotOp::kPen) {
      in_pen = c.pen;
      out.push_back(c);
      out_pen = c.pen;
      continue;
    }
    if (c.op != PlotOp::kMove && c.op != PlotOp::kDraw) {
      out.push_back(c);
      continue;
    }
    if (i < outline_end) {
      x = c.x, y = c.y, moved_away = true;
      continue;
    }
    if (out_pen != in_pen && in_pen >= 0) out.push_back({PlotOp::kPen, in_pen, 0, 0}), out_pen = in_pen;
    if (c.op == PlotOp::kDraw && moved_away) out.push_back({PlotOp::kMove, 0, x, y});
    moved_away = false;
    out.push_back(c);
    x = c.x, y = c.y;
  }
  for (Region& g : regions) g.outline_end = g.place;  // the outline no longer told apart
  drawing->commands.swap(out);
  return drawing->commands.size() <= drawing->max_points;
}

}  // namespace vdplot
