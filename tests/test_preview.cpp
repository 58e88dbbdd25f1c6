/*
 * Tests thick lines, glyphs and whole previews by reading back the emulated display: its rendered
 * colours, raw memory, access counters and video mode. Several brush and glyph tests paint the
 * same scene twice, once with a plain reference routine and once with the routine under test, and
 * want identical display memory. The preview tests write a drawing into a scratch directory, check
 * it, and then run PreviewDrawing in this process. Adapter, video mode, chosen brush, settings,
 * frontend and counters are global, so the tests set what they rely on before they draw, and the
 * mode and brush must be chosen before a line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "converter/conversions.h"
#include "converter/settings.h"
#include "kit/kit.h"
#include "dosgraphics/glyph.h"
#include "dosgraphics/keyabort.h"
#include "converter/preview.h"
#include "dosgraphics/fonts/rasterfont.h"
#include "dosgraphics/thickline.h"
#include "dosgraphics/video.h"
#include "pc/machine/bus.h"
#include "pc/machine/frontend.h"
#include "pc/machine/interrupts.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/memory.h"
#include "pc/machine/timer.h"
#include "pc/machine/vga.h"
#include "pc/machine/video.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::ScratchDir;

// The screen as palette indices.
struct Screen {
  std::vector<uint8_t> colours;
  int width = 0, height = 0;
  // The picture is rendered once, at construction. Anything drawn later does not show in it, so a
  // test builds its Screen after the last drawing call it wants to examine.
  Screen() { pc::RenderColours(colours, &width, &height); }
  // Pixels lie row by row, so (x, y) is at y * width + x. Nothing checks the range: the caller
  // must keep x below width and y below height.
  int At(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
  int Lit() const {
    int n = 0;
    for (uint8_t c : colours) n += c != 0;
    return n;
  }
};

// A failing ASSERT returns from this helper only. The calling test goes on, in whatever mode the
// machine was left.
void Graphics(pc::Adapter adapter, int mode) {
  pc::SetAdapter(adapter);
  ASSERT_EQ(SetGraphicsMode(mode), mode);
}

// All of display memory, the rows below the screen too: the planes, or CGA's banks.
std::vector<uint32_t> DisplayMemory() {
  // CGA graphics share their memory with colour text, hence the TextMemory pointer. The branch
  // follows the mode current at the time of the call, so take the copy before switching modes.
  if (CurrentVideoMode == CGAHI) return std::vector<uint32_t>(pc::TextMemory(), pc::TextMemory() + 0x8000);
  return std::vector<uint32_t>(pc::vga::planes, pc::vga::planes + pc::kPlaneBytes);
}

struct ModeCase {
  int mode;
  int32_t lines;
};
// The line count goes to ChooseBrush beside the mode, and the two must agree, because a brush's
// height depends on the number of screen lines.
constexpr ModeCase kModes[] = {{VGAHI, 480}, {EGAHI, 350}, {CGAHI, 200}};

// The brush stamped at every point of the line's Bresenham walk, one pixel at a time.
void StampAlong(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  // The walk makes major + 1 stamps, both end points included; a line of no length has major 0 and
  // stamps once. From (0,0) to (3,1) the stamps fall on (0,0), (1,0), (2,1) and (3,1).
  int32_t sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  bool steep = dy > dx;
  int32_t major = steep ? dy : dx, minor = steep ? dx : dy;
  int32_t x = x1, y = y1, e = -major;
  for (int32_t n = 0; n <= major; ++n) {
    Brush(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
    // The error starts at -major and gains 2 * minor a step. For major 3 and minor 1 it runs -3,
    // -1, 1; reaching 0 or more steps the minor axis and takes 2 * major off, leaving -5. An exact
    // tie, e == 0, steps too, and this decides which pixels ThickLine has to match.
    e += 2 * minor;
    if (e >= 0) {
      if (steep) x += sx; else y += sy;
      e -= 2 * major;
    }
    if (steep) y += sy; else x += sx;
  }
}

// The glyph set pixel by pixel.
void GlyphByPixels(int16_t x, int16_t y, uint8_t code, int16_t colour, const RasterFont& font) {
  // The table starts at code 32, so a lower code would index in front of it. Each row is one byte
  // with the leftmost pixel in bit 0x80; with double height, row r fills lines y + 2r and y + 2r +
  // 1.
  const uint8_t* rows = font.table + (code - 32) * font.height;
  int twice = font.double_height ? 2 : 1;
  for (int r = 0; r < font.height; ++r)
    for (int j = 0; j < 8; ++j)
      if (rows[r] & (0x80 >> j))
        for (int k = 0; k < twice; ++k)
          VideoDriver.PutPixel(static_cast<int16_t>(x + j), static_cast<int16_t>(y + twice * r + k), colour);
}

TEST(Brush, HeightFollowsThePixelShape) {
  struct { int16_t width; int16_t h480, h350, h200; } cases[] = {
      {1, 1, 0, -1}, {2, 2, 1, 0}, {3, 3, 2, 0}, {8, 8, 5, 2}, {20, 20, 14, 7},
  };
  // Heights shrink with the screen's line count and need not be positive: width 1 gives 1 on 480
  // lines, 0 on 350 and -1 on 200. Code that uses a height has to cope with that.
  for (const auto& c : cases) {
    EXPECT_EQ(BrushHeightFor(c.width, 480), c.h480);
    EXPECT_EQ(BrushHeightFor(c.width, 350), c.h350);
    EXPECT_EQ(BrushHeightFor(c.width, 200), c.h200);
  }
}

TEST(Brush, StampsTheirShapes) {
  // Square and round brushes of one width differ in extent. At width 3 the square covers x - 2 to
  // x + 1, 4 by 4 or 16 pixels, while the round one covers x - 1 to x + 1, 9 pixels.
  struct { int16_t width; bool square; int mode; int32_t lines; int pixels; int left, right, top, bottom; } cases[] = {
      {3, false, VGAHI, 480, 9, 99, 101, 99, 101},
      {3, true, VGAHI, 480, 16, 98, 101, 98, 101},
      {8, false, VGAHI, 480, 49, 96, 104, 96, 104},
      {1, true, CGAHI, 200, 2, 99, 100, 100, 100},
      {1, false, CGAHI, 200, 1, 100, 100, 100, 100},
  };
  for (const auto& c : cases) {
    Graphics(pc::Adapter::kVga, c.mode);
    ChooseBrush(c.width, c.lines, c.square);
    Brush(100, 100, 15);
    Screen s;
    // This counts the whole screen, so it holds only if Graphics leaves a blank picture between
    // cases that share a mode.
    EXPECT_EQ(s.Lit(), c.pixels) << c.width << (c.square ? " square" : " round");
    // The bounds start inverted, so the first lit pixel replaces all four. If nothing is lit,
    // right and bottom stay at -1 and the comparisons fail.
    int left = 640, right = -1, top = 480, bottom = -1;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (s.At(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

TEST(Brush, WideEllipseIsAFilledDisc) {
  Graphics(pc::Adapter::kVga, VGAHI);
  ChooseBrush(20, 480, false);
  Brush(200, 200, 4);
  Screen s;
  int inside = 0;
  for (int y = 180; y <= 220; ++y)
    for (int x = 180; x <= 220; ++x) {
      // At 480 lines a width of 20 gives a height of 20 as well, so the ellipse is a circle of
      // radius 10, and 100 is that radius squared.
      bool in = (x - 200) * (x - 200) + (y - 200) * (y - 200) <= 100;
      EXPECT_EQ(s.At(x, y) == 4, in) << x << "," << y;
      inside += in;
    }
  // The loops look only at a 41 by 41 box. Equal totals show that nothing was lit outside it.
  EXPECT_EQ(s.Lit(), inside);
}

TEST(Brush, ThickLinesAreCutAtTheEdges) {
  Graphics(pc::Adapter::kVga, VGAHI);
  ChooseBrush(8, 480, true);
  ThickLine(0, 0, 639, 0, 2);
  ThickLine(639, 0, 639, 479, 2);
  ThickLine(0, 479, 0, 0, 2);
  Screen s;
  EXPECT_EQ(s.At(0, 0), 2);
  EXPECT_EQ(s.At(639, 479), 2);
  EXPECT_EQ(s.At(639, 4), 2);
  EXPECT_EQ(s.At(4, 240), 2);  // right of the left line: x + 4
  EXPECT_EQ(s.At(5, 240), 0);
  EXPECT_EQ(s.At(635, 240), 2);  // left of the right line: x - 4
  EXPECT_EQ(s.At(634, 240), 0);
  EXPECT_EQ(s.At(320, 3), 2);
  EXPECT_EQ(s.At(320, 4), 2);
  EXPECT_EQ(s.At(320, 5), 0);
}

TEST(Brush, HugeBrushesPaintTheScreenOnce) {
  for (bool square : {false, true}) {
    Graphics(pc::Adapter::kVga, VGAHI);
    ChooseBrush(32767, 480, square);
    // Cleared after the mode and brush are set, so that the counts below cover the line alone.
    pc::ResetDisplayMemoryCounters();
    ThickLine(0, 0, 3, 3, 9);
    Screen s;
    EXPECT_EQ(s.Lit(), 640 * 480);
    EXPECT_EQ(s.At(639, 479), 9);
    // Four stamps of at most one screen each.
    EXPECT_LE(pc::DisplayMemoryWrites(), 4u * 640 * 480);
  }
}

TEST(Brush, ThickLinesPaintWhatTheStampsPaint) {
  struct Segment {
    int16_t x1, y1, x2, y2;
  };
  // Among these are a single point, lines that enter and leave across an edge, and steep and
  // shallow ones in both directions. The last two lie wholly off the screen, too far out for even
  // the 63-pixel brush to reach it, so they must paint nothing.
  const Segment segments[] = {
      {100, 100, 100, 100}, {10, 10, 600, 30},  {600, 400, 20, 50},   {320, -50, 330, 520}, {-30, 200, 700, 210},
      {5, 5, 6, 470},       {639, 0, 0, 479},   {300, 300, 301, 300}, {200, 100, 260, 160}, {633, 2, 3, 1},
      {-900, -900, -800, -850}, {50, 640, 60, 700},
  };
  const int16_t widths[] = {1, 2, 3, 4, 7, 8, 20, 63};
  for (const ModeCase& m : kModes) {
    for (bool square : {false, true}) {
      for (int16_t w : widths) {
        for (const Segment& g : segments) {
          SCOPED_TRACE(::testing::Message() << "mode " << m.mode << (square ? " square " : " round ") << w << " ("
                                            << g.x1 << "," << g.y1 << ")-(" << g.x2 << "," << g.y2 << ")");
          Graphics(pc::Adapter::kVga, m.mode);
          ChooseBrush(w, m.lines, square);
          StampAlong(g.x1, g.y1, g.x2, g.y2, 5);
          std::vector<uint32_t> stamped = DisplayMemory();
          // The mode is set again so that ThickLine starts from the same state as the stamps did.
          // Painting over the stamped picture would hide any pixel it leaves out.
          Graphics(pc::Adapter::kVga, m.mode);
          ChooseBrush(w, m.lines, square);
          ThickLine(g.x1, g.y1, g.x2, g.y2, 5);
          ASSERT_TRUE(DisplayMemory() == stamped);
        }
      }
    }
  }
  // Wide brushes on short lines, and a width the command line can wrap to below 0.
  for (int16_t w : {200, 255, -25536}) {
    // The negative width is what 40000 becomes in 16 bits: 40000 - 65536 = -25536. Both ways must
    // still agree on it.
    for (bool square : {false, true}) {
      SCOPED_TRACE(::testing::Message() << w << (square ? " square" : " round"));
      Graphics(pc::Adapter::kVga, VGAHI);
      ChooseBrush(w, 480, square);
      StampAlong(300, 200, 310, 230, 3);
      StampAlong(600, 20, 580, 21, 11);
      std::vector<uint32_t> stamped = DisplayMemory();
      Graphics(pc::Adapter::kVga, VGAHI);
      ChooseBrush(w, 480, square);
      ThickLine(300, 200, 310, 230, 3);
      ThickLine(600, 20, 580, 21, 11);
      EXPECT_TRUE(DisplayMemory() == stamped);
    }
  }
}

// Short lines at the edges and corners of every screen, in colours drawn
// over each other: the spans cut at the edges, a line's rows filled in one
// go, and the display's state carried from one line to the next.
TEST(Brush, ShortLinesAtTheEdgesPaintWhatTheStampsPaint) {
  struct Offset {
    int16_t dx, dy;
  };
  const Offset offsets[] = {{0, 0}, {1, 0}, {0, 1}, {-2, 1}, {3, -2}, {-1, -3}, {9, 4}};
  for (const ModeCase& m : kModes) {
    const int16_t bottom = static_cast<int16_t>(m.lines - 1);
    const int16_t anchors[][2] = {{0, 0}, {639, 0}, {0, bottom}, {639, bottom}, {320, 0}, {0, 100}, {639, 99}, {321, bottom}};
    for (bool square : {false, true}) {
      for (int16_t w : {1, 5, 30, 100}) {
        SCOPED_TRACE(::testing::Message() << "mode " << m.mode << (square ? " square " : " round ") << w);
        std::vector<uint32_t> pictures[2];
        // Each way sets the mode once and then draws all 56 lines, 8 anchors times 7 offsets,
        // without a reset, so state left behind by one line can spoil the next and be noticed.
        for (int way = 0; way < 2; ++way) {
          Graphics(pc::Adapter::kVga, m.mode);
          ChooseBrush(w, m.lines, square);
          int16_t colour = 1;
          for (const auto& a : anchors) {
            for (const Offset& o : offsets) {
              const int16_t x2 = static_cast<int16_t>(a[0] + o.dx), y2 = static_cast<int16_t>(a[1] + o.dy);
              if (way == 0) StampAlong(a[0], a[1], x2, y2, colour);
              else ThickLine(a[0], a[1], x2, y2, colour);
              // Colours run from 1 to 15 and then back to 1, never reaching 0, which would not
              // show on a blank screen. Both ways start at 1, so a given line has the same colour
              // in both pictures.
              colour = static_cast<int16_t>(colour % 15 + 1);
            }
          }
          pictures[way] = DisplayMemory();
        }
        ASSERT_TRUE(pictures[0] == pictures[1]);
      }
    }
  }
}

TEST(Brush, AThickLineWritesEachDisplayByteOnce) {
  for (bool square : {false, true}) {
    Graphics(pc::Adapter::kVga, VGAHI);
    ChooseBrush(32767, 480, square);
    pc::ResetDisplayMemoryCounters();
    ThickLine(0, 0, 300, 200, 9);
    // A row of 640 pixels is 80 bytes, and this brush covers the full screen from any point of the
    // line: 80 * 480 = 38400 writes, however many points the line has.
    EXPECT_EQ(pc::DisplayMemoryWrites(), 80u * 480);
    // Only each row's two end bytes are latched; the bytes between are stored whole.
    EXPECT_EQ(pc::DisplayMemoryReads(), 2u * 480);
  }
  // A level line of a 3-pixel square brush from x = 6 to 17: rows of x = 4..19, three bytes each.
  Graphics(pc::Adapter::kVga, VGAHI);
  ChooseBrush(3, 480, true);
  pc::ResetDisplayMemoryCounters();
  ThickLine(6, 100, 17, 100, 9);
  // The width-3 square reaches from y - 2 to y + 1, here rows 98 to 101, which makes four rows.
  // Pixels 4 to 19 touch bytes 0 to 2, so 12 writes.
  EXPECT_EQ(pc::DisplayMemoryWrites(), 4u * 3);
}

TEST(Glyph, DrawsRowsAndDoubleRows) {
  Graphics(pc::Adapter::kVga, VGAHI);
  DrawGlyph(10, 20, 'A', 14, RasterFont{8, Font8x8, false});
  Screen s;
  EXPECT_EQ(s.At(11, 20), 0);
  EXPECT_EQ(s.At(12, 20), 14);
  EXPECT_EQ(s.At(13, 20), 14);
  EXPECT_EQ(s.At(14, 20), 0);
  for (int x = 11; x <= 14; ++x) EXPECT_EQ(s.At(x, 21), 14);
  EXPECT_EQ(s.At(10, 26), 14);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(s.At(x, 27), 0);
  Graphics(pc::Adapter::kVga, VGAHI);
  DrawGlyph(10, 20, 'A', 14, RasterFont{8, Font8x8, true});
  DrawGlyph(30, 20, ' ', 14, RasterFont{8, Font8x8, true});
  Screen d;
  EXPECT_EQ(d.At(12, 20), 14);
  EXPECT_EQ(d.At(12, 21), 14);
  EXPECT_EQ(d.At(11, 22), 14);
  EXPECT_EQ(d.At(10, 33), 14);
  EXPECT_EQ(d.At(10, 34), 0);
  // Besides the doubling, this shows that the space at x = 30 lit nothing.
  EXPECT_EQ(d.Lit(), 2 * s.Lit());
}

TEST(Glyph, RowsLightWhatPixelByPixelLights) {
  struct Place {
    int16_t x, y;
  };
  // Inside, and cut at each edge: the right-hand ones must not reach the next row.
  const Place places[] = {{16, 40}, {21, 40}, {-3, 10}, {-8, 10}, {636, 10}, {639, 100},
                          {640, 100}, {633, -5}, {7, 190}, {9, 343}, {300, 472}, {-12, -20}};
  // The codes include ones above 0x7F, which would turn negative in a signed char and index in
  // front of the font table.
  const uint8_t codes[] = {'A', 'W', 0x80, 0xDB, 0xFF, '!'};
  for (const ModeCase& m : kModes) {
    for (const RasterFont& font : {RasterFont{8, Font8x8, false}, RasterFont{8, Font8x8, true},
                                   RasterFont{12, Font8x12, false}, RasterFont{16, font2, false}}) {
      // 0x1B is 27, above the sixteen colours 0 to 15, so both ways must treat the extra bit
      // alike. Colour 0 has to clear pixels, which is visible only where the diagonal line was
      // drawn first.
      for (int16_t colour : {0, 6, 15, 0x1B}) {
        SCOPED_TRACE(::testing::Message() << "mode " << m.mode << " height " << font.height
                                          << (font.double_height ? " doubled" : "") << " colour " << colour);
        Graphics(pc::Adapter::kVga, m.mode);
        VideoDriver.DrawLine(0, 0, 639, 479, 10);  // something for colour 0 to clear
        for (const Place& p : places)
          for (uint8_t code : codes) GlyphByPixels(p.x, p.y, code, colour, font);
        std::vector<uint32_t> by_pixels = DisplayMemory();
        Graphics(pc::Adapter::kVga, m.mode);
        VideoDriver.DrawLine(0, 0, 639, 479, 10);
        for (const Place& p : places)
          for (uint8_t code : codes) DrawGlyph(p.x, p.y, code, colour, font);
        EXPECT_TRUE(DisplayMemory() == by_pixels);
      }
    }
  }
}

TEST(Glyph, ARowIsOneDisplayByteOrTwo) {
  for (const ModeCase& m : kModes) {
    Graphics(pc::Adapter::kVga, m.mode);
    pc::ResetDisplayMemoryCounters();
    DrawGlyph(16, 20, 'A', 14, RasterFont{8, Font8x8, false});  // 7 rows that are not blank
    EXPECT_EQ(pc::DisplayMemoryWrites(), 7u);
    EXPECT_EQ(pc::DisplayMemoryReads(), 7u);
    pc::ResetDisplayMemoryCounters();
    // x = 20 puts columns 0 to 3 in one byte and 4 to 7 in the next. The top row, 0x30, lights
    // only columns 2 and 3, pixels 22 and 23, so its second byte is empty and is not written.
    DrawGlyph(20, 20, 'A', 14, RasterFont{8, Font8x8, false});  // row 30 fits one byte, the six others take two
    EXPECT_EQ(pc::DisplayMemoryWrites(), 1u + 6 * 2);
  }
}

TEST(Glyph, FontForEachScreen) {
  struct { int32_t lines; int16_t nsym, ymax; const uint8_t* table; int16_t height; bool twice; } cases[] = {
      {200, 2, 479, Font8x8, 8, false}, {200, 0, 199, Font8x8, 8, false}, {480, 2, 479, font2, 16, false},
      {350, 2, 479, Font8x12, 12, false}, {350, 1, 349, Font8x8, 8, true}, {480, 0, 479, font2, 16, false},
      {350, 0, 479, Font8x12, 12, false},
  };
  for (const auto& c : cases) {
    // Of these cases only 350 lines with ymax 349 and nsym 1 doubles the 8-line font; the same
    // screen with ymax 479 takes the 12-line one. The choice thus depends on the drawing as well
    // as on the screen.
    RasterFont f = ChooseRasterFont(c.lines, c.nsym, c.ymax);
    EXPECT_EQ(f.table, c.table) << c.lines << " " << c.nsym << " " << c.ymax;
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.double_height, c.twice);
  }
}

// A drawing checked and shown in this process, ending in graphics mode (NoPause).
class Preview : public ::testing::Test {
 protected:
  // The settings, keyboard and frontend outlive a test within one process, so each test starts
  // from fresh ones. NoPause lets PreviewDrawing return with the picture still up, which the tests
  // that build a Screen need.
  void SetUp() override {
    pc::SetFrontend(nullptr);
    pc::ResetKeyboard();
    ConverterSettings = ConverterSettingsRecord{};
    ConverterSettings.BatchMode = 3;
    ConverterSettings.NoPause = true;
  }
  void Check(const vdwrite::Drawing& d) {
    vdwrite::WriteFile(d, dir / "d.vd");
    // If the check fails, only this helper returns: DrawingChecked stays unset while the test
    // itself carries on.
    ASSERT_EQ(CheckDrawing(dir / "d.vd", ConverterSettings), kDrawingOk);
    ConverterSettings.DrawingChecked = true;
  }
  static vdwrite::Drawing Drawing(int ymax, int nsym = 2) {
    vdwrite::Drawing d;
    vdwrite::NewHeader(d, ymax, nsym, "T", "");
    return d;
  }
  ScratchDir dir;
};

// The canvas is 32000 by 24000 units, so at 640 by 480 one pixel is 50 units, rounded down: 31999
// / 50 gives column 639 and 31949 / 50 gives 638.
TEST_F(Preview, ScalesTheCanvasToTheScreen) {
  pc::SetAdapter(pc::Adapter::kVga);
  vdwrite::Drawing d = Drawing(479);
  vdwrite::Colour(d, 12);
  vdwrite::Line(d, 0, 0);            // from (0, 0): one pixel
  vdwrite::Move(d, 31999, 0);
  vdwrite::Line(d, 31999, 23999);    // the right column, top to bottom
  vdwrite::Character(d, 1000, 500, 'A');
  vdwrite::Line(d, 31999 - 50, 23999);  // a character does not move the point
  Check(d);
  PreviewDrawing(ConverterSettings);
  EXPECT_EQ(pc::VideoMode(), VGAHI);
  Screen s;
  EXPECT_EQ(s.At(0, 0), 12);
  EXPECT_EQ(s.At(639, 0), 12);
  EXPECT_EQ(s.At(639, 479), 12);
  EXPECT_EQ(s.At(638, 479), 12);
  // 'A' in font2 at pixel (20, 10): its top rows are blank, row 2 lights x 23.
  EXPECT_EQ(s.At(23, 12), 12);
  EXPECT_EQ(s.At(23, 11), 0);
}

TEST_F(Preview, FallsBackToTheModesTheAdapterHas) {
  struct { pc::Adapter adapter; int ymax; int mode; } cases[] = {
      {pc::Adapter::kVga, 479, VGAHI}, {pc::Adapter::kEga, 479, EGAHI}, {pc::Adapter::kEga64, 479, CGAHI},
      {pc::Adapter::kCga, 479, CGAHI}, {pc::Adapter::kVga, 349, EGAHI}, {pc::Adapter::kVga, 199, CGAHI},
  };
  // The mode depends on both the adapter and the drawing's ymax: a VGA shows a 349 drawing in
  // EGAHI, and an EGA shows a 479 drawing there too. The canvas keeps its 24000 units in every
  // mode, so the same end point must light the bottom right pixel each time.
  for (const auto& c : cases) {
    pc::SetAdapter(c.adapter);
    vdwrite::Drawing d = Drawing(c.ymax);
    vdwrite::Colour(d, 15);
    vdwrite::Line(d, 31999, 23999);
    Check(d);
    PreviewDrawing(ConverterSettings);
    EXPECT_EQ(pc::VideoMode(), c.mode) << c.ymax;
    Screen s;
    EXPECT_EQ(s.At(639, s.height - 1), 15) << c.ymax;
  }
}

TEST_F(Preview, EndsInTextModeAfterItsSignalAndAKey) {
  pc::SetAdapter(pc::Adapter::kVga);
  ConverterSettings.NoPause = false;
  ConverterSettings.PenThickness = 2;
  vdwrite::Drawing d = Drawing(479);
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 16000, 12000);
  Check(d);
  pc::SetScriptedKeys("Space");
  pc::ClearPlayedTones();
  PreviewDrawing(ConverterSettings);
  EXPECT_EQ(pc::VideoMode(), 3);
  // No key may be left over: the Space was used up by the wait at the end of the preview.
  EXPECT_EQ(pc::ScriptedKeysLeft(), 0u);
  const auto& tones = pc::PlayedTones();
  // ASSERT rather than EXPECT, because the lines below index into the list and would read past a
  // shorter one.
  ASSERT_EQ(tones.size(), 56u);
  EXPECT_EQ(tones.front().frequency_hz, 320u);
  EXPECT_EQ(tones[1].frequency_hz, 320u);
  EXPECT_EQ(tones.back().frequency_hz, 980u - 192u);
  EXPECT_EQ(tones.back().duration_ms, 4u);
  // Vector 9 is the keyboard interrupt. The preview's own handler must be gone once it returns, or
  // later keys would still go to it.
  EXPECT_NE(pc::GetVector(9), &PreviewKeyHandler);
}

TEST_F(Preview, InteractiveWorkGetsItsTextScreenBack) {
  pc::SetAdapter(pc::Adapter::kVga);
  ConverterSettings.BatchMode = 0;
  ConverterSettings.NoPause = false;
  vdwrite::Drawing d = Drawing(349);
  vdwrite::Colour(d, 3);
  vdwrite::Line(d, 100, 100);
  Check(d);
  PutText("Saved text", 5, 7, 0x1F);
  // The last cell of the 80 by 25 screen, so that a save or restore that stops one cell short is
  // noticed.
  PutCell(0xDB, 80, 25, 0x4F);
  uint8_t before[kWholeScreenBytes];
  SaveRect(1, 1, 80, 25, before);
  pc::SetScriptedKeys("Esc");
  PreviewDrawing(ConverterSettings);
  uint8_t after[kWholeScreenBytes];
  SaveRect(1, 1, 80, 25, after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  EXPECT_EQ(pc::VideoMode(), 3);
}

// A frontend whose hand presses a key as soon as the machine looks up from
// drawing (not from reading the file before the first line).
int presses_left = 0;
void PressOnce() {
  // The decrement stands last, so a press is used up only when every other condition holds. The
  // write count must be cleared before the preview starts; a count left from earlier drawing would
  // let the key come before the first line.
  if (presses_left > 0 && pc::IsGraphicsMode() && pc::DisplayMemoryWrites() > 0 && presses_left--)
    pc::PressKey(0x1C0D);
}
bool NoMoreInput(int) { return false; }
void Nothing() {}
const pc::Frontend kImpatient = {"impatient", PressOnce, NoMoreInput, Nothing, true};

TEST_F(Preview, AKeyStopsTheDrawingBeforeTheNextCommand) {
  pc::SetAdapter(pc::Adapter::kVga);
  ConverterSettings.NoPause = false;
  vdwrite::Drawing d = Drawing(479);
  vdwrite::Colour(d, 7);
  // Long lines in great number, so that the key arrives with most of the commands still to come.
  // Colour 14 is used only by the line after them and so marks whether the drawing ran to its end.
  for (int i = 0; i < 20000; ++i) vdwrite::Line(d, i % 2 ? 31999 : 0, (i * 7) % 24000);
  vdwrite::Colour(d, 14);
  vdwrite::Line(d, 16000, 0);
  Check(d);
  presses_left = 1;
  pc::ResetDisplayMemoryCounters();
  pc::SetFrontend(&kImpatient);
  pc::ClearPlayedTones();
  PreviewDrawing(ConverterSettings);
  pc::SetFrontend(nullptr);
  // The signal played and the pressed key ended the wait; the last line never came.
  EXPECT_EQ(pc::PlayedTones().size(), 56u);
  EXPECT_EQ(pc::VideoMode(), 3);
  // One press does both jobs: it stops the drawing and ends the wait, as no scripted keys are
  // given here.
  EXPECT_EQ(KeyAbort, 1);
  EXPECT_NE(pc::GetVector(9), &PreviewKeyHandler);

  // Once more without the pause: the picture stays, without its last line.
  ConverterSettings.NoPause = true;
  // Both the press and the write count were used by the first run and have to be set again, or no
  // key would come, or it would come too early.
  presses_left = 1;
  pc::ResetDisplayMemoryCounters();
  pc::SetFrontend(&kImpatient);
  PreviewDrawing(ConverterSettings);
  pc::SetFrontend(nullptr);
  Screen s;
  // KeyAbort is still 1 from the first run, so lit pixels also show that the old value does not
  // stop a new preview at once.
  EXPECT_GT(s.Lit(), 0);
  for (uint8_t c : s.colours) ASSERT_NE(c, 14);
}

TEST_F(Preview, NoGraphicsScreenIsMessage13) {
  pc::SetAdapter(pc::Adapter::kMono);
  vdwrite::Drawing d = Drawing(479);
  vdwrite::Colour(d, 7);
  Check(d);
  // EXPECT_EXIT runs the call in a child process, so ending the program there leaves this one
  // running; it compares the exit code and matches the text against standard error.
  EXPECT_EXIT(PreviewDrawing(ConverterSettings), ::testing::ExitedWithCode(3), "Abnormal program termination");
}

TEST_F(Preview, ADrawingThatVanishedIsAReadErrorAfterTextMode) {
  pc::SetAdapter(pc::Adapter::kVga);
  vdwrite::Drawing d = Drawing(479);
  vdwrite::Colour(d, 7);
  vdwrite::Line(d, 100, 100);
  Check(d);
  // The file still exists but now holds nine zero bytes, written after the check had passed, so
  // the preview meets content that differs from what was checked.
  testing_support::WriteFile(dir / "d.vd", std::string(9, '\0'));
  ConverterSettings.NoPause = false;
  // If PreviewDrawing returned normally, the child would exit with 0 and the expected code 3 would
  // not match, so the test passes only when the preview itself ends the program.
  EXPECT_EXIT(
      {
        PreviewDrawing(ConverterSettings);
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "Abnormal program termination");
}

}  // namespace
