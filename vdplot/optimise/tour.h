// Ordering one pen's paths: nearest first through a k-d tree of path ends,
// then improved by 2-opt and Or-opt moves (optimise_improve.cpp) until none
// helps or the time is up.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "vdplot/optimise/points.h"

namespace vdplot {

using Clock = std::chrono::steady_clock;

// x of the point where the tour ends: every link to it costs nothing.
constexpr int32_t kFreeX = std::numeric_limits<int32_t>::min();

inline double LinkDistance(OptPoint a, OptPoint b) {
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
  // Improving moves until none is left, `max_steps` ends have been tried or
  // the deadline has passed.
  void Improve(Clock::time_point deadline, uint64_t max_steps);

  // The paths in drawing order: (item, flipped).
  std::vector<std::pair<uint32_t, bool>> Paths() const;
  // Where the last path ends.
  OptPoint Finish() const {
    const uint32_t tour_ends = static_cast<uint32_t>(n_ - 1);
    const bool mirrored = flip_[tour_ends] != 0;
    const uint32_t item = order_[Wrap(static_cast<int64_t>(pos_[tour_ends]) + (mirrored ? 1 : -1))];
    const bool flipped = (flip_[item] != 0) != mirrored;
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

}  // namespace vdplot
