// A text screen drawn as a picture, 640 x 400: 80 x 25 cells of 8 x 16 pixels.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

// The current text mode as palette indices, drawn with the loaded user font
// (pc::UserFont()). False, and nothing written, in a graphics mode or while
// the adapter's own character set is in use, which pc does not draw yet.
bool RenderTextColours(std::vector<uint8_t>& colours, int* width, int* height);

}  // namespace pc
