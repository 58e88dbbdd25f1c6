// Doubles into integers only within range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "pc/base/to_integer.h"

namespace {

// Cuts doubles toward zero first and judges the range by what is left, so the limits reach a
// little past the type's own: 2147483647.9 still gives INT32_MAX, and -0.9 goes into an unsigned
// type as 0 while -1.0 is refused.
TEST(ToInteger, TruncatesWithinRangeAndRefusesTheRest) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = INFINITY;
  struct { double v; bool fits; int32_t n; } int32_cases[] = {
      {0.0, true, 0},
      {-0.5, true, 0},
      {2.9, true, 2},
      {-2.9, true, -2},
      {2147483647.0, true, INT32_MAX},
      {2147483647.9, true, INT32_MAX},
      {2147483648.0, false, 0},
      {-2147483648.0, true, INT32_MIN},
      {-2147483648.9, true, INT32_MIN},
      {-2147483649.0, false, 0},
      {1e300, false, 0},
      {-1e300, false, 0},
      {inf, false, 0},
      {-inf, false, 0},
      {nan, false, 0},
  };
  for (const auto& c : int32_cases) {
    // The mark 77 is no result in the table, so a refused call that stored even a zero would show.
    int32_t n = 77;
    EXPECT_EQ(pc::ToInteger(c.v, &n), c.fits) << c.v;
    EXPECT_EQ(n, c.fits ? c.n : 77) << c.v;  // untouched when refused
  }
  int64_t big = 0;
  EXPECT_TRUE(pc::ToInteger(-9223372036854775808.0, &big));
  EXPECT_EQ(big, INT64_MIN);
  // INT64_MAX has no exact double and rounds up to this value, 2^63; a range check that compared
  // with the rounded bound by <= would let it in.
  EXPECT_FALSE(pc::ToInteger(9223372036854775808.0, &big));
  EXPECT_TRUE(pc::ToInteger(9223372036854774784.0, &big));  // the largest double below 2^63
  uint16_t small = 0;
  EXPECT_TRUE(pc::ToInteger(65535.5, &small));
  EXPECT_EQ(small, 65535);
  EXPECT_FALSE(pc::ToInteger(65536.0, &small));
  EXPECT_FALSE(pc::ToInteger(-1.0, &small));
  EXPECT_TRUE(pc::ToInteger(-0.9, &small));
  EXPECT_EQ(small, 0);
}

TEST(ToInteger, ClampsToTheBoundsGiven) {
  EXPECT_EQ(pc::ClampToInteger<int64_t>(5.7, -10, 10), 5);
  EXPECT_EQ(pc::ClampToInteger<int64_t>(50.0, -10, 10), 10);
  EXPECT_EQ(pc::ClampToInteger<int64_t>(-50.0, -10, 10), -10);
  EXPECT_EQ(pc::ClampToInteger<int64_t>(1e300, -10, 10), 10);
  EXPECT_EQ(pc::ClampToInteger<int64_t>(-INFINITY, -10, 10), -10);
  // NaN compares false with both bounds, so it needs an outcome of its own: the lower bound.
  EXPECT_EQ(pc::ClampToInteger<int64_t>(std::nan(""), -10, 10), -10);
}

}  // namespace
