// The optimiser's driver: each pen's strokes joined, ordered and improved,
// closed paths started where they are nearest, and the input's own order
// kept where it travels less.
#include "vdplot/optimise.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "vdplot/optimise_join.h"
#include "vdplot/optimise_points.h"
#include "vdplot/optimise_tour.h"

namespace vdplot {

// The stroke is recorded before its points are appended, so that points.size() is still the index
// of its first point. The input must not lie inside points itself, which may reallocate while
// growing.
void StrokeSet::Add(int pen, const OptPoint* p, uint32_t n) {
  strokes.push_back(Stroke{pen, static_cast<uint32_t>(points.size()), n});
  points.insert(points.end(), p, p + n);
}

namespace {

// The improving moves' work without a time limit: ends tried per stroke.
// Most tours run out of moves well before it; it bounds the rest.
constexpr uint64_t kImproveStepsPerStroke = 64;

struct PenGroup {
  int pen;
  std::vector<uint32_t> strokes;
};

// Groups come in the order of each pen's first stroke, and strokes keep their input order within
// one: pens 2, 1, 2 give pen 2 with strokes 0 and 2, then pen 1 with stroke 1. The map holds
// indices because groups may reallocate.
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

// Drawing a trail backwards takes both the reverse order of its pieces and the opposite direction
// of each: stroke 3 forwards then 5 reversed becomes 5 forwards then 3 reversed.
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
      // The next path has not been turned yet, so the cost uses its present first point. The
      // choice is greedy: a closed successor may still start elsewhere afterwards.
      if (!at_end) PathEnds(set, *order, order->paths[i + 1], &pts, &after, &next_last);
      PathPoints(set, *order, path, &pts);
      double best = Distance(before, pts[0]) + (at_end ? 0 : Distance(pts[0], after));
      // The last point repeats the first and is no separate candidate, so a dot of two equal
      // points keeps start 0. On a tie the earlier start stays.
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

// Sums the pen-up hops alone: from (0,0), a path from (10,0) to (10,5) and then one starting at
// (10,8) give 10 + 3 = 13. Without paths, the end is the starting point.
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
  // The repeated closing point has to go before the rotation, or it would end up doubled in the
  // middle. With start 2, A B C D A becomes A B C D, then C D A B, then C D A B C.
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
  // The plot's closing move is pen-up travel too, so where the last path ends matters.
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
      // Trail i has its first point at 2i and its last at 2i + 1. The items that Paths() returns
      // below index these same trails, so the trails must keep their order until then.
      ends[2 * i] = FirstPoint(set, trails[g][i].front());
      ends[2 * i + 1] = LastPoint(set, trails[g][i].back());
    }
    tours.emplace_back(std::move(ends), tour_start, options);
    tours.back().NearestFirst();
    if (options.time_limit != 0) tours.back().Neighbours();
    tour_start = tours.back().Finish();
  }
  // The clock starts after the first tours are built, so the time limit covers the improving moves
  // alone.
  const Clock::time_point began = Clock::now();
  std::size_t done = 0;
  for (std::size_t g = 0; g < groups.size() && options.time_limit != 0; ++g) {
    // Deadlines are cumulative: with 8 seconds and pens of 100 and 300 strokes, the first must
    // stop at 2 seconds and the second at 8. Time that one pen leaves unused passes to the next.
    done += groups[g].strokes.size();
    if (options.time_limit < 0) {
      // The work is bounded by steps and not by the clock, so machine speed does not affect the
      // result: 10 strokes allow 64 * 11 = 704 steps.
      tours[g].Improve(Clock::time_point::max(), kImproveStepsPerStroke * (groups[g].strokes.size() + 1));
      continue;
    }
    tours[g].Improve(began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 options.time_limit * static_cast<double>(done) / set.strokes.size())),
                     UINT64_MAX);
  }

  PlotOrder order;
  OptPoint at{};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const PenGroup& group = groups[g];
    const std::size_t from = order.paths.size(), from_piece = order.pieces.size();
    for (auto [item, flipped] : tours[g].Paths()) AppendTrail(trails[g][item], flipped, group.pen, &order);
    // Needs the point where the previous pen's chosen order really ended, which may differ from
    // the tour start assumed above.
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
    // Both travels start from the same point, so they compare directly; a tie keeps the tour.
    if (plain_travel < tour_travel) {
      order.paths.resize(from);
      order.pieces.resize(from_piece);
      for (PlotPath path : plain.paths) {
        // Piece indices in plain count from zero and must be shifted past the earlier pens'
        // pieces: with 12 already there, piece 3 becomes 15.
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
  // Choosing pen by pen can still lose overall, since a shorter order for one pen may end farther
  // from the next pen's strokes or from the closing move. Comparing whole plots keeps the result
  // from travelling more than the input order.
  if (PenUpTravel(set, order) > PenUpTravel(set, input)) return input;
  return order;
}

}  // namespace vdplot
