// The window frontend on SDL's dummy video driver: no display needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine/bus.h"
#include "pc/machine/frontend.h"
#include "pc/machine/keyboard.h"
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

// The window at width x height, showing the screen as it stands.
std::vector<uint8_t> ShownAt(int width, int height) {
  std::vector<uint8_t> shown;
  int shown_width = 0, shown_height = 0;
  EXPECT_TRUE(pc::ResizeWindow(width, height));
  EXPECT_TRUE(pc::ReadWindowPixels(shown, &shown_width, &shown_height));
  EXPECT_EQ(shown_width, width);
  EXPECT_EQ(shown_height, height);
  shown.resize(static_cast<std::size_t>(width) * height * 3);
  return shown;
}

// The picture of the current graphics mode, palette indices.
std::vector<uint8_t> Picture(int* width, int* height) {
  std::vector<uint8_t> picture;
  EXPECT_TRUE(pc::RenderColours(picture, width, height));
  return picture;
}

struct Blocks {
  int window_width, window_height, left, top, across, down;
};

// Every pixel of the picture is a block of across x down window pixels at
// (left, top); the window is black around it.
void ExpectBlocks(const std::vector<uint8_t>& picture, int width, int height, const Blocks& b) {
  std::vector<uint8_t> shown = ShownAt(b.window_width, b.window_height);
  SCOPED_TRACE(::testing::Message() << "window " << b.window_width << "x" << b.window_height);
  for (int y = 0; y < b.window_height; ++y)
    for (int x = 0; x < b.window_width; ++x) {
      int px = x - b.left, py = y - b.top;
      bool inside = px >= 0 && py >= 0 && px < width * b.across && py < height * b.down;
      const uint8_t* want =
          pc::kPalette[inside ? picture[static_cast<std::size_t>(py / b.down) * width + px / b.across] : 0];
      const uint8_t* got = &shown[(static_cast<std::size_t>(y) * b.window_width + x) * 3];
      ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) << "at " << x << "," << y;
    }
}

// Text or graphics, the window opens for the PC's whole display, so that a
// 480-line picture after the text screen is not shrunk.
TEST_F(Window, TheWindowOpensForTheWholeDisplayOnASmallDesktop) {
  // The dummy display is 1024 x 768: twice 640 x 480 is too large.
  const struct {
    uint8_t mode;
    int width, height;
  } cases[] = {{0x03, 640, 480}, {0x12, 640, 480}};
  for (const auto& c : cases) {
    SetMode(c.mode);
    pc::kWindowDevice.close();
    ASSERT_TRUE(pc::kWindowDevice.open("test"));
    std::vector<uint8_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(pc::ReadWindowPixels(shown, &width, &height));
    EXPECT_EQ(width, c.width) << "mode " << int{c.mode};
    EXPECT_EQ(height, c.height) << "mode " << int{c.mode};
  }
}

// Enlarged by whole factors where the window allows, centred.
TEST_F(Window, AGraphicsModeIsShownAtWholeFactors) {
  SetMode(0x12);
  for (int i = 0; i < 480; ++i) PlanarPixel(i, i, static_cast<uint8_t>(1 + i % 15));
  PlanarPixel(639, 0, 14);
  pc::kWindowDevice.service(true);
  int width = 0, height = 0;
  std::vector<uint8_t> picture = Picture(&width, &height);
  const Blocks cases[] = {
      {640, 480, 0, 0, 1, 1},
      {1280, 960, 0, 0, 2, 2},
      {700, 500, 30, 10, 1, 1},    // not enough for twice: once, black around
      {1400, 1000, 60, 20, 2, 2},
  };
  for (const Blocks& b : cases) ExpectBlocks(picture, width, height, b);
}

// 350 lines by whole factors: twice across and three times down keep near 4:3.
TEST_F(Window, FewerLinesTakeFactorsNear4To3) {
  SetMode(0x10);
  for (int x = 0; x < 640; ++x) PlanarPixel(x, 100, 15);
  for (int y = 0; y < 350; ++y) PlanarPixel(y + 100, y, 12);
  int width = 0, height = 0;
  std::vector<uint8_t> picture = Picture(&width, &height);
  ExpectBlocks(picture, width, height, {1280, 1050, 0, 0, 2, 3});
  ExpectBlocks(picture, width, height, {1300, 1100, 10, 25, 2, 3});
}

