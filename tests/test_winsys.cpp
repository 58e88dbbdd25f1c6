// The window system without a display: pixel rules, menus, accelerators,
// dialogs, text conversion, global memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <set>

#include "winsys/cp1251.h"
#include "winsys/screen.h"
#include "winsys/testing.h"

namespace {

using namespace winsys;

// Must differ from 0, since Lit takes a pixel of value 0 for untouched.
constexpr COLORREF kInk = RGB(255, 255, 255);

// The tests count on a fresh surface being black: they compare pixels never drawn on with 0.
Surface Blank(int w, int h) {
  Surface s;
  ResizeSurface(s, w, h);
  return s;
}

// Gives coordinates without colours, in a set, so that comparing two pictures does not depend on
// the order in which pixels were drawn. A pixel painted black does not show here.
std::set<std::pair<int, int>> Lit(const Surface& s) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (SurfacePixel(s, x, y) != 0) out.insert({x, y});
  return out;
}

using Pixels = std::set<std::pair<int, int>>;

// ---- one-pixel pens

TEST(ThinLine, DrawsTheNearestPixelPerStepAndLeavesTheEndOut) {
  // The two slanted 4 by 2 lines differ by direction. From (0,0), column 1 is at height 0.5 and
  // takes row 1; from (4,2), the same column takes row 0. Drawing a line backwards is therefore no
  // way to erase it. A line from a point to itself lights nothing, because its one pixel is the
  // end left out.
  struct Case {
    int x0, y0, x1, y1;
    Pixels pixels;
  } cases[] = {
      {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
      {2, 5, 2, 2, {{2, 5}, {2, 4}, {2, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      // halfway between two rows: the one farther from the start
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {3, 3, 3, 3, {}},
  };
  for (const Case& c : cases) {
    Surface s = Blank(8, 8);
    DrawThinLine(s, c.x0, c.y0, c.x1, c.y1, kInk);
    EXPECT_EQ(Lit(s), c.pixels) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

// Clipping must not move a single pixel: a line drawn on a small surface lights
// exactly the part of the same line drawn on a large one.
TEST(ThinLine, ClippingKeepsThePixelsOfTheWholeLine) {
  // Moves the whole of each line onto the large surface: the coordinates run from -290 to 260, so
  // shifted they run from 10 to 560, inside 700. The large picture is thus not clipped and can
  // serve as the reference.
  const int kOffset = 300;
  struct Line {
    int x0, y0, x1, y1;
  } lines[] = {{-250, -40, 90, 70}, {-100, 35, 200, 20}, {17, -200, 3, 260}, {60, 5, -290, 61},
               {-5, 120, 70, -130}, {0, 0, 63, 47},       {-200, -150, 250, 180}};
  for (const Line& l : lines) {
    Surface small = Blank(64, 48), large = Blank(700, 700);
    DrawThinLine(small, l.x0, l.y0, l.x1, l.y1, kInk);
    DrawThinLine(large, l.x0 + kOffset, l.y0 + kOffset, l.x1 + kOffset, l.y1 + kOffset, kInk);
    Pixels expected;
    // Shifts the reference back and keeps what falls on the 64 x 48 surface.
    for (auto [x, y] : Lit(large))
      if (x - kOffset >= 0 && x - kOffset < 64 && y - kOffset >= 0 && y - kOffset < 48)
        expected.insert({x - kOffset, y - kOffset});
    EXPECT_EQ(Lit(small), expected) << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1;
  }
}

TEST(ThinLine, FarCoordinatesNeitherCrashNorDraw) {
  Surface s = Blank(16, 16);
  // This line would cross row 5, yet the expected picture has column 8 alone: ends this far out
  // make the line be dropped, not clipped. The distance between them, 4000000000, does not fit a
  // 32-bit int.
  DrawThinLine(s, -2000000000, 5, 2000000000, 5, kInk);
  // The limit itself still draws, at both ends, and fills the column from top to bottom.
  DrawThinLine(s, 8, -kMaxCoordinate, 8, kMaxCoordinate, kInk);
  Pixels column;
  for (int y = 0; y < 16; ++y) column.insert({8, y});
  EXPECT_EQ(Lit(s), column);
}

// ---- wide pens

// The rule itself, pixel by pixel, in floating point.
bool WithinHalfWidth(int px, int py, int x0, int y0, int x1, int y1, int w) {
  // An odd pen runs through pixel centres, an even one along the borders between pixels; this
  // gives both their exact thickness. On row 50, width 3 has its axis at 50.5 and reaches the
  // centres 49.5 to 51.5, three rows; width 2 has its axis at 50 and reaches 49.5 and 50.5, two
  // rows.
  double e = w % 2 ? 0.5 : 0.0;
  double ax = x0 + e, ay = y0 + e, bx = x1 + e, by = y1 + e, qx = px + 0.5, qy = py + 0.5;
  double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  // The place of the nearest point along the line, 0 at the start and 1 at the end. Clamping it
  // makes the ends round; a line of no length would divide by zero, so it counts as its start and
  // gives a disc.
  double t = len2 == 0 ? 0 : std::clamp(((qx - ax) * dx + (qy - ay) * dy) / len2, 0.0, 1.0);
  double cx = ax + t * dx - qx, cy = ay + t * dy - qy;
  // Compares squares, which spares the root; the small addition absorbs rounding.
  return cx * cx + cy * cy <= w * w / 4.0 + 1e-9;
}

// Among the cases are a line of no length, one with both ends off the surface, and a pen of 200
// that covers the surface completely.
TEST(WideLine, DrawsThePixelsWithinHalfTheWidthWithRoundEnds) {
  struct Line {
    int x0, y0, x1, y1, w;
  } lines[] = {{10, 10, 50, 30, 16}, {30, 5, 30, 50, 7},  {5, 40, 55, 12, 2}, {20, 20, 20, 20, 9},
               {-10, 25, 70, 26, 16}, {40, 10, 12, 44, 3}, {25, 30, 26, 31, 200}};
  for (const Line& l : lines) {
    Surface s = Blank(60, 56);
    DrawWideLine(s, l.x0, l.y0, l.x1, l.y1, l.w, kInk);
    Pixels expected;
    for (int y = 0; y < 56; ++y)
      for (int x = 0; x < 60; ++x)
        if (WithinHalfWidth(x, y, l.x0, l.y0, l.x1, l.y1, l.w)) expected.insert({x, y});
    EXPECT_EQ(Lit(s), expected) << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1 << " w" << l.w;
  }
}

TEST(WideLine, LevelAndUprightLinesAreExactlyAsThickAsThePen) {
  for (int w : {2, 3, 7, 16}) {
    Surface s = Blank(100, 100);
    DrawWideLine(s, 20, 50, 80, 50, w, kInk);
    int rows = 0;
    for (int y = 0; y < 100; ++y) rows += SurfacePixel(s, 50, y) != 0;
    EXPECT_EQ(rows, w);
    Surface u = Blank(100, 100);
    DrawWideLine(u, 50, 20, 50, 80, w, kInk);
    int columns = 0;
    for (int x = 0; x < 100; ++x) columns += SurfacePixel(u, x, 50) != 0;
    EXPECT_EQ(columns, w);
  }
}

// The rule in exact integers, in doubled coordinates as the pixel rules state it.
bool ExactlyWithin(int64_t px, int64_t py, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t w) {
  // Doubling turns the half-pixel offsets into integers: a pixel centre becomes 2p + 1, and half
  // the width becomes w itself. From here q is the pixel centre seen from the start of the line.
  int64_t e = w % 2, ax = 2 * x0 + e, ay = 2 * y0 + e, bx = 2 * x1 + e, by = 2 * y1 + e;
  int64_t qx = 2 * px + 1 - ax, qy = 2 * py + 1 - ay, dx = bx - ax, dy = by - ay;
  // The projection on the line, left undivided: 0 is the start and length2 the end.
  int64_t t = qx * dx + qy * dy, length2 = dx * dx + dy * dy;
  // Before the start, the distance to the start point decides. A line of no length also ends here,
  // as its t is 0, so the test below never sees a length of 0.
  if (t <= 0) return qx * qx + qy * qy <= w * w;
  if (t >= length2) return (2 * px + 1 - bx) * (2 * px + 1 - bx) + (2 * py + 1 - by) * (2 * py + 1 - by) <= w * w;
  // The distance to the axis is cross / length; squaring and multiplying out avoids both the root
  // and the division. The square grows with the fourth power of the coordinates, hence the 128
  // bits.
  __int128 cross = static_cast<__int128>(qx) * dy - static_cast<__int128>(qy) * dx;
  return cross * cross <= static_cast<__int128>(w * w) * length2;
}

// Ends far off the surface and pixel centres just on the edge of the pen, where
// rounding would move a span's end by a pixel.
TEST(WideLine, MatchesTheExactRuleFarOffAndOnTheEdge) {
  // A fixed seed repeats the same cases on each run. It must not be 0, because the shifts and XORs
  // below would then yield 0 for ever.
  uint32_t random = 99;
  // Gives a number from low to high, both included.
  auto next = [&](int low, int high) {
    random ^= random << 13, random ^= random >> 17, random ^= random << 5;
    return low + static_cast<int>(random % static_cast<uint32_t>(high - low + 1));
  };
  for (int k = 0; k < 400; ++k) {
    // Mixes ends at the coordinate limit, at thousands of pixels and near the surface. Where k is
    // a multiple of 3 the block below replaces these ends, so the far ones are tested by the other
    // k, such as 4 and 5.
    int far = k % 4 == 0 ? kMaxCoordinate : k % 4 == 1 ? 5000 : 80;
    int x0 = next(-far, far), y0 = next(-far, far), x1 = next(-far, far), y1 = next(-far, far);
    if (k % 3 == 0) {  // 3-4-5 slopes put pixel centres exactly on the edge
      // The line goes by (3t, 4t) or (4t, -3t), so its length is the whole number 5|t|: t = 2
      // without the turn gives (8, -6), length 10. With t = 0 it is a dot.
      int t = next(-9, 9), turn = next(0, 1);
      x0 = next(-20, 60), y0 = next(-20, 60);
      x1 = x0 + (turn ? 3 : 4) * t, y1 = y0 + (turn ? 4 : -3) * t;
    }
    int w = k % 3 == 0 ? next(2, 30) : next(2, 220);
    Surface s = Blank(48, 40);
    DrawWideLine(s, x0, y0, x1, y1, w, kInk);
    // Checks the unlit pixels too, so a span one pixel too long fails as surely as one too short.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x)
        ASSERT_EQ(SurfacePixel(s, x, y) != 0, ExactlyWithin(x, y, x0, y0, x1, y1, w))
            << x << "," << y << " of " << x0 << "," << y0 << " -> " << x1 << "," << y1 << " w" << w;
  }
}

// ---- operations kept for the end of painting

// Painting a list last to first must give exactly the picture of drawing it in order.
TEST(DrawOperations, GiveThePictureOfDrawingInOrder) {
  uint32_t random = 7;
  auto next = [&](int low, int high) {
    random ^= random << 13, random ^= random >> 17, random ^= random << 5;
    return low + static_cast<int>(random % static_cast<uint32_t>(high - low + 1));
  };
  // The cases include lists with widths of 0 and 1 alone, pens far larger than the surface, a
  // surface three rows high, and an empty list, which must leave the background as it was.
  struct Case {
    int ops, max_width, width, height;
  } cases[] = {{30, 1, 70, 50}, {200, 1, 70, 50}, {60, 9, 67, 45}, {400, 40, 64, 48}, {50, 250, 65, 3}, {0, 5, 9, 9}};
  for (const Case& c : cases) {
    std::vector<DrawOp> ops;
    // About one operation in ten is a filled rectangle. Its corners are drawn independently, so
    // they may be in reverse order or off the surface, and both ways of painting must treat them
    // alike.
    for (int k = 0; k < c.ops; ++k) {
      // The blue part differs between the first 256 operations, so a wrong order shows even where
      // red and green happen to agree.
      COLORREF colour = RGB(next(0, 3) * 80, next(0, 1) * 255, k & 255);
      if (next(0, 9) == 0)
        ops.push_back({DrawOp::kFill, next(-20, 80), next(-20, 60), next(-20, 80), next(-20, 60), 0, colour});
      else
        ops.push_back({DrawOp::kLine, next(-30, 100), next(-30, 80), next(-30, 100), next(-30, 80),
                       next(0, c.max_width), colour});
    }
    Surface in_order = Blank(c.width, c.height), last_first = Blank(c.width, c.height);
    // A background other than black reveals a pixel that was wrongly left out or cleared to 0.
    FillSurfaceRect(in_order, 0, 0, c.width, c.height, RGB(1, 2, 3));
    FillSurfaceRect(last_first, 0, 0, c.width, c.height, RGB(1, 2, 3));
    // Drawing one operation at a time in list order is the reference for the call below.
    for (const DrawOp& op : ops) DrawOperation(in_order, op);
    DrawOperations(last_first, ops);
    EXPECT_EQ(in_order.rgb, last_first.rgb) << c.ops << " operations up to width " << c.max_width;
  }
}

// ---- device context

TEST(DeviceContext, LineToChainsFromTheCurrentPositionWithThePenSelected) {
  Surface s = Blank(20, 20);
  DeviceContext dc;
  InitDeviceContext(dc, &s);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  // SelectObject hands back what was selected before; it is kept so that the pen can be taken out
  // of the context before it is deleted.
  HGDIOBJ old = SelectObject(&dc, red);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  MoveTo(&dc, 2, 2);
  LineTo(&dc, 6, 2);
  LineTo(&dc, 6, 6);
  EXPECT_EQ(SurfacePixel(s, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(SurfacePixel(s, 6, 2), RGB(255, 0, 0));  // the second line's start
  EXPECT_EQ(SurfacePixel(s, 6, 5), RGB(255, 0, 0));
  EXPECT_EQ(SurfacePixel(s, 6, 6), 0u);  // the last end stays out
  EXPECT_EQ(SetPixel(&dc, 6, 6, RGB(0, 0, 255)), RGB(0, 0, 255));
  EXPECT_EQ(SurfacePixel(s, 6, 6), RGB(0, 0, 255));
  // Column 20 is the first one outside a surface 20 wide: the refusal is -1 instead of the colour.
  EXPECT_EQ(SetPixel(&dc, 20, 0, kInk), static_cast<COLORREF>(-1));
  SelectObject(&dc, old);
  EXPECT_TRUE(DeleteObject(red));
  // Stock objects are shared, so a request to delete one is refused.
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
}

// While painting, everything from the first wide line on is kept, thin lines and
// single pixels included, so that the picture is that of drawing all in order.
TEST(DeviceContext, PaintingKeepsWhatFollowsTheFirstWideLine) {
  // The same calls run twice, first on a context that draws at once and then on one that records,
  // so any difference between the pictures comes from the recording.
  auto draw = [](HDC dc) {
    HPEN thin = CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), wide = CreatePen(PS_SOLID, 5, RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(dc, thin);
    MoveTo(dc, 1, 10);
    LineTo(dc, 18, 10);  // drawn at once
    SetPixel(dc, 10, 12, RGB(0, 0, 255));
    SelectObject(dc, wide);
    // Starts at (18,10), where the thin line stopped, and goes up; the next thin line in turn
    // starts from this line's end. The position has to move on even when the line itself is merely
    // recorded.
    LineTo(dc, 18, 2);
    SelectObject(dc, thin);
    LineTo(dc, 10, 2);  // over the wide line: kept behind it
    SetPixel(dc, 18, 6, RGB(0, 0, 255));
    // Both pens are gone before the kept operations are painted, so a DrawOp has to carry its
    // colour and width itself and not lean on the pen.
    SelectObject(dc, old);
    DeleteObject(thin);
    DeleteObject(wide);
  };
  Surface direct = Blank(20, 20), painted = Blank(20, 20);
  DeviceContext dc;
  InitDeviceContext(dc, &direct);
  draw(&dc);
  std::vector<DrawOp> kept;
  InitDeviceContext(dc, &painted);
  // Setting this list is what switches the context to keeping operations; without it, as in the
  // first run, wide lines are drawn at once.
  dc.recording = &kept;
  draw(&dc);
  ASSERT_EQ(kept.size(), 3u);  // the wide line, the thin line and the pixel after it
  // The wide line covers columns 16 to 20 at this height, and the blue pixel lies on it, so black
  // here proves that neither has reached the surface yet.
  EXPECT_EQ(SurfacePixel(painted, 18, 6), 0u);
  DrawOperations(painted, kept);
  EXPECT_EQ(painted.rgb, direct.rgb);
  EXPECT_EQ(SurfacePixel(painted, 18, 6), RGB(0, 0, 255));
  EXPECT_EQ(SurfacePixel(painted, 14, 2), RGB(255, 0, 0));
}

TEST(DeviceContext, RectangleFillsInsideWithTheBrushAndRingsWithThePen) {
  Surface s = Blank(10, 10);
  DeviceContext dc;
  InitDeviceContext(dc, &s);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  SelectObject(&dc, pen);
  SelectObject(&dc, GetStockObject(GRAY_BRUSH));
  // The right and bottom coordinates are excluded. The ring's last corner is therefore (6,7),
  // while column 7 and row 8 stay black.
  Rectangle(&dc, 2, 3, 7, 8);  // pixels 2..6 by 3..7
  EXPECT_EQ(SurfacePixel(s, 2, 3), RGB(0, 255, 0));
  EXPECT_EQ(SurfacePixel(s, 6, 7), RGB(0, 255, 0));
  EXPECT_EQ(SurfacePixel(s, 4, 5), RGB(128, 128, 128));
  EXPECT_EQ(SurfacePixel(s, 7, 5), 0u);
  EXPECT_EQ(SurfacePixel(s, 4, 8), 0u);
  DeleteObject(pen);
}

// ---- text

TEST(Cp1251, ConvertsBothWaysAndFromDosText) {
  // Being constexpr, the text is converted while compiling.
  constexpr auto error = CP1251("Ошибка ™ Ёё");
  EXPECT_EQ(error.view(), std::string_view("\xCE\xF8\xE8\xE1\xEA\xE0 \x99 \xA8\xB8"));
  EXPECT_EQ(Cp1251ToUtf8(error.view()), "Ошибка ™ Ёё");
  // CP866 А, п, р, я, Ё and a box-drawing line, which CP1251 lacks
  EXPECT_EQ(OemToAnsi(std::string_view("\x80\xAF\xE0\xEF\xF0\xC4 A", 8)),
            std::string("\xC0\xEF\xF0\xFF\xA8? A"));
  // 0x98 is the one byte to which CP1251 assigns no character; by itself it becomes U+FFFD.
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(Cp1251, TextFromTheSystemComesBackAsItWas) {
  // A character CP1251 lacks is kept as 0x98 followed by its UTF-8 bytes: 日 becomes 98 E6 97 A5.
  // In the emoji, F0 9F 98 80, the byte 98 occurs inside the carried character, so the way back
  // must read the full length given by the lead byte and not look for the next 98.
  struct Case {
    std::string utf8, cp1251;
  } cases[] = {
      {"план дома.vd", "\xEF\xEB\xE0\xED \xE4\xEE\xEC\xE0.vd"},
      {"日本.vd", "\x98\xE6\x97\xA5\x98\xE6\x9C\xAC.vd"},  // carried, not '?'
      {"a😀ж", "a\x98\xF0\x9F\x98\x80\xE6"},                  // beyond 16 bits
      {"\xC2\x98", "\x98\xC2\x98"},                               // the carrier itself
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(c.utf8)), c.utf8) << c.utf8;
  }
  // Not UTF-8: the bytes stay; a carrier before anything but a character shows as U+FFFD.
  EXPECT_EQ(Utf8ToCp1251("caf\xE9"), "caf\xE9");
  // The literals are split because A is a hex digit and would otherwise join the escape before it.
  // The last 0x98 has nothing after it at all.
  EXPECT_EQ(Cp1251ToUtf8("\x98" "A\x98"), "\xEF\xBF\xBD" "A\xEF\xBF\xBD");
}

// ---- menus, accelerators, messages

const MenuResource kMenu[] = {
    {MenuEntry::kPopup, 0, "File", 0},
    {MenuEntry::kItem, 10, "Open\tCtrl+O", 0},
    {MenuEntry::kSeparator, 0, nullptr, 0},
    {MenuEntry::kPopup, 0, "Inner", 0},
    {MenuEntry::kItem, 11, "A", MF_CHECKED},
    {MenuEntry::kItem, 12, "B", MF_GRAYED},
    {MenuEntry::kEnd, 0, nullptr, 0},
    {MenuEntry::kEnd, 0, nullptr, 0},
    {MenuEntry::kEnd, 0, nullptr, 0},
};
// Key F2 belongs to a greyed item, and command 99 is in no menu; the accelerator test needs both.
const AcceleratorResource kKeys[] = {{FVIRTKEY | FCONTROL, 'O', 10}, {FVIRTKEY, VK_F2, 12}, {FVIRTKEY, VK_F11, 99}};

// Global because a window procedure has no access to the fixture; SetUp empties it for each test.
std::vector<std::pair<UINT, WPARAM>> received;
// Notes a message before handling it, so messages sent from within DefWindowProc come later in the
// list, as WM_DESTROY does after WM_CLOSE. For WM_SIZE it keeps lParam, which holds the client
// size, in place of wParam. The 7 passed on destruction comes back as wParam of the message that
// ends the loop.
LRESULT Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  received.push_back({msg, msg == WM_SIZE ? static_cast<WPARAM>(lParam) : wParam});
  if (msg == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Each test starts with one window of class C, whose menu, accelerators and messages go through
// the module and Recorder. The creation messages are already in the record when a test begins, so
// tests that compare the whole list clear it first.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForTests();
    received.clear();
    HeadlessScreen() = Headless{};
    HeadlessScreen().print_boxes = false;
    module.menus = {{"M", kMenu}};
    module.accelerators = {{"K", kKeys, 3}};
    WNDCLASS wc;
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = "C";
    wc.lpszMenuName = "M";
    wc.hInstance = &module;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.hbrBackground = GetStockObject(GRAY_BRUSH);
    ASSERT_TRUE(RegisterClass(&wc));
    hwnd = CreateWindow("C", "T", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 108, 123, nullptr,
                        nullptr, &module, nullptr);
    ASSERT_NE(hwnd, nullptr);
  }
  void TearDown() override { ResetForTests(); }
  // The class and the window refer to this module. TearDown resets the window system before the
  // fixture's members are destroyed, so the module outlives them.
  Module module;
  HWND hwnd = nullptr;
};

TEST_F(Windows, CreationSendsCreateThenTheClientSizeFromTheFrame) {
  // Stops here if there are too few messages, since the lines below index the list.
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0].first, WM_CREATE);
  EXPECT_EQ(received[1].first, WM_SIZE);
  EXPECT_EQ(received[1].second, static_cast<WPARAM>(MAKELPARAM(100, 70)));  // 108-8 by 123-8-20-25
  EXPECT_EQ(WindowSurface(hwnd).width, 100);
  UpdateWindow(hwnd);
  EXPECT_EQ(SurfacePixel(WindowSurface(hwnd), 50, 30), RGB(128, 128, 128));  // the class brush
}

// A repaint's operations are kept and drawn at its end, in their order.
TEST_F(Windows, PaintingDrawsAtItsEnd) {
  // Paints the grey background first, so that the checks below can tell undrawn pixels by their
  // colour.
  UpdateWindow(hwnd);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 255, 0)), pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(dc, thin);
  MoveTo(dc, 0, 4);
  LineTo(dc, 30, 4);
  SelectObject(dc, pen);
  MoveTo(dc, 2, 2);
  LineTo(dc, 20, 2);
  // Reports success and the colour although the pixel is merely kept at this point, just as when
  // drawing at once.
  EXPECT_EQ(SetPixel(dc, 1, 1, RGB(255, 0, 0)), RGB(255, 0, 0));
  // Still the background: the blue line waits for EndPaint.
  EXPECT_EQ(SurfacePixel(WindowSurface(hwnd), 10, 2), RGB(128, 128, 128));
  EndPaint(hwnd, &ps);
  const Surface& s = WindowSurface(hwnd);
  // The pen of 5 along row 2 covers rows 0 to 4. So row 4 turns from green to blue as far as the
  // line reaches, and row 5 stays grey.
  EXPECT_EQ(SurfacePixel(s, 10, 2), RGB(0, 0, 255));
  EXPECT_EQ(SurfacePixel(s, 10, 4), RGB(0, 0, 255));   // over the thin line drawn before
  EXPECT_EQ(SurfacePixel(s, 25, 4), RGB(0, 255, 0));   // the thin line beyond
  EXPECT_EQ(SurfacePixel(s, 1, 1), RGB(255, 0, 0));    // drawn after the wide line
  EXPECT_EQ(SurfacePixel(s, 10, 5), RGB(128, 128, 128));
  SelectObject(dc, old);
  DeleteObject(pen);
  DeleteObject(thin);
}

// A screen where something always waits: a repaint pauses as often as it can.
struct Impatient : Headless {
  int polls = 0;
  bool InputWaiting() override { return true; }
  void PollEvents() override {
    // Posts on the first poll alone, so exactly one command arrives in the middle of the repaint.
    if (++polls == 1) PostMessage(FirstWindow(), WM_COMMAND, 7, 0);
  }
};

TEST_F(Windows, ALongRepaintPausesForInputAndGoesOnAfterIt) {
  UpdateWindow(hwnd);
  Impatient screen;
  SetScreen(&screen);
  // Puts the normal screen back even when an ASSERT leaves the test early. It is declared after
  // the screen and so destroyed before it, which means no pointer to a dead screen remains.
  struct Restore {
    ~Restore() { SetScreen(nullptr); }
  } restore;
  // With no time allowed between pauses, the repaint stops at its first chance, however fast the
  // machine is.
  SetPaintSliceForTests(0);
  // A copy of the window after its background was painted; the same lines are drawn on it one by
  // one as the reference.
  Surface expected = WindowSurface(hwnd);
  std::vector<HPEN> pens;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  for (int k = 0; k < 1000; ++k) {
    pens.push_back(CreatePen(PS_SOLID, 2 + k % 5, RGB(k % 256, 255 - k % 256, k % 7 * 30)));
    SelectObject(dc, pens.back());
    // Repeats the ends, width and colour of the line drawn through the context, which must stay in
    // step with the pen created above.
    DrawOp line{DrawOp::kLine, k * 37 % 100, k * 11 % 70, k * 53 % 100, k * 29 % 70, 2 + k % 5, pens.back()->colour};
    MoveTo(dc, line.x0, line.y0);
    LineTo(dc, line.x1, line.y1);
    DrawOperation(expected, line);
  }
  EndPaint(hwnd, &ps);
  EXPECT_NE(WindowSurface(hwnd).rgb, expected.rgb);  // paused
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_COMMAND));  // handled before the repaint ends
  EXPECT_NE(WindowSurface(hwnd).rgb, expected.rgb);
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));  // the repaint ends, then nothing more comes
  EXPECT_EQ(WindowSurface(hwnd).rgb, expected.rgb);
  EXPECT_GT(screen.polls, 1);
  for (HPEN pen : pens) DeleteObject(pen);
}

