// The window frontend on SDL's dummy video driver: no display needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pc/machine/bus.h"
#include "pc/machine/frontend.h"
#include "pc/host/devices.h"
#include "pc/host/program.h"
#include "pc/machine/memory.h"
#include "pc/machine/registers.h"
#include "pc/machine/romfont.h"
#include "pc/host/textpicture.h"
#include "pc/machine/video.h"

namespace {

void SetMode(uint8_t mode) {
  pc::Registers r;
  r.ax = mode;
  pc::Int10(r);
}

void PlanarPixel(int x, int y, uint8_t colour) {
  pc::OutWord(0x3CE, 0x0F01);
  pc::OutWord(0x3CE, static_cast<uint16_t>(colour << 8 | 0));
  pc::OutWord(0x3CE, static_cast<uint16_t>((0x80 >> (x % 8)) << 8 | 8));
  auto offset = static_cast<uint16_t>(y * 80 + x / 8);
  pc::ReadMemory(0xA000, offset);
  pc::WriteMemory(0xA000, offset, 0xFF);
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pc::SetAdapter(pc::Adapter::kVga);
    ASSERT_TRUE(pc::kWindowDevice.open("test"));
  }
  void TearDown() override { pc::kWindowDevice.close(); }
};

TEST_F(Window, AGraphicsModeIsShownPixelForPixel) {
  SetMode(0x12);
  for (int i = 0; i < 480; ++i) PlanarPixel(i, i, static_cast<uint8_t>(1 + i % 15));
  PlanarPixel(639, 0, 14);
  pc::kWindowDevice.service(true);
  std::vector<uint8_t> shown, screen;
  int width = 0, height = 0, screen_width = 0, screen_height = 0;
  ASSERT_TRUE(pc::ReadWindowPixels(shown, &width, &height));
  ASSERT_TRUE(pc::RenderGraphics(screen, &screen_width, &screen_height));
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  EXPECT_TRUE(shown == screen);
}

// 350 lines fill the same 4:3 area: a line one pixel high lands where its
// share of the height says, a line or two high.
TEST_F(Window, FewerLinesAreStretchedTo4To3) {
  SetMode(0x10);
  for (int x = 0; x < 640; ++x) PlanarPixel(x, 100, 15);
  std::vector<uint8_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(pc::ReadWindowPixels(shown, &width, &height));
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  std::vector<int> white_rows;
  for (int y = 0; y < height; ++y)
    if (shown[(static_cast<std::size_t>(y) * width + 320) * 3] == 0xFF) white_rows.push_back(y);
  ASSERT_FALSE(white_rows.empty());
  EXPECT_LE(white_rows.size(), 2u);
  EXPECT_GE(white_rows.front(), 100 * 480 / 350 - 1);
  EXPECT_LE(white_rows.back(), 101 * 480 / 350);
}

