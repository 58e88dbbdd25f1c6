// The optimiser's driver: each pen's strokes joined, ordered and improved,
// closed paths started where they are nearest, and the input's own order
// kept where it travels less.
#include "vdplot/optimise/optimise.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "vdplot/operate/join.h"
#include "vdplot/optimise/points.h"
#include "vdplot/optimise/tour.h"

namespace vdplot {

namespace {

// The improving moves' work without a time limit: ends tried per stroke.
// Most tours run out of moves well before it; it bounds the rest.
constexpr uint64_t kImproveStepsPerStroke = 64;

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

PlotOrder OptimiseOrder(const StrokeSet& set, const OptimiseOptions& options) {
  const PenGroups groups = GroupByPen(set);
  PlotOrder order;
  order.pieces.reserve(set.strokes.size());
  order.paths.reserve(set.strokes.size());
  // Pen by pen: its strokes joined, its first tour, then the moves that
  // improve it, their time shared by size. A pen's tour starts where the
  // previous pen's first tour ended.
  OptPoint tour_start{}, at{};
  std::size_t done = 0;
  double improving = 0;  // seconds spent on the moves so far
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const int pen = groups.pens[g];
    const std::size_t count = groups.count(g);
    Trails trails = JoinStrokes(set, groups.begin(g), count, options);
    std::vector<OptPoint> ends;
    ends.reserve(trails.size() * 2 + 2);  // the tour adds its own two
    ends.resize(trails.size() * 2);
    for (std::size_t i = 0; i < trails.size(); ++i) {
      ends[2 * i] = FirstPoint(set, trails.front(i));
      ends[2 * i + 1] = LastPoint(set, trails.back(i));
    }
    Tour tour(std::move(ends), tour_start, options);
    tour.NearestFirst();
    if (options.time_limit != 0) tour.Neighbours();
    tour_start = tour.Finish();
    done += count;
    if (options.time_limit < 0) {
      tour.Improve(Clock::time_point::max(), kImproveStepsPerStroke * (count + 1));
    } else if (options.time_limit > 0) {
      const Clock::time_point began = Clock::now();
      const double budget = options.time_limit * static_cast<double>(done) / set.strokes.size() - improving;
      tour.Improve(began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget)),
                   UINT64_MAX);
      improving += std::chrono::duration<double>(Clock::now() - began).count();
    }

    const std::size_t from = order.paths.size(), from_piece = order.pieces.size();
    for (auto [item, flipped] : tour.Paths()) AppendTrail(trails, item, flipped, pen, &order);
    TurnClosedPaths(set, from, &order, at);
    OptPoint tour_end, input_end = at;
    double tour_travel = TravelFrom(set, order, from, at, &tour_end);
    // The pen's strokes as they came, if that is shorter.
    double input_travel = 0;
    AddInputTravel(set, groups.begin(g), count, &input_travel, &input_end);
    if (input_travel < tour_travel) {
      order.paths.resize(from);
      order.pieces.resize(from_piece);
      AppendInputPaths(groups, g, &order);
      at = input_end;
    } else {
      at = tour_end;
    }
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
