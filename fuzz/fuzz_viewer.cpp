// Any bytes as a drawing for vdshow and vdquick: read, validated and drawn on
// the emulated VGA until the first invalid command.
#include <cstring>

#include "dosgraphics/keyabort.h"
#include "dosgraphics/thickline.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "pc/machine/video.h"

namespace {

const uint8_t* input;
size_t input_size, position;

bool ReadInput(void* dest, int n) {
  if (position + static_cast<size_t>(n) > input_size) return false;
  std::memcpy(dest, input + position, static_cast<size_t>(n));
  position += static_cast<size_t>(n);
  return true;
}

struct Stop {};
[[noreturn]] void Fatal(int16_t) { throw Stop{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const pc::Adapter kAdapters[] = {pc::Adapter::kVga, pc::Adapter::kEga, pc::Adapter::kCga};
  pc::SetAdapter(kAdapters[data[0] % 3]);
  int16_t brush = static_cast<int16_t>(data[0] >> 2);  // thin, or a brush up to 63 wide
  input = data + 1;
  input_size = size - 1;
  position = 0;
  KeyAbort = 0;
  ViewerFile file{ReadInput, Fatal, nullptr, static_cast<int32_t>(input_size)};
  try {
    ViewerHeader h = ReadViewerHeader(file);
    int32_t lines = SetDrawingMode(h.f_ymax, brush);
    if (lines == 0) return 0;
    LineFunction line = VideoDriver.DrawLine;
    if (brush) {
      ChooseBrush(brush, lines, data[0] & 2);
      line = ThickLine;
    }
    DrawViewerCommands(file, lines, line, ChooseRasterFont(lines, h.f_nsym, h.f_ymax));
  } catch (Stop&) {
  }
  return 0;
}
