/*
 * Gives each output pixel a span of source columns and rows and picks one colour from that block.
 * Column spans are worked out once per call, row spans once per output row. When growing, a source
 * pixel is simply repeated: 2 columns over 5 give 0, 0, 0, 1, 1.
 */
#include "pc/host/picture_scale.h"

#include <algorithm>

namespace pc {
namespace {

constexpr int kColours = 16;

// Part i of n over a length: [first, last), at least one pixel.
void Span(int i, int n, int length, int* first, int* last) {
  *first = static_cast<int>(static_cast<int64_t>(i) * length / n);
  *last = std::max(static_cast<int>(static_cast<int64_t>(i + 1) * length / n), *first + 1);
  *last = std::min(*last, length);
  *first = std::min(*first, *last - 1);
}

uint8_t MostFrequentColour(const std::vector<uint8_t>& colours, int width, int x0, int x1, int y0, int y1) {
  if (x1 - x0 == 1 && y1 - y0 == 1) return colours[static_cast<std::size_t>(y0) * width + x0] & (kColours - 1);
  int counts[kColours] = {};
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = &colours[static_cast<std::size_t>(y) * width];
    for (int x = x0; x < x1; ++x) ++counts[row[x] & (kColours - 1)];
  }
  uint8_t best = 0;
  // Black gives way to any other colour present, however rare: 5 black pixels and 1 of colour 7
  // give 7. Among the others a tie keeps the lower index.
  for (int c = 1; c < kColours; ++c)
    if (counts[c] > 0 && (best == 0 || counts[c] > counts[best])) best = static_cast<uint8_t>(c);
  return best;
}

}  // namespace

void ScalePicture(const std::vector<uint8_t>& colours, int width, int height, int out_width, int out_height,
                  std::vector<uint8_t>& out) {
  out_width = std::max(out_width, 0);
  out_height = std::max(out_height, 0);
  out.assign(static_cast<std::size_t>(out_width) * out_height, 0);
  // The output is already black at the requested size, so a source that is too short is never
  // read.
  if (width <= 0 || height <= 0 || colours.size() < static_cast<std::size_t>(width) * height) return;
  std::vector<int> x0(out_width), x1(out_width);
  for (int px = 0; px < out_width; ++px) Span(px, out_width, width, &x0[px], &x1[px]);
  for (int py = 0; py < out_height; ++py) {
    int y0, y1;
    Span(py, out_height, height, &y0, &y1);
    uint8_t* row = &out[static_cast<std::size_t>(py) * out_width];
    for (int px = 0; px < out_width; ++px) row[px] = MostFrequentColour(colours, width, x0[px], x1[px], y0, y1);
  }
}

}  // namespace pc
