// Ordering one stretch of a pen's paths: nearest first through a k-d tree of
// path ends, then improved by 2-opt and Or-opt moves (improve.cpp) and the
// closed paths' own move (rings.cpp) until none helps, then kicked out of
// where the moves got stuck, until the work or time is up. A closed path may
// start at any of its points: the tour enters it where it is nearest, the
// moves where it costs least between its neighbours.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "vdplot/optimise/kdtree.h"
#include "vdplot/optimise/points.h"

namespace vdplot {

using Clock = std::chrono::steady_clock;

// x of the point where the tour ends: a link to it costs the way on to the
// nearest place where the next pen may begin, or nothing for the last pen.
constexpr int32_t kFreeX = std::numeric_limits<int32_t>::min();

// The paths to order: item i runs from ends[2i] to ends[2i + 1]; a closed
// one (ends equal) also has its points, ring_points[ring_first[i] ..
// ring_first[i + 1]), any of which it may start at (the first is ends[2i]).
struct TourItems {
  std::vector<OptPoint> ends;
  std::vector<uint32_t> ring_first{0};
  std::vector<OptPoint> ring_points;
  std::size_t size() const { return ends.size() / 2; }
};

// A path in drawing order: which, whether backwards, and for a closed one
// the number of the point it starts at.
struct TourStep {
  uint32_t item;
  bool flipped;
  uint32_t start;
};

// The paths of one pen as a cycle of items: item i runs from end 2i to end
// 2i + 1 unless flipped. One more item, the last, stands for the open ends of
// the tour: it is entered at the free end and left at the start. A cycle
// lets every reversal take the shorter side.
class Tour {
 public:
  // `next_pen`: the places where the next pen's paths may begin (null: none);
  // it outlives the tour.
  Tour(TourItems items, OptPoint start, const OptimiseOptions& options, const KdTree* next_pen)
      : next_pen_(next_pen),
        ends_(std::move(items.ends)),
        ring_first_(std::move(items.ring_first)),
        ring_points_(std::move(items.ring_points)),
        reverse_(options.reverse),
        n_(ends_.size() / 2 + 1) {
    ends_.push_back(OptPoint{kFreeX, 0});
    ends_.push_back(start);
    ring_first_.push_back(ring_first_.back());  // the tour's ends: no ring
    order_.resize(n_);
    pos_.resize(n_);
    flip_.assign(n_, 0);
    ring_start_.assign(n_, 0);
  }

  void NearestFirst();
  // The nearest ends of each end, and the items nearest to each closed
  // path's points, for Improve.
  void Neighbours();
  void RingNeighbours();
  // Improving moves until none is left, `max_steps` ends have been tried or
  // the deadline has passed; then up to `kicks` kicks, each kept when the
  // moves after it leave the tour shorter or as long.
  void Improve(Clock::time_point deadline, uint64_t max_steps, uint64_t kicks);

  // The paths in drawing order.
  std::vector<TourStep> Paths() const;
  // Where the last path ends.
  OptPoint Finish() const {
    const uint32_t tour_ends = static_cast<uint32_t>(n_ - 1);
    const bool mirrored = flip_[tour_ends] != 0;
    const uint32_t item = order_[Wrap(static_cast<int64_t>(pos_[tour_ends]) + (mirrored ? 1 : -1))];
    const bool flipped = (flip_[item] != 0) != mirrored;
    return ends_[2 * item + (flipped ? 0 : 1)];
  }

 private:
  double LinkDistance(OptPoint a, OptPoint b) const {
    return a.x == kFreeX ? ToNextPen(b) : b.x == kFreeX ? ToNextPen(a) : Distance(a, b);
  }
  double ToNextPen(OptPoint p) const;
  int64_t Wrap(int64_t p) const {
    int64_t n = static_cast<int64_t>(n_);
    return p < 0 ? p + n : p >= n ? p - n : p;
  }
  // The shorter side of the cycle that a run of `length` items leaves.
  int64_t Shorter(int64_t length) const { return std::min(length, static_cast<int64_t>(n_) - length); }
  OptPoint Entry(int64_t p) const { return ends_[2 * order_[p] + flip_[order_[p]]]; }
  OptPoint Exit(int64_t p) const { return ends_[2 * order_[p] + 1 - flip_[order_[p]]]; }
  double Link(int64_t k) const { return LinkDistance(Exit(k), Entry(Wrap(k + 1))); }
  void Reverse(int64_t i, int64_t j);  // the items from i forwards to j, each flipped
  void Shift(int64_t start, int64_t count, int64_t shift);
  void MoveBlock(int64_t i, int64_t j, int64_t k, bool reversed);
  bool TryTwoOpt(uint32_t item);
  bool TryOrOpt(uint32_t item);
  bool TryRingMove(uint32_t item);
  void Touch(int64_t p);
  // What position p holds, kept before a change while a kick is on trial.
  void Note(int64_t p) {
    if (trying_) journal_.push_back(Noted{static_cast<uint32_t>(p), order_[p], flip_[order_[p]]});
  }
  void Undo();
  bool Kick(uint32_t* random);  // a double bridge of two short runs; false when too few items
  // Kicks, each kept when the moves after it leave the tour no longer.
  void Kicks(Clock::time_point deadline, uint64_t kicks, uint64_t* steps_left);
  // Moves from the queue until it is empty, the steps are used or the time
  // is up; false when stopped short.
  bool RunQueue(Clock::time_point deadline, uint64_t* steps_left);
  bool IsRing(uint32_t item) const { return ring_first_[item + 1] > ring_first_[item]; }
  uint32_t RingOf(uint32_t ring_point) const;  // the item a ring point belongs to
  void StartRing(uint32_t item, uint32_t k);   // the closed path begins at its point k
  // The point of a closed path that costs least by its links from a and to
  // b: its number, and the two links' length through it.
  uint32_t BestRingStart(uint32_t item, OptPoint a, OptPoint b, double* cost) const;

  const KdTree* next_pen_;
  // ToNextPen's last answers: the moves ask again and again about the same
  // few points near the tour's end.
  struct Asked {
    OptPoint p{kFreeX, 0};
    double distance = 0;
  };
  mutable Asked asked_[16];
  std::vector<OptPoint> ends_;
  std::vector<uint32_t> ring_first_;
  std::vector<OptPoint> ring_points_;
  bool reverse_;
  std::size_t n_;  // items, the tour's ends included
  std::vector<uint32_t> order_, pos_;
  std::vector<uint8_t> flip_;
  std::vector<uint32_t> ring_start_;  // by item: the point a closed path starts at
  // The nearest ends of other items, kNear per end.
  static constexpr int kNear = 10;
  static constexpr int kKickRun = 50;  // the longest run a kick moves
  // While a kick is on trial, the longest run a move may reverse or shift:
  // trials stay local, and undoing them cheap.
  static constexpr int64_t kTrialReach = 1000;
  static constexpr uint64_t kStepsPerKick = 64;
  std::vector<uint32_t> near_;
  // The items nearest to any point of a closed path, kRingNear per item.
  static constexpr int kRingNear = 16;
  std::vector<uint32_t> ring_near_;
  std::vector<uint32_t> queue_;
  std::vector<uint8_t> queued_;
  std::vector<uint32_t> scratch_;
  // The trial of a kick: what it and the moves after it changed, and by how
  // much they shortened the tour.
  struct Noted {
    uint32_t position, item;
    uint8_t flip;
  };
  bool trying_ = false;
  std::vector<Noted> journal_;
  double gained_ = 0;
};

}  // namespace vdplot
