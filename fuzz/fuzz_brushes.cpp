// A short drawing drawn with a brush: the first byte picks the adapter and the
// shape, the second the width (1 to 63). A wide brush stamps thousands of
// pixels at every point of a line, so only the first few lines are drawn.
#include <algorithm>

#include "fuzz/viewer_input.h"

namespace {
constexpr size_t kMaxDrawingBytes = 256;
constexpr int kMaxThickLines = 3;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int16_t brush = static_cast<int16_t>(1 + data[1] % 63);
  viewer_input::Draw(data[0], data + 2, std::min(size - 2, kMaxDrawingBytes), brush, data[0] & 4,
                     kMaxThickLines);
  return 0;
}
