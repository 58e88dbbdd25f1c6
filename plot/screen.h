// The screen that a drawing's canvas fills on paper.
#pragma once
#include <cstdint>

// The screen width unless one is given, in tenths of a millimetre.
constexpr int16_t kDefaultScreenWidth = 1600;

// The screen's height is 3/4 of its width.
constexpr int32_t ScreenHeightFor(int32_t width) { return width * 3 / 4; }
