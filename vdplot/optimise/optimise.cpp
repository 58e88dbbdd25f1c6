// The optimiser's driver: each pen's strokes joined, ordered and improved,
// closed paths started where they are nearest, and the input's own order
// kept where it travels less.
#include "vdplot/optimise/optimise.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "vdplot/operate/join.h"
#include "vdplot/optimise/order.h"
#include "vdplot/optimise/points.h"

namespace vdplot {

namespace {

// The strokes of each pen, pens in the order of their first stroke: group g
// is strokes[first[g] .. first[g + 1]), in the strokes' own order.
struct PenGroups {
  std::vector<int> pens;
  std::vector<uint32_t> first;
  std::vector<uint32_t> strokes;
  std::size_t size() const { return pens.size(); }
  const uint32_t* begin(std::size_t g) const { return strokes.data() + first[g]; }
  std::size_t count(std::size_t g) const { return first[g + 1] - first[g]; }
};

// The points of pieces drawn one after another, repeated join points once.
void PiecePoints(const StrokeSet& set, const PathPiece* pieces, uint32_t count, std::vector<OptPoint>* out) {
  out->clear();
  for (uint32_t k = 0; k < count; ++k) {
    PathPiece piece = pieces[k];
    const Stroke& s = set.strokes[piece.stroke];
    const OptPoint* p = &set.points[s.first];
    for (uint32_t j = 0; j < s.count; ++j) {
      OptPoint q = p[piece.reversed ? s.count - 1 - j : j];
      if (j == 0 && k > 0 && q == out->back()) continue;
      out->push_back(q);
    }
  }
}

// The trails as the tour's items: their ends, and the points of the closed
// ones.
TourItems TrailItems(const StrokeSet& set, const Trails& trails) {
  TourItems items;
  items.ends.resize(trails.size() * 2);
  items.ring_first.reserve(trails.size() + 1);
  std::vector<OptPoint> pts;
  for (std::size_t t = 0; t < trails.size(); ++t) {
    items.ends[2 * t] = FirstPoint(set, trails.front(t));
    items.ends[2 * t + 1] = LastPoint(set, trails.back(t));
    if (items.ends[2 * t] == items.ends[2 * t + 1]) {
      PiecePoints(set, trails.pieces.data() + trails.first[t], trails.first[t + 1] - trails.first[t], &pts);
      if (pts.size() >= 3) items.ring_points.insert(items.ring_points.end(), pts.begin(), pts.end() - 1);
    }
    items.ring_first.push_back(static_cast<uint32_t>(items.ring_points.size()));
  }
  return items;
}

PenGroups GroupByPen(const StrokeSet& set) {
  PenGroups groups;
  std::unordered_map<int, uint32_t> index;
  std::vector<uint32_t> group_of(set.strokes.size());
  groups.first.push_back(0);
  for (uint32_t s = 0; s < set.strokes.size(); ++s) {
    auto it = index.emplace(set.strokes[s].pen, static_cast<uint32_t>(groups.pens.size())).first;
    if (it->second == groups.pens.size()) {
      groups.pens.push_back(set.strokes[s].pen);
      groups.first.push_back(0);
    }
    group_of[s] = it->second;
    ++groups.first[it->second + 1];
  }
  for (std::size_t g = 0; g < groups.size(); ++g) groups.first[g + 1] += groups.first[g];
  std::vector<uint32_t> fill(groups.first.begin(), groups.first.end() - 1);
  groups.strokes.resize(set.strokes.size());
  for (uint32_t s = 0; s < set.strokes.size(); ++s) groups.strokes[fill[group_of[s]]++] = s;
  return groups;
}

void AppendTrail(const Trails& trails, uint32_t t, bool backwards, int pen, PlotOrder* order) {
  const uint32_t first = trails.first[t], last = trails.first[t + 1];
  order->paths.push_back(PlotPath{pen, static_cast<uint32_t>(order->pieces.size()), last - first, 0});
  if (backwards) {
    for (uint32_t k = last; k-- > first;)
      order->pieces.push_back(PathPiece{trails.pieces[k].stroke, !trails.pieces[k].reversed});
  } else {
    order->pieces.insert(order->pieces.end(), trails.pieces.begin() + first, trails.pieces.begin() + last);
  }
}

// Group g's strokes as they came, one path each.
void AppendInputPaths(const PenGroups& groups, std::size_t g, PlotOrder* order) {
  for (std::size_t i = 0; i < groups.count(g); ++i) {
    order->paths.push_back(PlotPath{groups.pens[g], static_cast<uint32_t>(order->pieces.size()), 1, 0});
    order->pieces.push_back(PathPiece{groups.begin(g)[i], false});
  }
}

// Adds to *sum the travel through the strokes as they came, from *at, and
// leaves *at where the last ends: the same sums as TravelFrom over their paths.
void AddInputTravel(const StrokeSet& set, const uint32_t* strokes, std::size_t count, double* sum,
                    OptPoint* at) {
  for (std::size_t i = 0; i < count; ++i) {
    *sum += Distance(*at, FirstPoint(set, PathPiece{strokes[i], false}));
    *at = LastPoint(set, PathPiece{strokes[i], false});
  }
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

// The best start of each closed path between its neighbours in the order;
// the start it has unless another point is better.
void TurnClosedPaths(const StrokeSet& set, std::size_t from, PlotOrder* order, OptPoint before) {
  std::vector<OptPoint> pts;
  for (std::size_t i = from; i < order->paths.size(); ++i) {
    PlotPath& path = order->paths[i];
    OptPoint first, last;
    PathEnds(set, *order, path, &pts, &first, &last);
    if (first == last) {
      bool at_end = i + 1 == order->paths.size();
      OptPoint after{}, next_last;
      if (!at_end) PathEnds(set, *order, order->paths[i + 1], &pts, &after, &next_last);
      auto cost = [&](OptPoint p) { return Distance(before, p) + (at_end ? 0 : Distance(p, after)); };
      double best = cost(first);
      const uint32_t start = path.start;
      path.start = 0;
      PathPoints(set, *order, path, &pts);
      path.start = start;
      for (uint32_t k = 0; k + 1 < pts.size(); ++k) {
        if (cost(pts[k]) < best - 0.5) {  // micrometres: below that it is rounding
          best = cost(pts[k]);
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
  PiecePoints(set, order.pieces.data() + path.first_piece, path.piece_count, out);
  if (path.start > 0 && path.start + 1 < out->size() && out->front() == out->back()) {
    // f[s..m-1] then f[1..s]
    out->pop_back();
    std::rotate(out->begin(), out->begin() + path.start, out->end());
    out->push_back(out->front());
  }
}

PlotOrder InputOrder(const StrokeSet& set) {
  PenGroups groups = GroupByPen(set);
  PlotOrder order;
  order.pieces.reserve(set.strokes.size());
  order.paths.reserve(set.strokes.size());
  for (std::size_t g = 0; g < groups.size(); ++g) AppendInputPaths(groups, g, &order);
  return order;
}

double PenUpTravel(const StrokeSet& set, const PlotOrder& order) {
  OptPoint end;
  double travel = TravelFrom(set, order, 0, OptPoint{}, &end);
  return set.end.moves ? travel + Distance(end, set.end.at) : travel;
}

// A pen's strokes joined into paths, and those as the tour's items.
struct PenPaths {
  Trails trails;
  TourItems items;
};

PenPaths JoinPen(const StrokeSet& set, const PenGroups& groups, std::size_t g, const OptimiseOptions& options) {
  PenPaths pen;
  if (g < groups.size()) {
    pen.trails = JoinStrokes(set, groups.begin(g), groups.count(g), options);
    pen.items = TrailItems(set, pen.trails);
  }
  return pen;
}

// The pen's order from *at, unless its strokes as they came travel less; *at
// is left where it ends.
void AppendPen(const StrokeSet& set, const PenGroups& groups, std::size_t g, const PenPaths& pen,
               const std::vector<TourStep>& steps, OptPoint* at, PlotOrder* order) {
  const std::size_t from = order->paths.size(), from_piece = order->pieces.size();
  for (const TourStep& step : steps) {
    AppendTrail(pen.trails, step.item, step.flipped, groups.pens[g], order);
    const uint32_t points = pen.items.ring_first[step.item + 1] - pen.items.ring_first[step.item];
    if (points > 0) order->paths.back().start = step.flipped ? (points - step.start) % points : step.start;
  }
  TurnClosedPaths(set, from, order, *at);
  OptPoint tour_end, input_end = *at;
  const double tour_travel = TravelFrom(set, *order, from, *at, &tour_end);
  double input_travel = 0;
  AddInputTravel(set, groups.begin(g), groups.count(g), &input_travel, &input_end);
  if (input_travel < tour_travel) {
    order->paths.resize(from);
    order->pieces.resize(from_piece);
    AppendInputPaths(groups, g, order);
    *at = input_end;
  } else {
    *at = tour_end;
  }
}

PlotOrder OptimiseOrder(const StrokeSet& set, const OptimiseOptions& options) {
  const PenGroups groups = GroupByPen(set);
  PlotOrder order;
  order.pieces.reserve(set.strokes.size());
  order.paths.reserve(set.strokes.size());
  // Pen by pen: its strokes joined, ordered and improved, the moves' time
  // shared by size; each pen starts where the last one left the pen, which
  // ends near where the next may begin.
  OptPoint at{};
  ImproveBudget budget;
  budget.time_limit = options.time_limit;
  budget.total = static_cast<double>(set.strokes.size());
  PenPaths next = JoinPen(set, groups, 0, options);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const PenPaths pen = std::move(next);
    next = JoinPen(set, groups, g + 1, options);
    const bool towards_next = g + 1 < groups.size() && options.time_limit != 0;  // only the moves ask
    const KdTree next_places = towards_next ? StartPlaces(next.items, options) : KdTree({}, {});
    const std::vector<TourStep> steps =
        OrderItems(pen.items, at, options, static_cast<double>(groups.count(g)) / pen.trails.size(), &budget,
                   towards_next ? &next_places : nullptr);
    AppendPen(set, groups, g, pen, steps, &at, &order);
  }
  // The whole input as it came, if that is shorter.
  double input_travel = 0;
  OptPoint input_end{};
  for (std::size_t g = 0; g < groups.size(); ++g)
    AddInputTravel(set, groups.begin(g), groups.count(g), &input_travel, &input_end);
  if (set.end.moves) input_travel += Distance(input_end, set.end.at);
  if (PenUpTravel(set, order) > input_travel) {
    order = PlotOrder{};
    order.pieces.reserve(set.strokes.size());
    order.paths.reserve(set.strokes.size());
    for (std::size_t g = 0; g < groups.size(); ++g) AppendInputPaths(groups, g, &order);
  }
  return order;
}

}  // namespace vdplot