TEST_F(Windows, MenusKeepChecksGreyingAndRemovals) {
  HMENU m = GetMenu(hwnd);
  // Items 11 and 12 sit in a popup inside a popup, yet are found by command from the menu bar's
  // handle.
  EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND), static_cast<int>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(m, 12, MF_BYCOMMAND), static_cast<int>(MF_GRAYED));
  // Changing a check or the greying returns the state from before the change, and -1 when there is
  // no such item.
  EXPECT_EQ(CheckMenuItem(m, 11, MF_UNCHECKED), static_cast<int>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(m, 12, MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(m, 11, 0), 0);
  EXPECT_TRUE(DeleteMenu(m, 11, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(m, 11, 0), -1);
  EXPECT_EQ(CheckMenuItem(m, 11, MF_CHECKED), -1);
  EXPECT_FALSE(DeleteMenu(m, 11, MF_BYCOMMAND));
  EXPECT_EQ(FindMenuItem(*m, 10)->text, "Open\tCtrl+O");
}

TEST_F(Windows, AcceleratorsTurnKeysIntoCommandsButNotForGreyedItems) {
  HACCEL keys = LoadAccelerators(&module, "K");
  received.clear();
  // The modifiers held travel in lParam of the key message.
  MSG ctrl_o{hwnd, WM_KEYDOWN, 'O', kKeyControl}, plain_o{hwnd, WM_KEYDOWN, 'O', 0};
  MSG f2{hwnd, WM_KEYDOWN, VK_F2, 0}, f11{hwnd, WM_KEYDOWN, VK_F11, 0};
  EXPECT_EQ(TranslateAccelerator(hwnd, keys, &ctrl_o), 1);
  // Returning 0 tells the caller that the key is still to be handled as an ordinary one.
  EXPECT_EQ(TranslateAccelerator(hwnd, keys, &plain_o), 0);
  EXPECT_EQ(TranslateAccelerator(hwnd, keys, &f2), 1);  // item 12 is greyed: swallowed
  EXPECT_EQ(TranslateAccelerator(hwnd, keys, &f11), 1);  // no menu item at all
  // Command 12 is absent: its key counts as handled, but the greyed item sends nothing.
  std::vector<std::pair<UINT, WPARAM>> expected = {{WM_COMMAND, 10}, {WM_COMMAND, 99}};
  EXPECT_EQ(received, expected);
}

TEST_F(Windows, AnAcceleratorFiresOnlyWithTheModifiersItNames) {
  static const AcceleratorResource table[] = {
      {FVIRTKEY | FCONTROL, 'O', 10}, {FVIRTKEY, VK_F11, 11}, {FVIRTKEY | FSHIFT, VK_F11, 14},
      {FVIRTKEY | FALT | FCONTROL, VK_INSERT, 13}};
  module.accelerators = {{"T", table, 4}};
  HACCEL keys = LoadAccelerators(&module, "T");
  // The modifiers must match exactly, not just include those named: Ctrl+O stops firing once Shift
  // is held too, and F11 gives 11 alone but 14 with Shift.
  struct Case {
    WPARAM key;
    LPARAM held;
    int command;  // 0: none
  } cases[] = {
      {'O', kKeyControl, 10},           {'O', kKeyControl | kKeyShift, 0}, {'O', kKeyControl | kKeyAlt, 0},
      {VK_F11, 0, 11},                  {VK_F11, kKeyShift, 14},           {VK_F11, kKeyAlt, 0},
      {VK_F11, kKeyControl, 0},         {VK_INSERT, kKeyAlt | kKeyControl, 13},
      {VK_INSERT, kKeyAlt, 0},
  };
  for (const Case& c : cases) {
    received.clear();
    MSG m{hwnd, WM_KEYDOWN, c.key, c.held};
    EXPECT_EQ(TranslateAccelerator(hwnd, keys, &m), c.command ? 1 : 0) << c.key << " " << c.held;
    std::vector<std::pair<UINT, WPARAM>> expected;
    if (c.command) expected.push_back({WM_COMMAND, static_cast<WPARAM>(c.command)});
    EXPECT_EQ(received, expected) << c.key << " " << c.held;
  }
}

TEST_F(Windows, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
  UpdateWindow(hwnd);
  received.clear();
  PostMessage(hwnd, WM_COMMAND, 1, 0);
  PostMessage(hwnd, WM_COMMAND, 2, 0);
  // A paint message yields to posted ones, so the close posted after this call is still handled
  // first.
  InvalidateRect(hwnd, nullptr, TRUE);
  PostMessage(hwnd, WM_CLOSE, 0, 0);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  // GetMessage fills in the quit message even as it returns FALSE, so the exit code can be read
  // after the loop.
  EXPECT_EQ(msg.wParam, 7u);
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_COMMAND, 1}, {WM_COMMAND, 2}, {WM_CLOSE, 0}, {WM_DESTROY, 0}};
  EXPECT_EQ(received, expected);  // the paint was due after the queue, for a window now gone
}

