// A computed double as an integer, only after a range check: a cast of a value
// the integer cannot hold (too large, infinite, not a number) is undefined.
#pragma once
#include <cmath>
#include <limits>
#include <type_traits>

namespace pc {

// The double truncated toward zero, as a cast truncates, into *out; false
// (and *out as it was) when the integer cannot hold it.
template <typename Int>
bool ToInteger(double v, Int* out) {
  static_assert(std::is_integral_v<Int>, "an integer type");
  // Both bounds are powers of two or zero, so exact as doubles.
  constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double beyond = 2.0 * static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1);
  const double whole = std::trunc(v);
  if (!(whole >= lowest && whole < beyond)) return false;
  *out = static_cast<Int>(whole);
  return true;
}

// The double truncated toward zero and held to low..high; not a number gives low.
template <typename Int>
Int ClampToInteger(double v, Int low, Int high) {
  Int n;
  if (ToInteger(v, &n)) return n < low ? low : n > high ? high : n;
  return v > 0 ? high : low;
}

}  // namespace pc
