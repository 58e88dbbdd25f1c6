#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <utility>
#include <vector>

#include "dosgraphics/video.h"
#include "pc/machine/bus.h"
#include "pc/machine/memory.h"
#include "pc/machine/vga.h"
#include "pc/machine/video.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;
using pc::Adapter;

// The pixels that are not black, read from display memory as the frontends see it.
Pixels LitPixels() {
  std::vector<uint8_t> colours;
  int width = 0, height = 0;
  Pixels lit;
  if (!pc::RenderColours(colours, &width, &height)) return lit;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (colours[y * width + x]) lit.insert({x, y});
  return lit;
}

int Colour(int x, int y) {
  std::vector<uint8_t> colours;
  int width = 0, height = 0;
  if (!pc::RenderColours(colours, &width, &height)) return -1;
  return colours[y * width + x];
}

pc::Registers Bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::Int10(r);
  return r;
}

uint8_t GraphicsRegister(uint8_t index) {
  pc::OutByte(0x3CE, index);
  return pc::InByte(0x3CF);
}

int Lines(int mode) { return mode == VGAHI ? 480 : mode == EGAHI ? 350 : 200; }

// Display memory past the last row of the screen (rows a frontend never shows) is untouched.
bool NothingBelowTheScreen(int mode) {
  if (mode != CGAHI) {
    for (int i = Lines(mode) * 80; i < pc::kPlaneBytes; ++i)
      if (pc::vga::planes[i]) return false;
    return true;
  }
  const int bank = Lines(mode) / 2 * 80;
  for (int i = 0; i < 0x8000; ++i)
    if ((i % 0x2000 >= bank || i >= 0x4000) && pc::TextMemory()[i]) return false;
  return true;
}

class Video : public ::testing::Test {
 protected:
  void SetUp() override { Install(Adapter::kVga); }

  void Install(Adapter adapter) {
    pc::SetAdapter(adapter);
    CurrentVideoMode = 3;
    VideoDriver = {nullptr, nullptr, nullptr, nullptr, nullptr};
    pc::ResetDisplayMemoryCounters();
  }

  void Graphics(int mode) {
    ASSERT_EQ(SetGraphicsMode(mode), mode);
    pc::ResetDisplayMemoryCounters();
  }
};

// ---- Detection and modes ----

struct AdapterCase {
  Adapter adapter;
  int best;
};

TEST_F(Video, DetectionFindsTheBestModeOfEachAdapter) {
  const AdapterCase cases[] = {
      {Adapter::kVga, VGAHI}, {Adapter::kVgaMono, 3}, {Adapter::kEga, EGAHI},
      {Adapter::kEga64, CGAHI}, {Adapter::kCga, CGAHI}, {Adapter::kMono, 3},
      {Adapter::kMcga, 3},
  };
  for (const AdapterCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    Install(c.adapter);
    EXPECT_EQ(DetectVideoMode(), c.best);
    // Every mode up to the best is accepted, every one above refused.
    for (int mode : {VGAHI, EGAHI, CGAHI}) {
      Install(c.adapter);
      int result = SetGraphicsMode(mode);
      EXPECT_EQ(result, mode <= c.best ? mode : -1) << "mode " << mode;
      EXPECT_EQ(CurrentVideoMode, mode <= c.best ? mode : 3);
      if (result > 0) {
        EXPECT_EQ(GetVideoMode(), mode);
      }
    }
    EXPECT_EQ(SetGraphicsMode(3), 3);
  }
}

TEST_F(Video, DetectionByTheEquipmentByteWithoutEgaOrCombinationService) {
  Install(Adapter::kCga);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x10) & 0x30, 0x20);
  EXPECT_EQ(DetectVideoMode(), CGAHI);
  Install(Adapter::kMono);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x10) & 0x30, 0x30);
  EXPECT_EQ(DetectVideoMode(), 3);
  // The byte decides: a colour display on the same adapter gives CGAHI.
  pc::WriteMemory(0x40, 0x10, 0x20);
  EXPECT_EQ(DetectVideoMode(), CGAHI);
}

