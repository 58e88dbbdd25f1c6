// Any bytes as a drawing for vdshow and vdquick: read, validated and drawn on
// the emulated screen until the first invalid command.
#pragma once
#include <cstdint>
#include <cstring>

#include "dosgraphics/keyabort.h"
#include "dosgraphics/thickline.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "pc/machine/video.h"

namespace viewer_input {

inline const uint8_t* input;
inline size_t input_size, position;

inline bool Read(void* dest, int n) {
  if (position + static_cast<size_t>(n) > input_size) return false;
  std::memcpy(dest, input + position, static_cast<size_t>(n));
  position += static_cast<size_t>(n);
  return true;
}

struct Stop {};
[[noreturn]] inline void Fatal(int16_t) { throw Stop{}; }

// Thick lines drawn before the drawing is cut short; negative: no limit.
inline int thick_lines_left = -1;

inline void LimitedThickLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  if (thick_lines_left == 0) throw Stop{};
  if (thick_lines_left > 0) --thick_lines_left;
  ThickLine(x1, y1, x2, y2, colour);
}

// Draws `size` bytes as a drawing on the adapter chosen by `adapter`, with
// thin lines (brush 0) or a brush of that width, at most `thick_lines` of them
// (negative: all).
inline void Draw(uint8_t adapter, const uint8_t* data, size_t size, int16_t brush, bool square,
                 int thick_lines = -1) {
  static const pc::Adapter kAdapters[] = {pc::Adapter::kVga, pc::Adapter::kEga, pc::Adapter::kCga};
  pc::SetAdapter(kAdapters[adapter % 3]);
  input = data;
  input_size = size;
  position = 0;
  KeyAbort = 0;
  thick_lines_left = thick_lines;
  ViewerFile file{Read, Fatal, nullptr, static_cast<int32_t>(size)};
  try {
    ViewerHeader h = ReadViewerHeader(file);
    int32_t lines = SetDrawingMode(h.f_ymax, brush);
    if (lines == 0) return;
    LineFunction line = VideoDriver.DrawLine;
    if (brush) {
      ChooseBrush(brush, lines, square);
      line = LimitedThickLine;
    }
    DrawViewerCommands(file, lines, line, ChooseRasterFont(lines, h.f_nsym, h.f_ymax));
  } catch (Stop&) {
  }
}

}  // namespace viewer_input
