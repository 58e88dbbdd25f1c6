// The improving moves on a tour: 2-opt and Or-opt over each end's nearest
// ends, item by item from a queue, until none helps or the time is up.
#include <algorithm>

#include "vdplot/optimise/kdtree.h"
#include "vdplot/optimise/tour.h"

namespace vdplot {

void Tour::Neighbours() {
  near_.assign(ends_.size() * kNear, std::numeric_limits<uint32_t>::max());
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < ends_.size(); ++id)
    if (ends_[id].x != kFreeX) ids.push_back(id);
  KdTree tree(ends_, std::move(ids));
  // The nearest kNear ends so far, nearest first.
  std::pair<double, uint32_t> best[kNear];
  for (uint32_t id : tree.ids()) {
    int kept = 0;
    tree.Near(ends_[id], [&](uint32_t other, double d2) {
      std::pair<double, uint32_t> f(d2, other);
      if (other / 2 != id / 2 && (kept < kNear || f < best[kNear - 1])) {
        int k = kept < kNear ? kept++ : kNear - 1;
        for (; k > 0 && f < best[k - 1]; --k) best[k] = best[k - 1];
        best[k] = f;
      }
      return kept < kNear ? std::numeric_limits<double>::infinity() : best[kNear - 1].first;
    });
    for (int j = 0; j < kept; ++j) near_[id * kNear + j] = best[j].second;
  }
}

void Tour::Touch(int64_t p) {
  uint32_t item = order_[Wrap(p)];
  if (!queued_[item]) {
    queued_[item] = 1;
    queue_.push_back(item);
  }
}

// 2-opt: drop the links after positions a and b, reverse a + 1 .. b.
bool Tour::TryTwoOpt(uint32_t item) {
  if (!reverse_) return false;
  const int64_t p = pos_[item];
  double best_gain = 0.5;  // micrometres: below that it is rounding
  int64_t best_a = 0, best_b = 0;
  auto consider = [&](int64_t a, int64_t b) {
    if (a == b) return;
    if (trying_ && Shorter(Wrap(b - a)) > kTrialReach) return;
    double old_cost = Link(a) + Link(b);
    double new_cost = LinkDistance(Exit(a), Exit(b)) + LinkDistance(Entry(Wrap(a + 1)), Entry(Wrap(b + 1)));
    if (old_cost - new_cost > best_gain) {
      best_gain = old_cost - new_cost;
      best_a = a;
      best_b = b;
    }
  };
  for (int side = 0; side < 2; ++side) {
    uint32_t end = 2 * item + (side ^ flip_[item]);  // side 0: entry, 1: exit
    if (ends_[end].x == kFreeX) continue;
    // An improving move makes a new link shorter than the one it drops here.
    double dropped = Link(side == 0 ? Wrap(p - 1) : p);
    for (int j = 0; j < kNear; ++j) {
      uint32_t other = near_[end * kNear + j];
      if (other == std::numeric_limits<uint32_t>::max()) break;
      if (Distance(ends_[end], ends_[other]) >= dropped) break;
      uint32_t q = other / 2;
      int64_t pq = pos_[q];
      bool other_is_exit = (other % 2) != flip_[q];
      if (side == 1 && other_is_exit) consider(p, pq);                    // exit to exit
      if (side == 0 && !other_is_exit) consider(Wrap(p - 1), Wrap(pq - 1));  // entry to entry
    }
  }
  if (best_gain <= 0.5) return false;
  uint32_t touched[4] = {order_[best_a], order_[Wrap(best_a + 1)], order_[best_b], order_[Wrap(best_b + 1)]};
  gained_ += best_gain;
  Reverse(Wrap(best_a + 1), best_b);
  for (uint32_t t : touched) Touch(pos_[t]);
  return true;
}

// Or-opt: a block of one to three items starting or ending at the item moves
// between two others, forwards or (when allowed) backwards.
bool Tour::TryOrOpt(uint32_t item) {
  const int64_t n = static_cast<int64_t>(n_);
  if (n < 8) return false;
  double best_gain = 0.5;
  int64_t best_i = 0, best_j = 0, best_k = 0;
  bool best_reversed = false;
  const int64_t p = pos_[item];
  for (int64_t length = 1; length <= 3; ++length) {
    for (int anchor = 0; anchor < 2; ++anchor) {
      int64_t i = anchor == 0 ? p : Wrap(p - length + 1), j = Wrap(i + length - 1);
      double removed = Link(Wrap(i - 1)) + Link(j) - LinkDistance(Exit(Wrap(i - 1)), Entry(Wrap(j + 1)));
      if (removed <= best_gain) continue;
      OptPoint in = Entry(i), out = Exit(j);
      auto consider = [&](int64_t k, bool reversed) {
        if (Wrap(k - i + 1) <= length) return;  // k in i - 1 .. j
        if (reversed && !reverse_) return;
        if (trying_ && std::min(Wrap(k - j), Wrap(i - 1 - k)) > kTrialReach) return;
        OptPoint first = reversed ? out : in, last = reversed ? in : out;
        double added = LinkDistance(Exit(k), first) + LinkDistance(last, Entry(Wrap(k + 1))) - Link(k);
        if (removed - added > best_gain) {
          best_gain = removed - added;
          best_i = i;
          best_j = j;
          best_k = k;
          best_reversed = reversed;
        }
      };
      for (int side = 0; side < 2; ++side) {  // side 0: the block's entry, 1: its exit
        uint32_t at_item = side == 0 ? order_[i] : order_[j];
        uint32_t end = 2 * at_item + (side ^ flip_[at_item]);
        if (ends_[end].x == kFreeX) continue;
        for (int m = 0; m < kNear; ++m) {
          uint32_t other = near_[end * kNear + m];
          if (other == std::numeric_limits<uint32_t>::max()) break;
          if (Distance(ends_[end], ends_[other]) >= removed) break;
          uint32_t q = other / 2;
          int64_t pq = pos_[q];
          bool other_is_exit = (other % 2) != flip_[q];
          if (side == 0 && other_is_exit) consider(pq, false);             // after q, forwards
          if (side == 0 && !other_is_exit) consider(Wrap(pq - 1), true);   // before q, backwards
          if (side == 1 && !other_is_exit) consider(Wrap(pq - 1), false);  // before q, forwards
          if (side == 1 && other_is_exit) consider(pq, true);              // after q, backwards
        }
      }
    }
  }
  if (best_gain <= 0.5) return false;
  uint32_t touched[6] = {order_[Wrap(best_i - 1)], order_[best_i],        order_[best_j],
                         order_[Wrap(best_j + 1)], order_[best_k], order_[Wrap(best_k + 1)]};
  gained_ += best_gain;
  MoveBlock(best_i, best_j, best_k, best_reversed);
  for (uint32_t t : touched) Touch(pos_[t]);
  return true;
}

