#include "pc/host/window_layout.h"

#include <algorithm>
#include <cstdint>

namespace pc {
namespace {

// The window's title bar and frame take up to this part of the free height.
constexpr int kFrameShare = 16;

// The shape width x height lies within a fifth of 4:3 either way.
bool NearFourToThree(int64_t width, int64_t height) {
  // 5/6 <= (width / height) / (4 / 3) <= 6/5
  return 18 * width >= 20 * height && 15 * width <= 24 * height;
}

// The largest 4:3 area within width x height.
PictureBox FourToThree(int width, int height) {
  PictureBox box;
  box.width = static_cast<int>(std::min<int64_t>(width, int64_t{height} * 4 / 3));
  box.height = static_cast<int>(std::min<int64_t>(height, int64_t{width} * 3 / 4));
  return box;
}

// The largest whole-number scale that fits; width 0 when none does.
PictureBox WholeScale(int picture_width, int picture_height, int width, int height) {
  PictureBox best;
  for (int across = 1; across <= width / picture_width; ++across)
    for (int down = 1; down <= height / picture_height; ++down) {
      int w = across * picture_width, h = down * picture_height;
      if (!NearFourToThree(w, h)) continue;
      if (int64_t{w} * h > int64_t{best.width} * best.height) best = PictureBox{0, 0, w, h, true};
    }
  return best;
}

}  // namespace

PictureBox PlacePicture(int picture_width, int picture_height, int window_width, int window_height) {
  window_width = std::max(window_width, 0);
  window_height = std::max(window_height, 0);
  PictureBox box;
  if (picture_width > 0 && picture_height > 0) box = WholeScale(picture_width, picture_height, window_width, window_height);
  if (box.width == 0) box = FourToThree(window_width, window_height);
  box.left = (window_width - box.width) / 2;
  box.top = (window_height - box.height) / 2;
  return box;
}

PictureBox OpeningSize(int free_width, int free_height) {
  PictureBox box = PlacePicture(kDisplayWidth, kDisplayHeight, free_width, free_height - free_height / kFrameShare);
  box.left = box.top = 0;
  return box;
}

}  // namespace pc
