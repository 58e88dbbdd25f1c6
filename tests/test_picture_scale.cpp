// Scaling the PC's screen: the colour a scaled pixel takes, and where the
// picture stands in a window.
#include <gtest/gtest.h>

#include <vector>

#include "pc/host/picture_scale.h"
#include "pc/host/window_layout.h"

namespace {

// ---- The colour of a scaled pixel ----

// A 640 x 480 screen shrunk ten times: lines one pixel thin stay.
TEST(PictureScale, ThinLinesStayWhenThePictureShrinks) {
  std::vector<uint8_t> screen(640 * 480, 0);
  for (int x = 0; x < 640; ++x) screen[241 * 640 + x] = 15;
  for (int y = 0; y < 480; ++y)
    if (y / 10 != 24) screen[y * 640 + 317] = 12;
  screen[5 * 640 + 5] = 9;  // one dot
  std::vector<uint8_t> parts;
  pc::ScalePicture(screen, 640, 480, 64, 48, parts);
  ASSERT_EQ(parts.size(), 64u * 48u);
  for (int py = 0; py < 48; ++py)
    for (int px = 0; px < 64; ++px) {
      uint8_t want = py == 24 ? 15 : px == 31 ? 12 : (px == 0 && py == 0) ? 9 : 0;
      ASSERT_EQ(parts[py * 64 + px], want) << px << "," << py;
    }
}

TEST(PictureScale, APartTakesTheColourMostOftenCovered) {
  // Four 2 x 2 blocks: blue over green, all black, a tie (the lower index
  // wins), green and black.
  std::vector<uint8_t> screen = {
      2, 1, 0, 0,  //
      1, 1, 0, 0,  //
      5, 4, 0, 0,  //
      4, 5, 0, 2,  //
  };
  std::vector<uint8_t> parts;
  pc::ScalePicture(screen, 4, 4, 2, 2, parts);
  EXPECT_EQ(parts, (std::vector<uint8_t>{1, 0, 4, 2}));
}

// Growing, a pixel takes the one it lies on: by whole factors every pixel
// becomes a block of one size; otherwise every pixel still shows, in order.
TEST(PictureScale, GrowingRepeatsEveryPixel) {
  const std::vector<uint8_t> screen = {
      1, 2, 3,  //
      4, 5, 6,  //
  };
  std::vector<uint8_t> out;
  pc::ScalePicture(screen, 3, 2, 6, 6, out);
  ASSERT_EQ(out.size(), 36u);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(out[y * 6 + x], screen[(y / 3) * 3 + x / 2]) << x << "," << y;

  pc::ScalePicture(screen, 3, 2, 7, 1, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 2, 2, 3, 3}));
  pc::ScalePicture(screen, 3, 2, 1, 5, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 4, 4}));
}

// Narrower and taller at once: across, a dot outweighs the black around it.
TEST(PictureScale, ShrinkingOneWayAndGrowingTheOther) {
  const std::vector<uint8_t> screen = {0, 3, 0, 0};
  std::vector<uint8_t> out;
  pc::ScalePicture(screen, 4, 1, 2, 3, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{3, 0, 3, 0, 3, 0}));
}

TEST(PictureScale, NoSizeGivesNothingAndAShortPictureBlack) {
  const std::vector<uint8_t> screen = {1, 2, 3, 4};
  std::vector<uint8_t> out = {9};
  pc::ScalePicture(screen, 2, 2, 0, 5, out);
  EXPECT_TRUE(out.empty());
  pc::ScalePicture(screen, 0, 0, 2, 1, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0}));
  pc::ScalePicture(screen, 4, 4, 2, 2, out);  // fewer pixels than its size says
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0}));
}

// ---- Where the picture stands ----

struct Placed {
  int picture_width, picture_height, window_width, window_height;
  pc::PictureBox box;
};