TEST_F(Windows, ResizingToExtremesKeepsTheSurfaceBounded) {
  ResizeClient(hwnd, 1, 1);
  EXPECT_EQ(received.back().second, static_cast<WPARAM>(MAKELPARAM(1, 1)));
  // Both sides exceed the 16 bits each has in lParam. They are held at 65535; cut to 16 bits,
  // 100000 would arrive as 34464. The surface has its own, separate limit.
  ResizeClient(hwnd, 100000, 70000);
  EXPECT_EQ(received.back().second, static_cast<WPARAM>(MAKELPARAM(0xFFFF, 0xFFFF)));
  EXPECT_EQ(WindowSurface(hwnd).width, kMaxSurfaceSide);
  // An empty client area must also survive a repaint.
  ResizeClient(hwnd, 0, 0);
  UpdateWindow(hwnd);
  EXPECT_EQ(WindowSurface(hwnd).width, 0);
}

// ---- dialogs

BOOL EchoProc(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
  // For a command from a control, wParam holds its number and the high word of lParam the
  // notification.
  if (msg == WM_COMMAND && wParam == 5 && HIWORD(lParam) == EN_CHANGE) {
    char text[64];
    GetDlgItemText(d, 5, text, sizeof text);
    // Ok can be pressed only while the field has text; the dialog test relies on this to try a
    // disabled button.
    EnableWindow(GetDlgItem(d, IDOK), text[0] != '\0');
    return 1;
  }
  // The second argument of EndDialog becomes the result of DialogBox: 42 for Ok, 0 for cancelling.
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) EndDialog(d, wParam == IDOK ? 42 : 0);
  return msg == WM_INITDIALOG || msg == WM_COMMAND;
}