TEST_F(Video, RefusedModesChangeNothing) {
  Install(Adapter::kEga);
  Graphics(EGAHI);
  VideoDriver.PutPixel(5, 5, 4);
  auto driver = VideoDriver;
  uint64_t changes = pc::ScreenChanges();
  EXPECT_EQ(SetGraphicsMode(VGAHI), -1);
  EXPECT_EQ(GetVideoMode(), EGAHI);
  EXPECT_EQ(CurrentVideoMode, EGAHI);
  EXPECT_EQ(VideoDriver.PutPixel, driver.PutPixel);
  EXPECT_EQ(pc::ScreenChanges(), changes);
  EXPECT_EQ(Colour(5, 5), 4);

  Install(Adapter::kVga);
  EXPECT_EQ(SetGraphicsMode(4), -2);
  EXPECT_EQ(SetGraphicsMode(19), -1);  // above the best mode: refused before the number is looked at
  EXPECT_EQ(SetGraphicsMode(-1), -2);
  EXPECT_EQ(CurrentVideoMode, 3);
  EXPECT_EQ(VideoDriver.PutPixel, nullptr);
  EXPECT_EQ(GetVideoMode(), 3);
}

TEST_F(Video, SetTextModeKeepsOrClearsAndClearsTheKeepBit) {
  uint8_t* text = pc::TextMemory();
  text[0] = 'A';
  // Already in mode 3 and not forced: nothing at all, not even 0040:0087.
  pc::WriteMemory(0x40, 0x87, 0xE0);
  uint64_t changes = pc::ScreenChanges();
  SetTextMode(3, 0);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x87), 0xE0);
  EXPECT_EQ(pc::ScreenChanges(), changes);
  EXPECT_EQ(text[0], 'A');
  pc::WriteMemory(0x40, 0x87, 0x60);

  // From graphics, not forced: text again with display memory kept.
  Graphics(VGAHI);
  VideoDriver.PutPixel(1, 1, 2);
  SetTextMode(3, 0);
  EXPECT_EQ(GetVideoMode(), 3);
  EXPECT_EQ(text[0], 'A');
  EXPECT_EQ(pc::vga::PixelColour(1, 1), 2);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x87) & 0x80, 0);
  EXPECT_EQ(CurrentVideoMode, VGAHI);  // only SetGraphicsMode changes it

  // Forced: the screen is cleared.
  SetTextMode(3, 1);
  EXPECT_EQ(text[0], ' ');
  EXPECT_EQ(text[1], 0x07);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x87) & 0x80, 0);
}

// ---- Lines and pixels ----

struct LineCase {
  int mode;
  int x1, y1, x2, y2;
  Pixels lit;
};

TEST_F(Video, LinesLightTheirPixelsInEveryMode) {
  const Pixels forward = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  const Pixels cga_reverse = {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}};
  const Pixels row5 = {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}};
  const Pixels steep = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}};
  const LineCase cases[] = {
      {VGAHI, 0, 0, 4, 2, forward},  {VGAHI, 4, 2, 0, 0, forward},
      {EGAHI, 0, 0, 4, 2, forward},  {EGAHI, 4, 2, 0, 0, forward},
      {CGAHI, 0, 0, 4, 2, forward},  {CGAHI, 4, 2, 0, 0, cga_reverse},
      {VGAHI, 7, 9, 7, 9, {{7, 9}}}, {EGAHI, 7, 9, 7, 9, {{7, 9}}}, {CGAHI, 7, 9, 7, 9, {{7, 9}}},
      {VGAHI, 10, 5, 3, 5, row5},    {EGAHI, 10, 5, 3, 5, row5},    {CGAHI, 10, 5, 3, 5, row5},
      {VGAHI, 0, 0, 2, 4, steep},    {VGAHI, 2, 4, 0, 0, steep},    {CGAHI, 0, 0, 2, 4, steep},
      // A 45-degree line upwards, crossing a byte boundary.
      {VGAHI, 6, 3, 9, 0, {{6, 3}, {7, 2}, {8, 1}, {9, 0}}},
      {CGAHI, 6, 3, 9, 0, {{6, 3}, {7, 2}, {8, 1}, {9, 0}}},
      // Dots in the last corner and off the screen; lines cut at its edges.
      {VGAHI, 639, 479, 639, 479, {{639, 479}}}, {EGAHI, 639, 349, 639, 349, {{639, 349}}},
      {VGAHI, -3, 5, -3, 5, {}},     {EGAHI, 5, 350, 5, 350, {}},
      {VGAHI, -2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}}, {EGAHI, 637, 349, 640, 350, {{637, 349}, {638, 349}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " (" << c.x1 << "," << c.y1 << ")-("
                                      << c.x2 << "," << c.y2 << ")");
    Install(Adapter::kVga);
    Graphics(c.mode);
    VideoDriver.DrawLine(c.x1, c.y1, c.x2, c.y2, 15);
    EXPECT_EQ(LitPixels(), c.lit);
  }
}

