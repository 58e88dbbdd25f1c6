// Drawings that pass the check are converted both ways, at a screen size
// taken from the input's first bytes.
#include "drawing/check.h"
#include "fuzz/fuzz_support.h"
#include "kit/converter_settings.h"
#include "plot/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ResetConverter();
  int16_t width = static_cast<int16_t>((data[0] | data[1] << 8) & 0x7FFF);
  if (check_drawing(WriteFuzzDrawing(data + 2, size - 2), FuzzSettings) != 1) return 0;
  FuzzSettings.DrawingChecked = true;
  FuzzSettings.ScreenWidth = width;
  FuzzSettings.ScreenHeight = static_cast<int16_t>(ScreenHeightFor(width));
  if (FuzzSettings.ScreenHeight == 0) return 0;
  FuzzSettings.PlotName = FuzzDir() + "/d.plt";
  convert_direct(FuzzSettings);
  if (!FuzzSettings.PlotWritten) __builtin_trap();
  convert_optimised(FuzzSettings);
  if (!FuzzSettings.PlotWritten) __builtin_trap();
  return 0;
}