// Positions and sizes are in dialog units, a quarter of the font's width across and an eighth of
// its height down. With a font of 6 x 13 pixels, the field at (4, 8) lands at pixel (6, 13).
const DialogTemplate kTemplate = {7, "D", 0, 0, 100, 40, "Helv", 8,
                                  {{ControlKind::kEdit, 5, "", 4, 8, 40, 12, WS_BORDER},
                                   {ControlKind::kDefPushButton, IDOK, "Ok", 60, 8, 30, 14, 0}}};

TEST_F(Windows, DialogsFollowTheirTemplateTheLimitAndDisabledButtons) {
  module.dialogs = {&kTemplate};
  std::string seen;
  // Plays the user while DialogBox is running, so its checks happen before that call returns.
  HeadlessScreen().dialog_script = [&](HWND d) {
    Dialog* dialog = DialogOf(d);
    EXPECT_EQ(dialog->controls[0].x, 6);   // 4 units of a 6-pixel-wide font
    EXPECT_EQ(dialog->controls[0].y, 13);  // 8 units of a 13-pixel-high font
    EXPECT_EQ(dialog->x, kTemplate.x * 6 / 4);   // placed from the owner's client area
    EXPECT_EQ(dialog->y, kTemplate.y * 13 / 8);
    SendDlgItemMessage(d, 5, EM_LIMITTEXT, 3, 0);
    // Typing an empty text still reports a change, upon which EchoProc disables Ok.
    TypeDlgItemText(d, 5, "");
    PressDlgButton(d, IDOK);  // disabled: nothing happens
    EXPECT_FALSE(dialog->ended);
    // The limit of 3 cuts this to "abc"; being not empty, it also enables Ok again for the press
    // below.
    TypeDlgItemText(d, 5, "abcdef");
    char text[16];
    GetDlgItemText(d, 5, text, sizeof text);
    seen = text;
    PressDlgButton(d, IDOK);
  };
  EXPECT_EQ(DialogBox(&module, 7, hwnd, EchoProc), 42);
  EXPECT_EQ(seen, "abc");
  HeadlessScreen().dialog_script = nullptr;
  EXPECT_EQ(DialogBox(&module, 7, hwnd, EchoProc), 0);  // closed with Esc
  // No template has the number 8, so no dialog is shown and the result is -1.
  EXPECT_EQ(DialogBox(&module, 8, hwnd, EchoProc), -1);
}

