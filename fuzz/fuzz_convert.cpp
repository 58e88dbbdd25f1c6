// Drawings that pass the check are converted both ways, at a screen size
// taken from the input's first bytes.
#include "converter/kit/converter_settings.h"
#include "drawing/check.h"
#include "fuzz/fuzz_support.h"
#include "plot/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ResetConverter();
  int16_t width = static_cast<int16_t>((data[0] | data[1] << 8) & 0x7FFF);
  if (check_drawing(WriteFuzzDrawing(data + 2, size - 2)) != 1) return 0;
  ConverterSettings.DrawingChecked = true;
  ConverterSettings.ScreenWidth = width;
  ConverterSettings.ScreenHeight = static_cast<int16_t>(int32_t{width} * 3 / 4);
  if (ConverterSettings.ScreenHeight == 0) return 0;
  ConverterSettings.PlotName = FuzzDir() + "/d.plt";
  convert_direct();
  if (!ConverterSettings.PlotWritten) __builtin_trap();
  convert_optimised();
  if (!ConverterSettings.PlotWritten) __builtin_trap();
  return 0;
}
