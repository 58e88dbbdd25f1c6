// A picture of palette indices scaled to another size, for the terminal's
// half blocks and the window alike.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

// Scales a picture of palette indices (width x height, top row first) to
// out_width x out_height. Shrinking, an output pixel takes the colour found
// most often among the pixels it covers, black only when all of them are
// black, so lines one pixel thin stay visible; growing, it takes the pixel
// it lies on.
void ScalePicture(const std::vector<uint8_t>& colours, int width, int height, int out_width,
                  int out_height, std::vector<uint8_t>& out);

}  // namespace pc