// With the controller set otherwise than the drivers keep it (Set/Reset on
// some planes only, another plane read), a line still writes what its pixels
// written one at a time write, over a screen drawn on.
TEST_F(Video, LinesFollowTheControllerAsItIsSet) {
  struct Line { int16_t x1, y1, x2, y2; };
  const Line lines[] = {{3, 10, 40, 25}, {40, 5, 45, 60}, {100, 9, 9, 12}, {-5, 300, 20, 490}, {7, 7, 7, 7}};
  std::vector<uint32_t> pictures[2];
  for (int single = 0; single < 2; ++single) {
    Graphics(VGAHI);
    std::vector<Pixels> shapes;
    for (const Line& l : lines) {  // each line's pixels, as the driver draws them
      VideoDriver.DrawLine(l.x1, l.y1, l.x2, l.y2, 15);
      shapes.push_back(LitPixels());
      std::fill(pc::vga::planes, pc::vga::planes + pc::kPlaneBytes, 0u);
    }
    for (int16_t y = 0; y < 480; y += 3) VideoDriver.FillSpan(static_cast<int16_t>(y % 17), 600, y, static_cast<int16_t>(y % 16));
    pc::OutWord(0x3CE, 0x0501);  // Enable Set/Reset: planes 0 and 2
    pc::OutWord(0x3CE, 0x0204);  // Read Map Select: plane 2
    for (size_t i = 0; i < std::size(lines); ++i) {
      const Line& l = lines[i];
      if (!single) VideoDriver.DrawLine(l.x1, l.y1, l.x2, l.y2, 9);
      for (const auto& p : shapes[i])
        if (single) VideoDriver.PutPixel(static_cast<int16_t>(p.first), static_cast<int16_t>(p.second), 9);
    }
    pictures[single].assign(pc::vga::planes, pc::vga::planes + pc::kPlaneBytes);
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST_F(Video, FlatLineWritesEachByteOnce) {
  for (int mode : {VGAHI, EGAHI}) {
    Graphics(mode);
    VideoDriver.DrawLine(10, 5, 3, 5, 9);
    EXPECT_EQ(pc::DisplayMemoryWrites(), 2u);  // x = 3..7 and x = 8..10
    EXPECT_EQ(pc::DisplayMemoryReads(), 2u);
    // A pixel costs one latch read and one write.
    pc::ResetDisplayMemoryCounters();
    VideoDriver.PutPixel(100, 100, 3);
    EXPECT_EQ(pc::DisplayMemoryReads(), 1u);
    EXPECT_EQ(pc::DisplayMemoryWrites(), 1u);
  }
}

// A span fill leaves display memory exactly as the same pixels set one by one,
// over a screen already drawn on, and writes each whole byte once.
TEST_F(Video, SpanFillIsTheSameAsItsPixels) {
  struct Span { int16_t left, right, y; uint64_t end_bytes, whole_bytes; };
  const Span spans[] = {
      {3, 5, 10, 1, 0},      // inside one byte
      {8, 15, 11, 1, 0},     // one whole byte, as an end
      {6, 9, 12, 2, 0},      // across two bytes
      {5, 30, 13, 2, 2},     // partial ends, whole bytes between
      {0, 639, 14, 2, 78},   // the whole row
      {-50, 20, 15, 2, 1},   // cut at the left edge
      {600, 900, 16, 2, 3},  // cut at the right edge
      {-9, -1, 17, 0, 0},    // off the screen
      {10, 20, -1, 0, 0},    // above it
  };
  for (int mode : {VGAHI, EGAHI, CGAHI}) {
    auto draw_background = [&] {
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 640; x += 3) VideoDriver.PutPixel(x, y, (x / 3 + y) % 16);
    };
    auto memory = [&] {
      if (mode == CGAHI) return std::vector<uint32_t>(pc::TextMemory(), pc::TextMemory() + 0x8000);
      return std::vector<uint32_t>(pc::vga::planes, pc::vga::planes + pc::kPlaneBytes);
    };
    for (int16_t colour : {0, 6, 15}) {
      for (const Span& span : spans) {
        Graphics(mode);
        draw_background();
        for (int x = span.left; x <= span.right; ++x) VideoDriver.PutPixel(x, span.y, colour);
        std::vector<uint32_t> expected = memory();
        Graphics(mode);
        draw_background();
        pc::ResetDisplayMemoryCounters();
        VideoDriver.FillSpan(span.left, span.right, span.y, colour);
        EXPECT_TRUE(memory() == expected) << mode << " " << span.left << ".." << span.right << " colour " << colour;
        // The two end bytes are read and written, the bytes between only written.
        EXPECT_EQ(pc::DisplayMemoryWrites(), span.end_bytes + span.whole_bytes) << mode << " " << span.left;
        EXPECT_EQ(pc::DisplayMemoryReads(), span.end_bytes) << mode << " " << span.left;
      }
    }
  }
}

TEST_F(Video, PixelsKeepTheirNeighboursAndTakeTheLowBitsOfTheColour) {
  Graphics(VGAHI);
  VideoDriver.DrawLine(0, 0, 15, 0, 14);
  VideoDriver.PutPixel(3, 0, 17);     // draws like colour 1
  VideoDriver.PutPixel(4, 0, 0x10F);  // only the low byte counts: 15
  VideoDriver.DrawLine(8, 0, 9, 0, 17);
  const int expected[16] = {14, 14, 14, 1, 15, 14, 14, 14, 1, 1, 14, 14, 14, 14, 14, 14};
  for (int x = 0; x < 16; ++x) EXPECT_EQ(Colour(x, 0), expected[x]) << "x " << x;
  EXPECT_EQ(Colour(16, 0), 0);
}

TEST_F(Video, CgaColourZeroClearsAnyOtherSets) {
  Graphics(CGAHI);
  VideoDriver.DrawLine(0, 1, 9, 1, 1);
  VideoDriver.PutPixel(2, 1, 0);
  VideoDriver.PutPixel(3, 1, 256);  // low byte 0
  VideoDriver.PutPixel(4, 1, 0);
  VideoDriver.PutPixel(4, 1, 255);
  VideoDriver.DrawLine(6, 1, 7, 1, 0);
  EXPECT_EQ(LitPixels(), (Pixels{{0, 1}, {1, 1}, {4, 1}, {5, 1}, {8, 1}, {9, 1}}));
  // Odd rows are in the second bank.
  EXPECT_EQ(pc::TextMemory()[0x2000], 0xCC);
  EXPECT_EQ(pc::TextMemory()[0], 0);
}

TEST_F(Video, EndGraphicsResetsTheControllerOnlyInPlanarModes) {
  Graphics(EGAHI);
  VideoDriver.DrawLine(0, 0, 30, 7, 5);
  EXPECT_EQ(GraphicsRegister(1), 0x0F);
  EndGraphics();
  EXPECT_EQ(GraphicsRegister(8), 0xFF);
  EXPECT_EQ(GraphicsRegister(1), 0x00);
  EXPECT_EQ(GetVideoMode(), EGAHI);

  for (int mode : {int{CGAHI}, 3}) {
    Graphics(mode);
    pc::OutWord(0x3CE, 0x5508);
    pc::OutWord(0x3CE, 0x0301);
    EndGraphics();
    EXPECT_EQ(GraphicsRegister(8), 0x55);
    EXPECT_EQ(GraphicsRegister(1), 0x03);
  }
}

// A line cut by the screen's edges lights what the whole line lights inside
// the screen; the whole line is drawn moved into the screen to know that.
TEST_F(Video, LinesAndPixelsAreCutAtEveryEdge) {
  for (int mode : {VGAHI, EGAHI, CGAHI}) {
    int last = Lines(mode) - 1;
    const int lines[][4] = {
        {-5, 10, 5, 10},   {-20, 3, 6, 12},         {635, 20, 645, 20},  {630, 4, 660, 9},
        {10, -3, 10, 3},   {-4, -7, 3, 9},          {9, last - 2, 9, last + 2},
        {600, last - 5, 700, last + 5},             {-30, last + 3, 30, last - 3},
        {-100, -100, -1, -1}, {640, 0, 700, 50},    {5, last + 1, 50, last + 1},
    };
    for (const auto& l : lines) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " (" << l[0] << "," << l[1] << ")-("
                                        << l[2] << "," << l[3] << ")");
      int shift_x = 320 - (l[0] + l[2]) / 2, shift_y = Lines(mode) / 2 - (l[1] + l[3]) / 2;
      Install(Adapter::kVga);
      Graphics(mode);
      VideoDriver.DrawLine(l[0] + shift_x, l[1] + shift_y, l[2] + shift_x, l[3] + shift_y, 15);
      Pixels expected;
      for (auto [x, y] : LitPixels()) {
        int ox = x - shift_x, oy = y - shift_y;
        if (ox >= 0 && ox < 640 && oy >= 0 && oy <= last) expected.insert({ox, oy});
      }
      Install(Adapter::kVga);
      Graphics(mode);
      VideoDriver.DrawLine(l[0], l[1], l[2], l[3], 15);
      EXPECT_EQ(LitPixels(), expected);
      EXPECT_TRUE(NothingBelowTheScreen(mode));
    }
    // Pixels just outside each edge are left out without touching memory.
    Install(Adapter::kVga);
    Graphics(mode);
    const int outside[][2] = {{-1, 0}, {640, 0}, {0, -1}, {0, last + 1}, {-32768, 32767}};
    for (const auto& p : outside) VideoDriver.PutPixel(p[0], p[1], 15);
    EXPECT_EQ(pc::DisplayMemoryWrites(), 0u);
    EXPECT_TRUE(LitPixels().empty());
    // The longest line there is does not write outside the screen.
    VideoDriver.DrawLine(-32768, -32768, 32767, 32767, 15);
    VideoDriver.DrawLine(32767, -32768, -32768, 32767, 15);
    EXPECT_TRUE(LitPixels().count({0, 0}));
    EXPECT_TRUE(NothingBelowTheScreen(mode));
  }
}

