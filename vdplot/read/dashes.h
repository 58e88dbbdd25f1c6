// Dash patterns walked along a pen's path: drawn and skipped lengths in turn.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "vdplot/read/geometry.h"

namespace vdplot {

class Dasher {
 public:
  // `pattern`: drawn, skipped, drawn... (an odd count is repeated to be
  // even); none, a negative or an all-zero one leaves lines solid.
  // `offset`: how far into the pattern the path starts.
  Dasher(std::vector<double> pattern, double offset) : pattern_(std::move(pattern)) {
    double total = 0;
    for (double d : pattern_) {
      if (!(d >= 0) || !std::isfinite(d)) total = -1e300;
      total += d;
    }
    if (!(total > 0) || !std::isfinite(total)) {
      pattern_.clear();
      return;
    }
    if (pattern_.size() % 2 != 0) pattern_.insert(pattern_.end(), pattern_.begin(), pattern_.end());
    total_ = 0;
    for (double d : pattern_) total_ += d;
    offset_ = std::fmod(std::fmod(offset, total_) + total_, total_);
    Restart();
  }

  bool Solid() const { return pattern_.empty(); }

  // Back to the pattern's start, as a new subpath begins.
  void Restart() {
    index_ = 0;
    left_ = pattern_.empty() ? 0 : pattern_[0];
    for (double skip = offset_; !pattern_.empty() && skip > 0;) {
      double step = std::min(skip, left_);
      skip -= step;
      left_ -= step;
      if (left_ <= 0) Next();
    }
  }

  // The segment a to b in parts: piece(from, to, drawn) for each.
  template <typename F>
  void Walk(Point a, Point b, F piece) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (pattern_.empty() || length == 0) {
      piece(a, b, true);
      return;
    }
    double done = 0;
    // A bound on the parts of one segment: each element is at least this long.
    for (std::size_t guard = 0; length - done > 1e-9 * length && guard < kMaxParts; ++guard) {
      double step = std::min(left_, length - done);
      Point from = At(a, b, done / length), to = At(a, b, (done + step) / length);
      if (step > 0 || index_ % 2 == 0) piece(from, to, index_ % 2 == 0);
      done += step;
      left_ -= step;
      if (left_ <= 0) Next();
    }
  }

 private:
  static constexpr std::size_t kMaxParts = 10000000;
  static Point At(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
  void Next() {
    index_ = (index_ + 1) % pattern_.size();
    left_ = pattern_[index_];
  }
  std::vector<double> pattern_;
  double total_ = 0, offset_ = 0;
  std::size_t index_ = 0;
  double left_ = 0;
};

}  // namespace vdplot
