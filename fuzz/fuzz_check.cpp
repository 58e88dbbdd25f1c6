// Any bytes as a drawing: the check accepts or refuses them, nothing else.
#include "drawing/check.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetDrawing();
  WorkReport quiet;
  const DrawingFailure r = check_drawing(WriteFuzzDrawing(data, size), &FuzzDrawing, quiet);
  if (r != kDrawingOk && r != kDrawingIoError && r != kDrawingBadFormat) __builtin_trap();
  if (r == kDrawingOk && FuzzDrawing.FileSize != static_cast<int32_t>(size)) __builtin_trap();
  return 0;
}