// ---- The graphics controller ----

class GraphicsController : public Video {
 protected:
  void SetUp() override {
    Video::SetUp();
    Bios(0x0012);
  }
  // The four plane bytes at an offset, read through Read Map Select.
  std::vector<int> Planes(uint16_t offset) {
    std::vector<int> bytes;
    for (uint8_t p = 0; p < 4; ++p) {
      pc::OutWord(0x3CE, static_cast<uint16_t>(p << 8 | 4));
      bytes.push_back(pc::ReadMemory(0xA000, offset));
    }
    pc::OutWord(0x3CE, 0x0004);
    return bytes;
  }
  // Gives each plane its byte at an offset, one pixel colour at a time.
  void FillPlanes(uint16_t offset, std::vector<int> bytes) {
    pc::OutWord(0x3CE, 0x0F01);
    for (int bit = 0; bit < 8; ++bit) {
      int colour = 0;
      for (int p = 0; p < 4; ++p) colour |= (bytes[p] >> (7 - bit) & 1) << p;
      pc::OutWord(0x3CE, static_cast<uint16_t>(colour << 8 | 0));
      pc::OutWord(0x3CE, static_cast<uint16_t>((0x80 >> bit) << 8 | 8));
      pc::ReadMemory(0xA000, offset);
      pc::WriteMemory(0xA000, offset, 0);
    }
  }
};