bool Tour::RunQueue(Clock::time_point deadline, uint64_t* steps_left) {
  const bool timed = deadline != Clock::time_point::max();
  for (uint64_t steps = 0; !queue_.empty(); ++steps) {
    if (*steps_left == 0 || (timed && steps % 128 == 0 && Clock::now() >= deadline)) return false;
    --*steps_left;
    uint32_t item = queue_.back();
    queue_.pop_back();
    queued_[item] = 0;
    if (TryTwoOpt(item) || TryOrOpt(item) || TryRingMove(item)) Touch(pos_[item]);
  }
  return true;
}

void Tour::Improve(Clock::time_point deadline, uint64_t max_steps, uint64_t kicks) {
  if (n_ < 4 || near_.empty()) return;
  queued_.assign(n_, 1);
  queue_.assign(order_.rbegin(), order_.rend());  // taken from the back: tour order
  uint64_t steps_left = max_steps;
  if (!RunQueue(deadline, &steps_left)) return;
  if (!ring_near_.empty()) Neighbours();  // the closed paths' new starts
  uint64_t kick_steps = kicks > UINT64_MAX / kStepsPerKick ? UINT64_MAX : kicks * kStepsPerKick;
  Kicks(deadline, kicks, &kick_steps);
}

void Tour::Undo() {
  for (auto e = journal_.rbegin(); e != journal_.rend(); ++e) {
    order_[e->position] = e->item;
    pos_[e->item] = e->position;
    flip_[e->item] = e->flip;
  }
  journal_.clear();
}

bool Tour::Kick(uint32_t* random) {
  const int64_t n = static_cast<int64_t>(n_);
  const int64_t longest = std::min<int64_t>(kKickRun, (n - 2) / 3);
  if (longest < 1) return false;
  auto next = [random]() {
    uint32_t x = *random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return *random = x;
  };
  const int64_t a = next() % n;
  int64_t b = Wrap(a + 1 + next() % longest);
  // Every other kick links the item to one of its nearest ends, when that
  // is an entry not too far on.
  if (next() % 2 == 0) {
    const uint32_t item = order_[a];
    const uint32_t other = near_[(2 * item + 1 - flip_[item]) * kNear + next() % kNear];
    if (other != std::numeric_limits<uint32_t>::max() && (other % 2) == flip_[other / 2]) {
      const int64_t to = Wrap(static_cast<int64_t>(pos_[other / 2]) - 1);
      if (to != a && Wrap(to - a) <= kTrialReach && Wrap(to - a) + longest + 2 < n) b = to;
    }
  }
  const int64_t c = Wrap(b + 1 + next() % longest);
  // a | a + 1 .. b | b + 1 .. c | c + 1: the two runs change places.
  gained_ = Link(a) + Link(b) + Link(c) - LinkDistance(Exit(a), Entry(Wrap(b + 1))) -
            LinkDistance(Exit(c), Entry(Wrap(a + 1))) - LinkDistance(Exit(b), Entry(Wrap(c + 1)));
  const uint32_t touched[6] = {order_[a], order_[Wrap(a + 1)], order_[b], order_[Wrap(b + 1)], order_[c], order_[Wrap(c + 1)]};
  MoveBlock(Wrap(a + 1), b, c, false);
  for (uint32_t t : touched) Touch(pos_[t]);
  return true;
}

void Tour::Kicks(Clock::time_point deadline, uint64_t kicks, uint64_t* steps_left) {
  uint32_t random = 2463534242u;
  const bool timed = deadline != Clock::time_point::max();
  for (uint64_t k = 0; k < kicks; ++k) {
    if (timed && k % 16 == 0 && Clock::now() >= deadline) return;
    trying_ = true;
    journal_.clear();
    if (!Kick(&random)) break;
    const bool done = RunQueue(deadline, steps_left);
    trying_ = false;
    if (gained_ < 0 || !done) {
      Undo();
      for (uint32_t item : queue_) queued_[item] = 0;
      queue_.clear();
    }
    journal_.clear();
    if (!done) return;
  }
}

}  // namespace vdplot