// Where no whole factors keep the shape, 350 lines fill the 4:3 area: a line
// one pixel high lands where its share of the height says, a line or two high.
TEST_F(Window, ElseFewerLinesAreStretchedTo4To3) {
  SetMode(0x10);
  for (int x = 0; x < 640; ++x) PlanarPixel(x, 100, 15);
  std::vector<uint8_t> shown = ShownAt(640, 480);
  std::vector<int> white_rows;
  for (int y = 0; y < 480; ++y)
    if (shown[(static_cast<std::size_t>(y) * 640 + 320) * 3] == 0xFF) white_rows.push_back(y);
  ASSERT_FALSE(white_rows.empty());
  EXPECT_LE(white_rows.size(), 2u);
  EXPECT_GE(white_rows.front(), 100 * 480 / 350 - 1);
  EXPECT_LE(white_rows.back(), 101 * 480 / 350);
}

// A window smaller than the screen: lines one pixel thin and a single dot
// stay, in their colours.
TEST_F(Window, AShrunkScreenKeepsThinLines) {
  SetMode(0x12);
  for (int x = 0; x < 640; ++x) PlanarPixel(x, 101, 15);
  for (int y = 0; y < 480; ++y) PlanarPixel(333, y, 12);
  PlanarPixel(7, 7, 10);
  std::vector<uint8_t> shown = ShownAt(320, 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      // Where the lines cross, red covers two of the four pixels, white one.
      int want = x == 166 ? 12 : y == 50 ? 15 : (x == 3 && y == 3) ? 10 : 0;
      const uint8_t* got = &shown[(static_cast<std::size_t>(y) * 320 + x) * 3];
      ASSERT_TRUE(got[0] == pc::kPalette[want][0] && got[1] == pc::kPalette[want][1] &&
                  got[2] == pc::kPalette[want][2])
          << "at " << x << "," << y;
    }
}

// The text screen, 640 x 400, drawn with the adapter's set and shown at
// whole factors: in a 640 x 480 window once, with black bands above and below.
TEST_F(Window, TextModeIsDrawnWithTheAdaptersSet) {
  SetMode(0x12);
  PlanarPixel(5, 5, 15);
  ShownAt(640, 480);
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
  ExpectBlocks(picture, picture_width, picture_height, {640, 480, 0, 40, 1, 1});
  ExpectBlocks(picture, picture_width, picture_height, {1280, 800, 0, 0, 2, 2});
}

TEST_F(Window, AWaitWithoutKeysEndsInItsTime) {
  SetMode(0x12);
  EXPECT_EQ(pc::kWindowDevice.wait(5, true), pc::WaitResult::kTimeout);
}

// A key read that finds no key would wait for ever: it fails the test and
// gets a key no paste holds.
constexpr uint16_t kNoKey = 0xFFFF;
bool NoMoreKeys(int timeout_ms) {
  if (timeout_ms < 0) {
    ADD_FAILURE() << "a key read found no key: a key was lost";
    pc::PressKey(kNoKey);
  }
  return true;
}
void Nothing() {}
const pc::Frontend kReader = {"reader", Nothing, NoMoreKeys, Nothing, false};

// Text typed into the window faster than the program reads it reaches the
// program whole and in order.
TEST_F(Window, EveryKeyOfAPasteArrivesInOrder) {
  pc::ResetKeyboard();
  pc::SetFrontend(&kReader);
  for (std::size_t length : {1, 15, 16, 70, 1000}) {
    std::string utf8, expected;
    for (std::size_t i = 0; i < length; ++i) {
      utf8 += i % 7 == 3 ? "ж" : std::string(1, static_cast<char>('a' + i % 26));
      expected += i % 7 == 3 ? '\xA6' : static_cast<char>('a' + i % 26);
    }
    ASSERT_TRUE(pc::TypeIntoWindow(utf8));
    pc::kWindowDevice.service(false);
    std::string got;
    for (std::size_t i = 0; i < length; ++i) {
      pc::Registers r;
      r.ax = 0x0000;
      pc::Int16(r);
      got += static_cast<char>(r.al());
    }
    EXPECT_EQ(got, expected) << length;
  }
  pc::SetFrontend(nullptr);
  pc::ResetKeyboard();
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