TEST_F(GraphicsController, RegistersTakeIndexAndValueFromAWordWrite) {
  pc::OutWord(0x3CE, 0x0F01);
  EXPECT_EQ(pc::InByte(0x3CE), 1);
  EXPECT_EQ(pc::InByte(0x3CF), 0x0F);
  pc::OutByte(0x3CE, 8);
  pc::OutByte(0x3CF, 0x24);
  EXPECT_EQ(GraphicsRegister(8), 0x24);
  EXPECT_EQ(GraphicsRegister(1), 0x0F);
  // A mode switch puts them back.
  Bios(0x0012);
  EXPECT_EQ(GraphicsRegister(8), 0xFF);
  EXPECT_EQ(GraphicsRegister(1), 0x00);
}

TEST_F(GraphicsController, WriteModeZeroMixesSetResetCpuDataAndLatches) {
  struct Case {
    uint8_t enable, set_reset, mask, data;
    std::vector<int> planes;  // after writing over planes that held 0x0F, 0x33, 0x55, 0xFF
  };
  const Case cases[] = {
      {0x0, 0x0, 0xFF, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},  // CPU data to every plane
      {0xF, 0x9, 0xFF, 0x00, {0xFF, 0x00, 0x00, 0xFF}},  // the colour to every plane
      {0xF, 0x9, 0x81, 0x00, {0x8F, 0x32, 0x54, 0xFF}},  // only the masked bits change
      {0x3, 0x1, 0xF0, 0xAA, {0xFF, 0x03, 0xA5, 0xAF}},  // planes 0, 1 set/reset; 2, 3 the data
      {0xF, 0x7, 0x00, 0x00, {0x0F, 0x33, 0x55, 0xFF}},  // no bits: the latches come back
  };
  // A read and a write, or one access that does both: the same planes and latches.
  for (bool modify : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "enable " << int(c.enable) << " mask " << int(c.mask)
                                        << (modify ? " modify" : " read, write"));
      FillPlanes(40, {0x0F, 0x33, 0x55, 0xFF});
      ASSERT_EQ(Planes(40), (std::vector<int>{0x0F, 0x33, 0x55, 0xFF}));
      pc::OutWord(0x3CE, static_cast<uint16_t>(c.enable << 8 | 1));
      pc::OutWord(0x3CE, static_cast<uint16_t>(c.set_reset << 8 | 0));
      pc::OutWord(0x3CE, static_cast<uint16_t>(c.mask << 8 | 8));
      if (modify) {
        int read = -1;
        pc::ModifyMemory(0xA000, 40, [&](uint8_t b) {
          read = b;
          return c.data;
        });
        EXPECT_EQ(read, 0x0F);  // plane 0, as Read Map Select says
      } else {
        pc::ReadMemory(0xA000, 40);
        pc::WriteMemory(0xA000, 40, c.data);
      }
      // The latches still hold the byte read: a write with no bits masked in copies them.
      pc::OutWord(0x3CE, 0x0008);
      pc::WriteMemory(0xA000, 41, 0);
      EXPECT_EQ(Planes(41), (std::vector<int>{0x0F, 0x33, 0x55, 0xFF}));
      pc::OutWord(0x3CE, 0xFF08);
      EXPECT_EQ(Planes(40), c.planes);
    }
}

