// Any bytes as a plot file: each line is a command or an error naming its
// line, and the reader never reads past its text.
#include <cstdint>
#include <string>

#include "vdplot/model/figures.h"
#include "vdplot/model/plotfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vdplot::PlotReader reader;
  reader.OpenText("f.plt", std::string(reinterpret_cast<const char*>(data), size));
  vdplot::Figures figures;
  vdplot::PenState state;
  vdplot::PlotCommand c;
  int r;
  while ((r = reader.Next(&c)) == 1) {
    if (c.op == vdplot::PlotOp::kPen && (c.pen < 0 || c.pen > vdplot::kMaxPen)) __builtin_trap();
    if ((c.op == vdplot::PlotOp::kMove || c.op == vdplot::PlotOp::kDraw) && (c.x == INT32_MIN || c.y == INT32_MIN))
      __builtin_trap();
    vdplot::Measure(c, &state, &figures);
  }
  if (r < 0 && reader.Error().compare(0, 6, "f.plt:") != 0) __builtin_trap();
  if (reader.Next(&c) != r) __builtin_trap();  // the end or the error stays
  vdplot::Sheet sheet = vdplot::SheetFor(figures);
  if (sheet.width <= 0 || sheet.height <= 0) __builtin_trap();
  return 0;
}
