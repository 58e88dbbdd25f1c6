/*
 * Converts between decimal text and a count of tenths in integer arithmetic alone.
 */
#include "kit/tenths.h"

namespace {

constexpr int32_t kLargestTenths = 32767;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int16_t ParseTenths(std::string_view text) {
  int32_t value = 0;
  bool fraction = false, tenths = false;
  for (char c : text) {
    if (IsDigit(c)) {
      value = value * 10 + (c - '0');
      // Checked at each digit, so the multiplication cannot overflow however long the text is.
      if (value > kLargestTenths) return 0;
      if (fraction) {
        // Later digits are dropped, not rounded: "160.57" gives 1605.
        tenths = true;
        break;
      }
    } else if (c == '.') {
      fraction = true;
    } else {
      break;
    }
  }
  // Without a digit after the point the value is still in whole units: "3276" gives 32760, but
  // "3277" gives 32770 and so 0.
  if (!tenths) value *= 10;
  return value > kLargestTenths ? 0 : static_cast<int16_t>(value);
}

std::string FormatTenths(int16_t value) {
  if (value == 0) return "0";
  std::string digits = std::to_string(value);
  char last = digits.back();
  digits.pop_back();
  if (last != '0') digits += std::string(".") + last;
  return digits;
}