TEST_F(GraphicsController, LatchesCarryAReadToTheNextWrite) {
  pc::OutWord(0x3CE, 0x0F01);
  pc::OutWord(0x3CE, 0x0600);  // colour 6: planes 1 and 2
  pc::WriteMemory(0xA000, 0, 0);
  // Bit Mask 0: a write copies the latches of the last read, whatever the colour.
  pc::OutWord(0x3CE, 0x0008);
  pc::OutWord(0x3CE, 0x0900);
  pc::ReadMemory(0xA000, 0);
  pc::WriteMemory(0xA000, 1000, 0x12);
  EXPECT_EQ(Planes(1000), (std::vector<int>{0x00, 0xFF, 0xFF, 0x00}));
  // A read returns the plane chosen by Read Map Select.
  pc::OutWord(0x3CE, 0x0104);
  EXPECT_EQ(pc::ReadMemory(0xA000, 0), 0xFF);
  pc::OutWord(0x3CE, 0x0304);
  EXPECT_EQ(pc::ReadMemory(0xA000, 0), 0x00);
  // The same memory through another segment:offset.
  pc::OutWord(0x3CE, 0x0104);
  EXPECT_EQ(pc::ReadMemory(0xA03E, 1000 - 0x3E0), 0xFF);
}

TEST_F(GraphicsController, AccessesAreCountedUntilReset) {
  pc::ResetDisplayMemoryCounters();
  pc::ReadMemory(0xA000, 1);
  pc::ReadMemory(0xA000, 2);
  pc::WriteMemory(0xA000, 3, 0);
  pc::WriteMemory(0xB800, 0, 'x');
  pc::ReadMemory(0x40, 0x10);  // not display memory
  EXPECT_EQ(pc::DisplayMemoryReads(), 2u);
  EXPECT_EQ(pc::DisplayMemoryWrites(), 2u);
  // One access that reads and writes counts as both, in the planes and in text memory.
  auto same = [](uint8_t b) { return b; };
  pc::ModifyMemory(0xA000, 4, same);
  pc::ModifyMemory(0xB800, 2, same);
  pc::ModifyMemory(0x40, 0x10, same);
  EXPECT_EQ(pc::DisplayMemoryReads(), 4u);
  EXPECT_EQ(pc::DisplayMemoryWrites(), 4u);
  pc::ResetDisplayMemoryCounters();
  EXPECT_EQ(pc::DisplayMemoryReads(), 0u);
  EXPECT_EQ(pc::DisplayMemoryWrites(), 0u);
}

// ---- The video BIOS ----

struct BiosCase {
  Adapter adapter;
  uint8_t initial_mode;
  uint8_t equipment_display;  // bits 4-5 of 0040:0010
  uint8_t char_height;
  int combination;            // BL of AX=1A00h, -1 when the service is absent
  int memory_code;            // BL of AH=12h BL=10h, -1 when absent
  int mono;                   // BH of the same
};

