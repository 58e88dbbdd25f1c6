// Any bytes as SVG: the reader draws or refuses with an error naming the
// file, within the drawing's budget, every point it makes in 32 bits, and
// its warnings name the file.
#include <cstdint>
#include <string>

#include "vdplot/model/drawing.h"
#include "vdplot/read/svg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vdplot::Drawing drawing;
  drawing.max_points = 200000;
  std::string error;
  vdplot::SvgOptions options;
  bool ok = vdplot::ReadSvg("f.svg", std::string(reinterpret_cast<const char*>(data), size), options, &drawing, &error);
  if (!ok && error.compare(0, 5, "f.svg") != 0) __builtin_trap();
  if (ok && drawing.commands.empty()) __builtin_trap();
  if (drawing.commands.size() > drawing.max_points) __builtin_trap();
  for (const std::string& w : drawing.warnings)
    if (w.compare(0, 5, "f.svg") != 0) __builtin_trap();
  for (const vdplot::PlotCommand& c : drawing.commands) {
    if (c.op == vdplot::PlotOp::kPen && (c.pen < 0 || c.pen > vdplot::kMaxPen)) __builtin_trap();
    if (c.x == INT32_MIN || c.y == INT32_MIN) __builtin_trap();
  }
  return 0;
}
