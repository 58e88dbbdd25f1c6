// Any bytes as HP-GL: the reader draws or names the place of its error,
// within the drawing's budget, every point within 32 bits.
#include <cstdint>
#include <string>

#include "vdplot/model/drawing.h"
#include "vdplot/read/hpgl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vdplot::Drawing drawing;
  drawing.max_points = 200000;
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool ok = vdplot::ReadHpgl("f.hpgl", text, 0.05, &drawing, &error);
  if (!ok && error.compare(0, 7, "f.hpgl:") != 0) __builtin_trap();
  if (drawing.commands.size() > drawing.max_points) __builtin_trap();
  for (const vdplot::PlotCommand& c : drawing.commands) {
    if (c.op == vdplot::PlotOp::kPen && (c.pen < 0 || c.pen > vdplot::kMaxPen)) __builtin_trap();
    if (c.x == INT32_MIN || c.y == INT32_MIN) __builtin_trap();
  }
  return 0;
}