TEST_F(Video, EachAdapterAnswersTheBiosAsItsKind) {
  const BiosCase cases[] = {
      {Adapter::kVga, 3, 0x20, 16, 0x08, 3, 0},   {Adapter::kVgaMono, 7, 0x30, 16, 0x07, 3, 1},
      {Adapter::kEga, 3, 0x20, 14, -1, 3, 0},     {Adapter::kEga64, 3, 0x20, 14, -1, 0, 0},
      {Adapter::kCga, 3, 0x20, 8, -1, -1, 0},     {Adapter::kMono, 7, 0x30, 14, -1, -1, 0},
      {Adapter::kMcga, 3, 0x20, 16, 0x0C, -1, 0},
  };
  for (const BiosCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    Install(c.adapter);
    pc::Registers mode = Bios(0x0F00);
    EXPECT_EQ(mode.al(), c.initial_mode);
    EXPECT_EQ(mode.ah(), 80);
    EXPECT_EQ(mode.bh(), 0);
    EXPECT_EQ(pc::ReadMemory(0x40, 0x10) & 0x30, c.equipment_display);
    EXPECT_EQ(pc::ReadMemory(0x40, 0x85) | pc::ReadMemory(0x40, 0x86) << 8, c.char_height);

    pc::Registers combination = Bios(0x1A00);
    if (c.combination < 0) {
      EXPECT_EQ(combination.ax, 0x1A00);
    } else {
      EXPECT_EQ(combination.al(), 0x1A);
      EXPECT_EQ(combination.bl(), c.combination);
    }
    pc::Registers ega = Bios(0x1200, 0xFF10);
    if (c.memory_code < 0) {
      EXPECT_EQ(ega.bx, 0xFF10);
    } else {
      EXPECT_EQ(ega.bl(), c.memory_code);
      EXPECT_EQ(ega.bh(), c.mono);
      EXPECT_EQ(ega.cx & 0x0F, c.mono ? 0x0B : 0x09);
    }
  }
}

TEST_F(Video, ModeSwitchRefusesWhatTheAdapterCannotShow) {
  struct Case {
    Adapter adapter;
    uint8_t mode;
    bool shown;
  };
  const Case cases[] = {
      {Adapter::kMono, 3, false},   {Adapter::kMono, 6, false},  {Adapter::kCga, 7, false},
      {Adapter::kCga, 0x10, false}, {Adapter::kEga, 0x12, false}, {Adapter::kEga, 7, false},
      {Adapter::kEga64, 0x10, false}, {Adapter::kMcga, 0x10, false}, {Adapter::kVga, 0x13, false},
      {Adapter::kVga, 7, true},     {Adapter::kEga, 0x10, true}, {Adapter::kCga, 6, true},
      {Adapter::kMcga, 6, true},    {Adapter::kVgaMono, 0x12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.adapter) << " mode " << int(c.mode));
    Install(c.adapter);
    uint8_t before = Bios(0x0F00).al();
    pc::TextMemory()[0] = 'Z';
    Bios(c.mode);
    EXPECT_EQ(Bios(0x0F00).al(), c.shown ? c.mode : before);
    if (!c.shown) {
      EXPECT_EQ(pc::TextMemory()[0], 'Z');
    }
  }
}

TEST_F(Video, ModeSwitchClearsUnlessBit7AndReportsIt) {
  Bios(0x0012);
  pc::OutWord(0x3CE, 0x0F01);
  pc::OutWord(0x3CE, 0x0C00);
  pc::WriteMemory(0xA000, 10, 0);
  Bios(0x0092);  // keep memory
  EXPECT_EQ(pc::vga::PixelColour(80, 0), 12);
  EXPECT_EQ(Bios(0x0F00).al(), 0x92);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x87) & 0x80, 0x80);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x49), 0x12);
  Bios(0x0012);
  EXPECT_EQ(pc::vga::PixelColour(80, 0), 0);
  EXPECT_EQ(Bios(0x0F00).al(), 0x12);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x87) & 0x80, 0);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x85), 16);
  Bios(0x0010);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x85), 14);

  // Text modes are cleared to grey blanks, mode 6 to black.
  pc::TextMemory()[100] = 'q';
  Bios(0x0006);
  EXPECT_EQ(pc::TextMemory()[100], 0);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x85), 8);
  Bios(0x0003);
  EXPECT_EQ(pc::TextMemory()[100], ' ');
  EXPECT_EQ(pc::TextMemory()[101], 0x07);
}

