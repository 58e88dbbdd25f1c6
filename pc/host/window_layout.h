// Where the PC's screen stands in a window, and the window's size at opening.
// Pure arithmetic on sizes in pixels: no window here.
//
// The screen is shown in the 4:3 shape of the PC's display. Where the window
// allows, it is shown at whole-number factors across and down, so that every
// pixel of the picture becomes a block of one size and every line keeps one
// width; those factors may bend the 4:3 shape by up to a fifth (as far as the
// text screen's 640 x 400 at square pixels does). Elsewhere the picture fills
// the largest 4:3 area of the window.
#pragma once

namespace pc {

struct PictureBox {
  int left = 0, top = 0, width = 0, height = 0;
  bool whole = false;  // at whole-number factors of the picture's size
};

// The picture (picture_width x picture_height) in a window of
// window_width x window_height: the largest whole-number scale that fits,
// else the largest 4:3 area; centred either way.
PictureBox PlacePicture(int picture_width, int picture_height, int window_width, int window_height);

// The window's inner size at opening, on a display whose area free of panels
// is free_width x free_height: the PC's display (640 x 480, which holds every
// mode's picture at whole factors) placed in that area less room for the
// window's title and frame; so text and graphics share one size.
constexpr int kDisplayWidth = 640, kDisplayHeight = 480;
PictureBox OpeningSize(int free_width, int free_height);

}  // namespace pc