TEST(FileDialog, StartsInTheFolderOfTheLastFileElseTheCurrentOne) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The folder of the last file wins over the initial one, which counts when there is no file. A
  // bare name has no folder and falls back to the current one, and a file in the root gives "/"
  // and not an empty string.
  struct Case {
    std::string file;
    const char* initial;
    std::string folder;
  } cases[] = {
      {"", nullptr, here},
      {"", "/srv/plans", "/srv/plans"},
      {"/home/a/my plans/house.vd", nullptr, "/home/a/my plans"},
      {"/home/a/my plans/house.vd", "/srv", "/home/a/my plans"},
      {"/house.vd", nullptr, "/"},
      {"plans/house.vd", nullptr, "plans"},
      {"house.vd", nullptr, here},
  };
  for (Case& c : cases) {
    // lpstrFile needs a writable, terminated buffer, which the string in the table is copied into;
    // an empty name becomes a lone terminator.
    std::vector<char> buffer(c.file.begin(), c.file.end());
    buffer.push_back('\0');
    OPENFILENAME ofn;
    ofn.lpstrFile = buffer.data();
    ofn.lpstrInitialDir = c.initial;
    EXPECT_EQ(DialogStartFolder(ofn), c.folder) << c.file;
  }
}

TEST(WrapText, LongLinesBreakAfterBlanksAndSlashesElseBetweenCharacters) {
  auto characters = [](const std::string& s) {
    int n = 0;
    // Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx, so a
    // Cyrillic letter of two bytes measures 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  // The limit is 12. The blank at a break disappears, as after "a few words", while a slash stays
  // at the end of its line, as in "/home/user/" with its 11 characters. Line breaks already in the
  // text are kept.
  struct Case {
    std::string text, wrapped;
  } cases[] = {
      {"short", "short"},
      {"Файл\n/home/user/планы/дом.vd\nне является", "Файл\n/home/user/\nпланы/дом.vd\nне является"},
      {"a few words that run on", "a few words\nthat run on"},
      {"ЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖж", "ЖжЖжЖжЖжЖжЖж\nЖжЖжЖжЖжЖжЖж\nЖжЖж"},
      {"", ""},
      {"\n\n", "\n\n"},
  };
  for (const Case& c : cases) {
    std::string wrapped = WrapText(c.text, 12, characters);
    EXPECT_EQ(wrapped, c.wrapped) << c.text;
    size_t start = 0;
    // Goes through the wrapped lines, including the last one, which has no line break after it.
    for (size_t end; (end = wrapped.find('\n', start)) != std::string::npos || start <= wrapped.size();
         start = end + 1) {
      EXPECT_LE(characters(wrapped.substr(start, end - start)), 12) << wrapped;
      // Needed before the step: npos + 1 wraps to 0, and the loop would start over without end.
      if (end == std::string::npos) break;
    }
  }
  EXPECT_EQ(WrapText("abc", 0, characters), "a\nb\nc");  // one character a line at the least
}

// ---- global memory

TEST(GlobalMemory, TheLimitRefusesBlocksAndFreeingGivesRoomBack) {
  SetGlobalMemoryLimit(100);
  HGLOBAL a = GlobalAlloc(GMEM_FIXED, 60);
  EXPECT_NE(GlobalLock(a), nullptr);
  // 60 + 41 is 101, one over the limit.
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 41), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  // Size 0 still yields a real block, distinct from the null that means refusal.
  HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
  EXPECT_NE(GlobalLock(empty), nullptr);  // a block for an empty file
  GlobalFree(empty);
  GlobalUnlock(a);
  // Null is the sign of success here, the opposite of GlobalAlloc.
  EXPECT_EQ(GlobalFree(a), nullptr);
  // Takes the limit to the last byte, which works only if the 60 bytes freed above were given
  // back.
  HGLOBAL b = GlobalAlloc(GMEM_FIXED, 100);
  EXPECT_NE(b, nullptr);
  GlobalFree(b);
  EXPECT_EQ(GlobalMemoryInUse(), 0);
  // The limit holds for the whole process, so it is replaced lest later tests be held to 100
  // bytes.
  SetGlobalMemoryLimit(-1);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, -1), nullptr);
}

}  // namespace
