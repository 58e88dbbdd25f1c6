// A k-d tree over points, for nearest-point queries with removal. Unlike a
// uniform grid it copes with crowded spots (text, hatching, a drawing that is
// mostly in one corner).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "vdplot/optimise/points.h"

namespace vdplot {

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

}  // namespace vdplot
