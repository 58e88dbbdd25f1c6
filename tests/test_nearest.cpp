#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plot/nearest.h"

namespace {

// The plain scan that the set must agree with: numbers from 0 up, a point
// taken only when strictly nearer by the larger, then the smaller, distance.
int32_t ScanNearest(const std::vector<NearestPoint>& points, const std::vector<bool>& out, int32_t x, int32_t y,
                    int32_t* far_out) {
  int64_t best_far = INT64_MAX, best_near = INT64_MAX;
  int32_t best = -1;
  for (size_t i = 0; i < points.size(); ++i) {
    if (out[i]) continue;
    int64_t dx = std::abs(int64_t{points[i].x} - x), dy = std::abs(int64_t{points[i].y} - y);
    int64_t far = std::max(dx, dy), near = std::min(dx, dy);
    if (far < best_far || (far == best_far && near < best_near)) {
      best = static_cast<int32_t>(i);
      best_far = far;
      best_near = near;
    }
  }
  *far_out = best < 0 ? INT32_MAX : static_cast<int32_t>(std::min<int64_t>(best_far, INT32_MAX));
  return best;
}

struct Layout {
  const char* name;
  int32_t count;
  int32_t spread;  // coordinates in [-spread, spread]
  int32_t step;    // and multiples of it
};

std::vector<NearestPoint> MakePoints(const Layout& layout, std::mt19937& random) {
  std::uniform_int_distribution<int32_t> coordinate(-layout.spread / layout.step, layout.spread / layout.step);
  std::vector<NearestPoint> points;
  for (int32_t i = 0; i < layout.count; ++i)
    points.push_back(NearestPoint{coordinate(random) * layout.step, coordinate(random) * layout.step, i});
  return points;
}

// Walks as the optimised conversion does: numbers 2k and 2k + 1 are the two
// ends of one path; the nearest end is taken, both ends go, and the search
// goes on from the other end. Each step must pick what the scan picks.
void ExpectWalkAgrees(const std::vector<NearestPoint>& points, const std::string& label, std::mt19937& random) {
  std::vector<NearestPoint> shuffled = points;
  std::shuffle(shuffled.begin(), shuffled.end(), random);  // the set takes them in any order
  NearestSet set;
  nearest_build(&set, shuffled);
  std::vector<bool> out(points.size(), false);
  int32_t x = 0, y = 0;
  for (int32_t step = 0;; ++step) {
    int32_t scan_far = 0, set_far = 0;
    const int32_t expected = ScanNearest(points, out, x, y, &scan_far);
    const int32_t got = nearest_find(set, x, y, &set_far);
    ASSERT_EQ(got, expected) << label << " step " << step;
    ASSERT_EQ(set_far, scan_far) << label << " step " << step;
    if (got < 0) break;
    const int32_t other = got ^ 1;
    for (int32_t n : {got, other}) {
      if (static_cast<size_t>(n) >= points.size()) continue;
      nearest_remove(&set, n);
      out[static_cast<size_t>(n)] = true;
    }
    if (static_cast<size_t>(other) < points.size()) {
      x = points[static_cast<size_t>(other)].x;
      y = points[static_cast<size_t>(other)].y;
    }
  }
}

TEST(NearestSet, PicksWhatTheScanPicksTiesIncluded) {
  const Layout layouts[] = {
      {"scattered", 3000, 1000000, 1},
      {"lattice of 5 by 5", 2000, 2, 1},      // nearly every distance ties
      {"coarse lattice", 4000, 300000, 100000},
      {"all on one point", 500, 0, 1},
      {"one line", 1500, 50, 1},              // spread along both axes, few values
      {"odd count", 17, 3, 1},                // a path end without its partner
      {"a single point", 1, 10, 1},
  };
  for (const Layout& layout : layouts)
    for (uint32_t seed : {1u, 2u, 3u}) {
      std::mt19937 random(seed);
      ExpectWalkAgrees(MakePoints(layout, random), std::string(layout.name) + " seed " + std::to_string(seed), random);
    }
}

TEST(NearestSet, PointsSpreadOverEveryPowerOfTwo) {
  // Points at every power of two of both signs, many times over: splits at
  // the middle of a box peel them one by one, medians take over where that
  // splits nothing, and the distances are the largest that 32 bits hold.
  std::vector<NearestPoint> points;
  for (int copy = 0; copy < 40; ++copy)
    for (int k = 0; k < 31; ++k)
      for (int32_t sign : {1, -1}) {
        const int32_t v = sign * (int32_t{1} << k);
        points.push_back(NearestPoint{v, copy % 3 == 2 ? -v : v, static_cast<int32_t>(points.size())});
      }
  points.push_back(NearestPoint{INT32_MAX, INT32_MIN, static_cast<int32_t>(points.size())});
  points.push_back(NearestPoint{INT32_MIN, INT32_MAX, static_cast<int32_t>(points.size())});
  std::mt19937 random(7);
  ExpectWalkAgrees(points, "powers of two", random);
}

TEST(NearestSet, TheSmallerDistanceThenTheLowestNumberDecide) {
  // Around the origin, all at a larger distance of 3, built in an order
  // unlike their numbers; 6 has the smallest smaller distance.
  const std::vector<NearestPoint> points = {{-3, 1, 7}, {1, -3, 5}, {0, 3, 6}, {3, -1, 2}, {-1, 3, 4}};
  NearestSet set;
  nearest_build(&set, points);
  int32_t far = 0;
  for (int32_t expected : {6, 2, 4, 5, 7}) {
    EXPECT_EQ(nearest_find(set, 0, 0, &far), expected);
    EXPECT_EQ(far, 3);
    nearest_remove(&set, expected);
  }
  nearest_remove(&set, 4);   // out already: nothing happens
  nearest_remove(&set, 99);  // never in
  EXPECT_EQ(nearest_find(set, 0, 0, &far), -1);
  EXPECT_EQ(far, INT32_MAX);
}

TEST(NearestSet, AnEmptySetFindsNothing) {
  NearestSet set;
  nearest_build(&set, {});
  int32_t far = 0;
  EXPECT_EQ(nearest_find(set, 5, 5, &far), -1);
  EXPECT_EQ(far, INT32_MAX);
}

}  // namespace