TEST_F(Video, CursorShapeAndPositionLiveInTheBiosDataArea) {
  Bios(0x0200, 0x0000, 0, 0x1705);  // row 23, column 5
  Bios(0x0100, 0, 0x2000);          // hidden
  pc::Registers where = Bios(0x0300);
  EXPECT_EQ(where.dx, 0x1705);
  EXPECT_EQ(where.cx, 0x2000);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x50), 5);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x51), 23);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x61), 0x20);
  int column = 0, row = 0;
  pc::CursorPosition(&column, &row);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(row, 23);
  EXPECT_FALSE(pc::CursorVisible());
  Bios(0x0100, 0, 0x0607);
  EXPECT_TRUE(pc::CursorVisible());
  // Each page has its own position.
  Bios(0x0200, 0x0100, 0, 0x0102);
  EXPECT_EQ(Bios(0x0300, 0x0100).dx, 0x0102);
  EXPECT_EQ(Bios(0x0300, 0x0000).dx, 0x1705);
  // A mode switch homes the cursor.
  Bios(0x0003);
  EXPECT_EQ(Bios(0x0300).dx, 0);
}

TEST_F(Video, UserFontIsKeptUntilTheNextModeSwitch) {
  std::vector<uint8_t> glyphs(256 * 16);
  for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(pc::UserFont(), nullptr);
  pc::Registers r;
  r.ax = 0x1100;
  r.bx = 0x1000;  // 16 lines, block 0
  r.cx = 256;
  r.dx = 0;
  r.es_bp = glyphs.data();
  pc::Int10(r);
  ASSERT_NE(pc::UserFont(), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(pc::UserFont(), pc::UserFont() + glyphs.size()), glyphs);
  EXPECT_EQ(pc::CharacterHeight(), 16);
  Bios(0x0003);
  EXPECT_EQ(pc::UserFont(), nullptr);
}

TEST_F(Video, RenderShowsGraphicsModesInThePalette) {
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  EXPECT_FALSE(pc::RenderGraphics(rgb, &width, &height));

  const int modes[][2] = {{VGAHI, 480}, {EGAHI, 350}, {CGAHI, 200}};
  for (const auto& m : modes) {
    Graphics(m[0]);
    VideoDriver.PutPixel(639, m[1] - 1, 9);
    VideoDriver.PutPixel(1, 2, 6);
    ASSERT_TRUE(pc::RenderGraphics(rgb, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, m[1]);
    ASSERT_EQ(rgb.size(), 640u * m[1] * 3);
    auto at = [&](int x, int y) {
      const uint8_t* p = &rgb[(y * 640 + x) * 3];
      return p[0] << 16 | p[1] << 8 | p[2];
    };
    bool cga = m[0] == CGAHI;
    EXPECT_EQ(at(639, m[1] - 1), cga ? 0xFFFFFF : 0x5555FF);
    EXPECT_EQ(at(1, 2), cga ? 0xFFFFFF : 0xAA5500);
    EXPECT_EQ(at(0, 0), 0x000000);
  }
}

TEST_F(Video, ScreenChangesGrowWithWhatAFrontendMustRedraw) {
  uint64_t start = pc::ScreenChanges();
  pc::ReadMemory(0xB800, 0);
  pc::ReadMemory(0xA000, 0);
  Bios(0x0300);
  EXPECT_EQ(pc::ScreenChanges(), start);
  pc::WriteMemory(0xB800, 0, 'a');
  EXPECT_GT(pc::ScreenChanges(), start);
  start = pc::ScreenChanges();
  Bios(0x0200, 0, 0, 0x0101);
  EXPECT_GT(pc::ScreenChanges(), start);
  start = pc::ScreenChanges();
  Bios(0x0012);
  EXPECT_GT(pc::ScreenChanges(), start);
}

TEST(AdapterNames, NamesOfVdAdapter) {
  const std::pair<const char*, Adapter> names[] = {
      {"vga", Adapter::kVga},   {"vga-mono", Adapter::kVgaMono}, {"ega", Adapter::kEga},
      {"ega64", Adapter::kEga64}, {"cga", Adapter::kCga},        {"mono", Adapter::kMono},
      {"mcga", Adapter::kMcga},
  };
  for (auto [name, adapter] : names) {
    Adapter found = Adapter::kMono;
    EXPECT_TRUE(pc::AdapterFromName(name, &found)) << name;
    EXPECT_EQ(found, adapter) << name;
  }
  Adapter upper = Adapter::kMono;
  EXPECT_TRUE(pc::AdapterFromName("VGA-Mono", &upper));
  EXPECT_EQ(upper, Adapter::kVgaMono);
  Adapter unchanged = Adapter::kCga;
  EXPECT_FALSE(pc::AdapterFromName("hercules", &unchanged));
  EXPECT_FALSE(pc::AdapterFromName("vga ", &unchanged));
  EXPECT_EQ(unchanged, Adapter::kCga);
}

}  // namespace