void ExpectBoxes(const Placed* cases, std::size_t n, pc::PictureBox (*place)(int, int, int, int)) {
  for (std::size_t i = 0; i < n; ++i) {
    const Placed& c = cases[i];
    pc::PictureBox b = place(c.picture_width, c.picture_height, c.window_width, c.window_height);
    SCOPED_TRACE(::testing::Message() << c.picture_width << "x" << c.picture_height << " in " << c.window_width
                                      << "x" << c.window_height);
    EXPECT_EQ(b.left, c.box.left);
    EXPECT_EQ(b.top, c.box.top);
    EXPECT_EQ(b.width, c.box.width);
    EXPECT_EQ(b.height, c.box.height);
    EXPECT_EQ(b.whole, c.box.whole);
  }
}

TEST(WindowLayout, ThePictureTakesWholeFactorsWhereTheWindowAllows) {
  const Placed cases[] = {
      {640, 400, 1280, 800, {0, 0, 1280, 800, true}},     // text, twice
      {640, 400, 1280, 1024, {0, 112, 1280, 800, true}},  // centred, black bands
      {640, 400, 1000, 700, {180, 150, 640, 400, true}},
      {640, 480, 1280, 800, {320, 160, 640, 480, true}},  // once, rather than uneven
      {640, 480, 1920, 1080, {320, 60, 1280, 960, true}},
      {640, 350, 1280, 1050, {0, 0, 1280, 1050, true}},   // 2 across, 3 down: near 4:3
      {640, 200, 1280, 1000, {0, 0, 1280, 1000, true}},   // 2 across, 5 down
      {640, 200, 640, 480, {0, 40, 640, 400, true}},      // 1 across, 2 down
      {640, 200, 640, 600, {0, 100, 640, 400, true}},     // 3 down would bend it too far
  };
  ExpectBoxes(cases, std::size(cases), pc::PlacePicture);
}

// Where no whole factors keep the shape, the picture fills the largest 4:3
// area: shrunk, or grown unevenly.
TEST(WindowLayout, ElseThePictureFillsTheLargest4To3Area) {
  const Placed cases[] = {
      {640, 480, 500, 400, {0, 12, 500, 375, false}},
      {640, 400, 320, 240, {0, 0, 320, 240, false}},
      {640, 350, 640, 480, {0, 0, 640, 480, false}},  // 1 by 1 is too flat
      {640, 350, 1280, 800, {107, 0, 1066, 800, false}},
      {640, 480, 1, 1, {0, 0, 1, 0, false}},
      {640, 480, 0, 0, {0, 0, 0, 0, false}},
      {640, 480, -5, 300, {0, 150, 0, 0, false}},
  };
  ExpectBoxes(cases, std::size(cases), pc::PlacePicture);
}

// The window opens for the PC's display (640 x 480) at the largest scale
// that leaves room for its title and frame in the display's free area, text
// and graphics alike.
TEST(WindowLayout, TheWindowOpensAsLargeAsFitsComfortably) {
  const struct {
    int free_width, free_height;
    pc::PictureBox box;
  } cases[] = {
      {800, 600, {0, 0, 640, 480, true}},  // 1:1 on a small desktop
      {1024, 768, {0, 0, 640, 480, true}},
      {1280, 1024, {0, 0, 1280, 960, true}},
      {1280, 992, {0, 0, 640, 480, true}},  // a panel takes 32 rows
      {1920, 1200, {0, 0, 1280, 960, true}},
      {3840, 2160, {0, 0, 2560, 1920, true}},
      {600, 400, {0, 0, 500, 375, false}},  // too small for 1:1: the largest 4:3 area
  };
  for (const auto& c : cases) {
    const pc::PictureBox b = pc::OpeningSize(c.free_width, c.free_height);
    EXPECT_EQ(b.width, c.box.width) << c.free_width << "x" << c.free_height;
    EXPECT_EQ(b.height, c.box.height) << c.free_width << "x" << c.free_height;
    EXPECT_EQ(b.whole, c.box.whole) << c.free_width << "x" << c.free_height;
  }
  // The text screen and the 200- and 480-line modes stand in that window at
  // whole factors (350 lines fill its 4:3 area, as on the PC's display).
  for (const auto& mode : {std::pair<int, int>{640, 400}, {640, 480}, {640, 200}}) {
    const pc::PictureBox window = pc::OpeningSize(1280, 1024);
    EXPECT_TRUE(pc::PlacePicture(mode.first, mode.second, window.width, window.height).whole) << mode.second;
  }
}

}  // namespace
