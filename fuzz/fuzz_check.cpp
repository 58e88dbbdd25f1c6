// Any bytes as a drawing: the check accepts or refuses them, nothing else.
#include "drawing/check.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetConverter();
  int16_t r = check_drawing(WriteFuzzDrawing(data, size), FuzzSettings);
  if (r != 1 && r != -1 && r != -2) __builtin_trap();
  if (r == 1 && DrawingInfo.FileSize != static_cast<int32_t>(size)) __builtin_trap();
  return 0;
}