// The text screen, 640 x 400, fills the 4:3 area: every row of the window
// is exactly one row of the picture, the rows in order and none left out.
TEST_F(Window, TextModeIsDrawnWithTheAdaptersSet) {
  SetMode(0x12);
  PlanarPixel(5, 5, 15);
  std::vector<uint8_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(pc::ReadWindowPixels(shown, &width, &height));
  SetMode(0x03);
  pc::Registers r;
  r.ax = 0x0100;
  r.cx = 0x2000;  // no cursor
  pc::Int10(r);
  uint8_t* cells = pc::TextMemory();
  const uint8_t codes[] = {0xC9, 0xCD, 0xBB, 'A', 0x8F, 0xB1, 0x01, 0xDB};
  const uint8_t attributes[] = {0x1F, 0x1F, 0x1F, 0x30, 0x4F, 0x78, 0x0E, 0x07};
  for (int i = 0; i < 8; ++i) {
    cells[(3 * 80 + 10 + i) * 2] = codes[i];
    cells[(3 * 80 + 10 + i) * 2 + 1] = attributes[i];
  }
  std::vector<uint8_t> picture;
  int picture_width = 0, picture_height = 0;
  ASSERT_TRUE(pc::RenderTextColours(picture, &picture_width, &picture_height));
  ASSERT_EQ(picture_width, 640);
  ASSERT_EQ(picture_height, 400);
  // The picture's own pixels: the glyphs of the set in their colours.
  const uint8_t* font = pc::RomFont(16);
  for (int i = 0; i < 8; ++i)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        bool lit = font[codes[i] * 16 + y] >> (7 - x) & 1;
        int want = lit ? attributes[i] & 0x0F : attributes[i] >> 4;
        ASSERT_EQ(picture[(3 * 16 + y) * 640 + (10 + i) * 8 + x], want) << "cell " << i << " " << x << "," << y;
      }
  ASSERT_TRUE(pc::ReadWindowPixels(shown, &width, &height));
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  auto row_matches = [&](int wy, int py) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t* rgb = pc::kPalette[picture[py * 640 + x]];
      const uint8_t* got = &shown[(static_cast<std::size_t>(wy) * 640 + x) * 3];
      if (got[0] != rgb[0] || got[1] != rgb[1] || got[2] != rgb[2]) return false;
    }
    return true;
  };
  std::vector<bool> seen(400, false);
  for (int wy = 0; wy < height; ++wy) {
    int nominal = wy * 400 / 480, matched = -1;
    for (int py : {nominal, nominal - 1, nominal + 1})
      if (matched < 0 && py >= 0 && py < 400 && row_matches(wy, py)) matched = py;
    ASSERT_GE(matched, 0) << "window row " << wy << " is no picture row near " << nominal;
    seen[matched] = true;
  }
  auto same_rows = [&](int a, int b) {
    return std::equal(&picture[a * 640], &picture[a * 640 + 640], &picture[b * 640]);
  };
  for (int py = 1; py + 1 < 400; ++py) {
    if (!same_rows(py, py - 1) && !same_rows(py, py + 1)) {
      EXPECT_TRUE(seen[py]) << "picture row " << py;
    }
  }
}

TEST_F(Window, AWaitWithoutKeysEndsInItsTime) {
  SetMode(0x12);
  EXPECT_EQ(pc::kWindowDevice.wait(5, true), pc::WaitResult::kTimeout);
}

// A program under VD_SCREEN: exits 0 when the window is open exactly from its
// first graphics mode on (here its first wait), 1 otherwise.
void ProgramShowingGraphics(const char* screen) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("VD_SCREEN", screen, 1);
  unsetenv("VD_SNAPSHOT");
  pc::SetAdapter(pc::Adapter::kVga);  // text mode, as at power-on
  char name[] = "program";
  char* argv[] = {name, nullptr};
  pc::PcStart(1, argv);
  std::vector<uint8_t> shown;
  int width = 0, height = 0;
  pc::ServiceFrontend();
  bool open_in_text_mode = pc::ReadWindowPixels(shown, &width, &height);
  SetMode(0x12);
  PlanarPixel(0, 0, 15);
  pc::WaitForInput(0);
  bool open_in_graphics = pc::ReadWindowPixels(shown, &width, &height);
  bool shown_right = open_in_graphics && shown[0] == 0xFF && shown[3] == 0;
  pc::PcExit(!open_in_text_mode && shown_right ? 0 : 1);
}

TEST(WindowChoice, TheWindowOpensWithTheFirstGraphicsMode) {
  EXPECT_EXIT(ProgramShowingGraphics("window"), ::testing::ExitedWithCode(0), "");
}

TEST(WindowChoice, NoneOpensNoWindow) {
  EXPECT_EXIT(ProgramShowingGraphics("none"), ::testing::ExitedWithCode(1), "");
}

TEST(WindowClosed, HasNoPicture) {
  std::vector<uint8_t> shown;
  int width = 0, height = 0;
  EXPECT_FALSE(pc::ReadWindowPixels(shown, &width, &height));
}

}  // namespace
