// Any bytes as a drawing for vdshow and vdquick, drawn with thin lines; the
// first byte picks the adapter.
#include "fuzz/viewer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  viewer_input::Draw(data[0], data + 1, size - 1, 0, false);
  return 0;
}
