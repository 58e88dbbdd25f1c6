// Drawings that pass the check are converted both ways, at a screen size
// taken from the input's first bytes.
#include "drawing/check.h"
#include "fuzz/fuzz_support.h"
#include "plot/convert.h"
#include "plot/screen.h"

namespace {

// A checked drawing converts without any failure.
struct TrapOnFailure : PlotReport {
  void failed(PlotFailure) override { __builtin_trap(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ResetDrawing();
  const auto width = static_cast<int16_t>((data[0] | data[1] << 8) & 0x7FFF);
  WorkReport quiet;
  if (check_drawing(WriteFuzzDrawing(data + 2, size - 2), &FuzzDrawing, quiet) != kDrawingOk) return 0;
  const auto height = static_cast<int16_t>(ScreenHeightFor(width));
  if (height == 0) return 0;
  const std::string plot_name = FuzzDir() + "/d.plt";
  const PlotJob job{FuzzDrawing, plot_name, width, height};
  TrapOnFailure report;
  if (convert_direct(job, report) != kPlotOk) __builtin_trap();
  if (convert_optimised(job, report) != kPlotOk) __builtin_trap();
  return 0;
}
