/*
 * Puts known contents on the emulated screen, writes a snapshot and checks the file. The graphics
 * and text mode tests set a mode through Int10, write video memory, and compare pixels of the PNG
 * read back by SnapshotPicture; another reads the screen as lines of text. The last test runs a
 * whole small program in a child process to check that its end writes the snapshot.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine/bus.h"
#include "pc/host/program.h"
#include "pc/machine/memory.h"
#include "pc/machine/registers.h"
#include "pc/machine/romfont.h"
#include "pc/host/snapshot.h"
#include "pc/machine/video.h"
#include "tests/support.h"

namespace {

using testing_support::ScratchDir;

using testing_support::Picture;
using testing_support::ReadPng;

// The screen written by the snapshot and read back.
bool SnapshotPicture(const std::string& path, Picture* p) { return pc::WriteSnapshot(path) && ReadPng(path, p); }

void SetMode(uint8_t mode) {
  pc::Registers r;
  // The mode number fills AL and leaves AH at 0, the BIOS function that sets the video mode.
  r.ax = mode;
  pc::Int10(r);
}

// One pixel of a planar mode, through the graphics controller as a driver sets it.
void PlanarPixel(int x, int y, uint8_t colour) {
  pc::OutWord(0x3CE, 0x0F01);                                  // Enable Set/Reset: all planes
  pc::OutWord(0x3CE, static_cast<uint16_t>(colour << 8 | 0));  // Set/Reset: the colour
  // Register 8 is the bit mask: only the bit of this pixel may change. For x = 639 it is 0x80 >> 7
  // = 0x01.
  pc::OutWord(0x3CE, static_cast<uint16_t>((0x80 >> (x % 8)) << 8 | 8));
  auto offset = static_cast<uint16_t>(y * 80 + x / 8);
  pc::ReadMemory(0xA000, offset);  // loads the latches
  // The value written does not matter, since Set/Reset supplies the colour on all planes. The
  // other seven pixels of the byte come from the latches, which is why the read has to come first.
  pc::WriteMemory(0xA000, offset, 0xFF);
}

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kBrown = 0xAA5500, kLightRed = 0xFF5555,
                   kYellow = 0xFFFF55, kWhite = 0xFFFFFF;

class Snapshot : public ::testing::Test {
 protected:
  // Runs before each test, so the adapter does not depend on the test that ran before.
  void SetUp() override { pc::SetAdapter(pc::Adapter::kVga); }
  ScratchDir dir;
};

TEST_F(Snapshot, AGraphicsModeIsOnePixelPerScreenPixel) {
  SetMode(0x12);
  PlanarPixel(0, 0, 1);
  PlanarPixel(639, 0, 6);
  PlanarPixel(320, 240, 12);
  PlanarPixel(639, 479, 15);
  std::string path = dir / "vga.png";
  Picture p;
  ASSERT_TRUE(SnapshotPicture(path, &p));
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  EXPECT_EQ(p.At(0, 0), kBlue);
  EXPECT_EQ(p.At(639, 0), kBrown);
  EXPECT_EQ(p.At(320, 240), kLightRed);
  EXPECT_EQ(p.At(639, 479), kWhite);
  // Counting the whole picture shows that nothing but the four dots was drawn.
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) lit += p.At(x, y) != kBlack;
  EXPECT_EQ(lit, 4);
}

TEST_F(Snapshot, Mode10hIs350LinesHigh) {
  SetMode(0x10);
  PlanarPixel(7, 349, 14);
  std::string path = dir / "ega.png";
  Picture p;
  ASSERT_TRUE(SnapshotPicture(path, &p));
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 350);
  EXPECT_EQ(p.At(7, 349), kYellow);
  EXPECT_EQ(p.At(6, 349), kBlack);
}

TEST_F(Snapshot, CgaModeSixIsBlackAndWhite) {
  SetMode(0x06);
  // One bit is one pixel here, with the highest bit leftmost.
  pc::WriteMemory(0xB800, 0x0000, 0x80);  // row 0, the first pixel
  pc::WriteMemory(0xB800, 0x2000, 0x01);  // row 1 (the odd bank), the eighth
  std::string path = dir / "cga.png";
  Picture p;
  ASSERT_TRUE(SnapshotPicture(path, &p));
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 200);
  EXPECT_EQ(p.At(0, 0), kWhite);
  EXPECT_EQ(p.At(1, 0), kBlack);
  EXPECT_EQ(p.At(7, 1), kWhite);
  EXPECT_EQ(p.At(0, 1), kBlack);
}

TEST_F(Snapshot, TextModeWithoutAUserFontIsDrawnWithTheAdaptersSet) {
  SetMode(0x03);
  uint8_t* cells = pc::TextMemory();
  // Row 2, column 5 is cell 165, so its character is at byte 330 and its attribute at 331.
  cells[(2 * 80 + 5) * 2] = 0xC9;  // ╔
  cells[(2 * 80 + 5) * 2 + 1] = 0x4E;  // yellow on red
  std::string path = dir / "text.png";
  Picture p;
  ASSERT_TRUE(SnapshotPicture(path, &p));
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  const uint8_t* glyph = pc::RomFont(16) + 0xC9 * 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(p.At(5 * 8 + x, 2 * 16 + y), (glyph[y] >> (7 - x) & 1) ? kYellow : 0xAA0000u) << x << "," << y;
}

TEST_F(Snapshot, TextModeIsDrawnWithTheUserFont) {
  SetMode(0x03);
  // Glyph 'A' a frame: the top and bottom rows full, the others the outer columns.
  std::vector<uint8_t> font(256 * 16, 0);
  for (int y = 0; y < 16; ++y) font['A' * 16 + y] = (y == 0 || y == 15) ? 0xFF : 0x81;
  pc::Registers r;
  r.ax = 0x1110;
  // BH holds the glyph height, 16 rows; CX and DX ask for 256 glyphs from code 0.
  r.bx = 16 << 8;
  r.cx = 256;
  r.dx = 0;
  r.es_bp = font.data();
  pc::Int10(r);
  ASSERT_NE(pc::UserFont(), nullptr);
  uint8_t* cells = pc::TextMemory();
  cells[(1 * 80 + 2) * 2] = 'A';
  cells[(1 * 80 + 2) * 2 + 1] = 0x1E;  // yellow on blue
  std::string path = dir / "text.png";
  Picture p;
  ASSERT_TRUE(SnapshotPicture(path, &p));
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  const int x0 = 2 * 8, y0 = 1 * 16;
  EXPECT_EQ(p.At(x0, y0), kYellow);
  EXPECT_EQ(p.At(x0 + 7, y0 + 15), kYellow);
  EXPECT_EQ(p.At(x0 + 3, y0 + 15), kYellow);
  // Inside the frame the glyph is unlit, so the background of attribute 0x1E shows.
  EXPECT_EQ(p.At(x0 + 3, y0 + 7), kBlue);
  EXPECT_EQ(p.At(x0 + 7, y0 + 7), kYellow);
  EXPECT_EQ(p.At(x0 + 8, y0), kBlack);  // the next cell: a blank on black
  EXPECT_EQ(p.At(x0, y0 + 16), kBlack);
}

TEST_F(Snapshot, TheTextFormIsTheScreenAsLines) {
  uint8_t* cells = pc::TextMemory();
  const char* word = "\x84\xAE\xAC";  // "Дом" in CP866
  for (int i = 0; i < 3; ++i) cells[(24 * 80 + i) * 2] = static_cast<uint8_t>(word[i]);
  std::string path = dir / "screen.txt";
  ASSERT_TRUE(pc::WriteSnapshot(path));
  std::string text = testing_support::ReadFile(path);
  // The search starts before the final line break, so it finds the one that ends the line above.
  std::string last_line = text.substr(text.rfind('\n', text.size() - 2) + 1);
  // Three letters and 77 blanks make the 80 columns, with the CP866 codes turned into UTF-8.
  EXPECT_EQ(last_line, "Дом" + std::string(77, ' ') + "\n");
}

// A program that draws a dot and ends.
void RunToTheEnd(const std::string& snapshot) {
  // Both variables are set before PcStart. This runs in the child process of EXPECT_EXIT, so the
  // test program's own environment stays as it was.
  setenv("VD_SCREEN", "none", 1);
  setenv("VD_SNAPSHOT", snapshot.c_str(), 1);
  char name[] = "snapshot";
  char* argv[] = {name, nullptr};
  pc::PcStart(1, argv);
  SetMode(0x12);
  PlanarPixel(100, 200, 10);
  pc::PcExit(0);
}

// The end of a program writes the snapshot of VD_SNAPSHOT.
TEST_F(Snapshot, TheProgramsEndWritesIt) {
  std::string path = dir / "end.png";
  // The child shares no memory with the test, so the file is the only thing left to check
  // afterwards.
  EXPECT_EXIT(RunToTheEnd(path), ::testing::ExitedWithCode(0), "");
  Picture p;
  ASSERT_TRUE(ReadPng(path, &p));
  EXPECT_EQ(p.At(100, 200), 0x55FF55u);
  EXPECT_EQ(p.At(101, 200), kBlack);
}

}  // namespace
