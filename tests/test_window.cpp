// The window frontend on SDL's dummy video driver: no display needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "pc/bus.h"
#include "pc/frontend.h"
#include "pc/frontends.h"
#include "pc/machine.h"
#include "pc/registers.h"
#include "pc/video.h"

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

TEST_F(Window, TextModeIsBlackUntilItCanBeDrawn) {
  SetMode(0x12);
  PlanarPixel(5, 5, 15);
  std::vector<uint8_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(pc::ReadWindowPixels(shown, &width, &height));
  SetMode(0x03);
  ASSERT_TRUE(pc::ReadWindowPixels(shown, &width, &height));
  for (uint8_t v : shown) ASSERT_EQ(v, 0);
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
