// The tour of one pen's paths: built nearest first, read in drawing order,
// and the edits that the improving moves make to it.
#include "vdplot/optimise/tour.h"

#include <algorithm>

#include "vdplot/optimise/kdtree.h"

namespace vdplot {

// A closed path is offered by all its points, any other by the ends it may
// start at.
void Tour::NearestFirst() {
  const uint32_t paths = static_cast<uint32_t>(n_ - 1);
  const uint32_t rings = static_cast<uint32_t>(ends_.size());  // ids of ring points start here
  auto reversible = [&](uint32_t item) { return reverse_ && ends_[2 * item] != ends_[2 * item + 1]; };
  std::vector<OptPoint> places(ends_);
  places.insert(places.end(), ring_points_.begin(), ring_points_.end());
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < paths; ++i) {
    if (IsRing(i)) {
      for (uint32_t r = ring_first_[i]; r < ring_first_[i + 1]; ++r) ids.push_back(rings + r);
      continue;
    }
    ids.push_back(2 * i);
    if (reversible(i)) ids.push_back(2 * i + 1);
  }
  KdTree tree(places, std::move(ids));
  OptPoint at = ends_[2 * paths + 1];
  for (uint32_t p = 0; p < paths; ++p) {
    double best_d2 = std::numeric_limits<double>::infinity();
    uint32_t best = 0;
    tree.Near(at, [&](uint32_t id, double d2) {
      if (d2 < best_d2 || (d2 == best_d2 && id < best)) {
        best_d2 = d2;
        best = id;
      }
      return best_d2;
    });
    uint32_t item;
    if (best >= rings) {
      item = RingOf(best - rings);
      for (uint32_t r = ring_first_[item]; r < ring_first_[item + 1]; ++r) tree.Remove(rings + r);
      StartRing(item, best - rings - ring_first_[item]);
    } else {
      item = best / 2;
      tree.Remove(2 * item);
      if (reversible(item)) tree.Remove(2 * item + 1);
      flip_[item] = static_cast<uint8_t>(best % 2);
    }
    order_[p] = item;
    pos_[item] = p;
    at = Exit(p);
  }
  order_[paths] = paths;
  pos_[paths] = paths;
}

uint32_t Tour::RingOf(uint32_t ring_point) const {
  return static_cast<uint32_t>(std::upper_bound(ring_first_.begin(), ring_first_.end(), ring_point) -
                               ring_first_.begin() - 1);
}

void Tour::StartRing(uint32_t item, uint32_t k) {
  ring_start_[item] = k;
  ends_[2 * item] = ends_[2 * item + 1] = ring_points_[ring_first_[item] + k];
}

double Tour::ToNextPen(OptPoint p) const {
  if (next_pen_ == nullptr || next_pen_->ids().empty()) return 0;
  Asked& asked = asked_[(static_cast<uint32_t>(p.x) * 31u + static_cast<uint32_t>(p.y)) % 16u];
  if (asked.p == p) return asked.distance;
  double best_d2 = std::numeric_limits<double>::infinity();
  next_pen_->Near(p, [&](uint32_t, double d2) { return best_d2 = std::min(best_d2, d2); });
  asked = Asked{p, std::sqrt(best_d2)};
  return asked.distance;
}

std::vector<TourStep> Tour::Paths() const {
  std::vector<TourStep> out;
  const uint32_t ends = static_cast<uint32_t>(n_ - 1);
  const int64_t step = flip_[ends] ? -1 : 1;  // a mirrored cycle reads backwards
  for (int64_t k = 1; k < static_cast<int64_t>(n_); ++k) {
    uint32_t item = order_[Wrap(pos_[ends] + step * k)];
    out.push_back(TourStep{item, (flip_[item] != 0) != (step < 0), ring_start_[item]});
  }
  return out;
}

void Tour::Reverse(int64_t i, int64_t j) {
  const int64_t n = static_cast<int64_t>(n_);
  int64_t length = Wrap(j - i) + 1;
  if (2 * length > n) {  // the rest of the cycle: the same tour, mirrored
    int64_t rest = n - length;
    i = Wrap(j + 1);
    j = Wrap(i + rest - 1);
    length = rest;
  }
  for (int64_t t = 0; t < length / 2; ++t) {
    Note(i);
    Note(j);
    uint32_t x = order_[i], y = order_[j];
    order_[i] = y;
    order_[j] = x;
    pos_[y] = static_cast<uint32_t>(i);
    pos_[x] = static_cast<uint32_t>(j);
    flip_[x] ^= 1;
    flip_[y] ^= 1;
    i = i + 1 == n ? 0 : i + 1;
    j = j == 0 ? n - 1 : j - 1;
  }
  if (length % 2 != 0) {
    Note(i);
    flip_[order_[i]] ^= 1;
  }
}

// Moves the items of the run start .. start + count - 1 by `shift` places
// forwards; the `shift` items they pass go back by `count`.
void Tour::Shift(int64_t start, int64_t count, int64_t shift) {
  std::vector<uint32_t>& moved = scratch_;
  moved.clear();
  for (int64_t t = 0; t < count; ++t) moved.push_back(order_[Wrap(start + t)]);
  for (int64_t t = 0; t < shift; ++t) {
    int64_t from = Wrap(start + count + t), to = Wrap(start + t);
    Note(to);
    order_[to] = order_[from];
    pos_[order_[to]] = static_cast<uint32_t>(to);
  }
  for (int64_t t = 0; t < count; ++t) {
    int64_t to = Wrap(start + shift + t);
    Note(to);
    order_[to] = moved[t];
    pos_[moved[t]] = static_cast<uint32_t>(to);
  }
}

// Moves the block i..j to between k and k + 1 (k outside i - 1 .. j),
// shifting the shorter of the two runs on either side of it.
void Tour::MoveBlock(int64_t i, int64_t j, int64_t k, bool reversed) {
  int64_t length = Wrap(j - i) + 1;
  int64_t ahead = Wrap(k - j);       // items j + 1 .. k
  int64_t behind = Wrap(i - 1 - k);  // items k + 1 .. i - 1
  uint32_t first = order_[i];
  if (ahead <= behind)
    Shift(i, length, ahead);
  else
    Shift(Wrap(k + 1), behind, length);
  if (reversed) Reverse(pos_[first], Wrap(pos_[first] + length - 1));
}

}  // namespace vdplot
