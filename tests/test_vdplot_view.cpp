// vdplot view, headless: the snapshot of the screen it leaves, the keys, and
// bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support.h"
#include "vdplot/cli/view.h"

namespace {

using testing_support::Picture;
using testing_support::ReadPng;
using testing_support::Run;
using testing_support::ScratchDir;
using testing_support::WriteFile;

const std::string kVdplot = testing_support::BuiltProgram("vdplot/vdplot");

constexpr uint32_t kGreen = 0x00AA00;     // pen 2
constexpr uint32_t kLightRed = 0xFF5555;  // pen 12
constexpr uint32_t kDim = 0x555555;       // the pen-up moves
constexpr uint32_t kBlue = 0x0000AA;      // the status line's paper

// A green line along the bottom of the 160 x 120 mm sheet, then a light red
// one standing in its upper middle; the move between them crosses the sheet.
const char kPlot[] =
    "SC .03937,.03937\r\nSP 2\r\nMA 10,10\r\nPA 150,10\r\n"
    "SP 12\r\nMA 80,110\r\nPA 80,70\r\n";

struct Shown {
  int status = -1;
  std::string err;
  Picture picture;
  bool has_picture = false;
};

Shown View(const ScratchDir& dir, const std::string& keys, const std::string& adapter = "vga") {
  Shown s;
  auto r = Run({kVdplot, "view", "p.plt"}, dir.path(),
               {"XDG_CONFIG_HOME=" + dir.path(), "VD_SCREEN=none", "VD_KEYS=" + keys,
                "VD_ADAPTER=" + adapter, "VD_SNAPSHOT=" + dir / "shot.png"});
  s.status = r.status;
  s.err = r.err;
  s.has_picture = ReadPng(dir / "shot.png", &s.picture);
  std::remove((dir / "shot.png").c_str());
  return s;
}

// Rows and columns holding a colour.
struct Extent {
  int count = 0, top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
};
Extent Find(const Picture& p, uint32_t colour) {
  Extent e;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) == colour) {
        ++e.count;
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
      }
  return e;
}

TEST(VdplotView, PensInTheirColoursUprightOnTheSheet) {
  ScratchDir dir;
  WriteFile(dir / "p.plt", kPlot);
  for (const char* adapter : {"vga", "ega"}) {
    SCOPED_TRACE(adapter);
    Shown s = View(dir, "", adapter);
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_TRUE(s.has_picture);
    const Picture& p = s.picture;
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, std::string(adapter) == "ega" ? 350 : 480);
    Extent green = Find(p, kGreen), red = Find(p, kLightRed), status = Find(p, kBlue);
    ASSERT_GT(green.count, 0);
    ASSERT_GT(red.count, 0);
    // y up: the line at 10 mm lies low, one row, below the standing one.
    EXPECT_EQ(green.top, green.bottom);
    EXPECT_GT(green.top, p.height / 2);
    EXPECT_LT(red.top, p.height / 2);
    EXPECT_LT(red.bottom, green.top);
    // x across: 10 to 150 of 160 mm, the red line at 80 mm in the middle.
    EXPECT_EQ(red.left, red.right);
    EXPECT_NEAR(red.left, 320, 4);
    EXPECT_NEAR((green.right - green.left) / 140.0, (green.bottom - red.top) / 100.0 *
                                                        (std::string(adapter) == "ega" ? 480.0 / 350 : 1.0),
                0.05);
    EXPECT_EQ(Find(p, kDim).count, 0) << "pen-up moves shown before the key";
    // The status line under the drawing.
    EXPECT_GT(status.count, 0);
    EXPECT_GT(status.top, green.bottom);
    EXPECT_EQ(status.bottom, p.height - 1);
  }
  // CGA's two colours: the status line light on black, readable.
  Shown cga = View(dir, "", "cga");
  ASSERT_TRUE(cga.has_picture);
  ASSERT_EQ(cga.picture.height, 200);
  int lit = 0, rows = 0;
  for (int y = 184; y < 200; ++y)
    for (int x = 0; x < 640; ++x, ++rows) lit += cga.picture.At(x, y) == 0xFFFFFF;
  EXPECT_GT(lit, 0);
  EXPECT_LT(lit, rows / 3);
}

TEST(VdplotView, KeysToggleThePenUpMovesAndEnd) {
  ScratchDir dir;
  WriteFile(dir / "p.plt", kPlot);
  // With no key left the run ends inside the key wait; a key that ends the
  // view leaves the picture as it stood for the snapshot all the same.
  const struct {
    const char* keys;
    bool travel_shown;
  } cases[] = {
      {"Space", true},      {"m", true},          {"Space m", false},
      {"x Space", true},    {"q Space", false},   {"Esc Space", false},
      {"F10 Space", false}, {"Space Q m", true},  {"Ctrl+C Space", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Shown s = View(dir, c.keys);
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_TRUE(s.has_picture);
    EXPECT_EQ(s.picture.height, 480) << "the graphics screen, not the text screen";
    Extent dim = Find(s.picture, kDim);
    Extent red = Find(s.picture, kLightRed);
    EXPECT_EQ(dim.count > 0, c.travel_shown);
    if (c.travel_shown) {
      Extent green = Find(s.picture, kGreen);
      EXPECT_GT(dim.bottom, green.top - 3) << "the move from the origin";
    }
    EXPECT_GT(red.count, 0) << "the strokes stay over the moves";
  }
}

TEST(VdplotView, BadInputShowsNothing) {
  ScratchDir dir;
  const struct {
    const char* file;  // nullptr: none
    const char* words;
    int status;
    const char* message;
  } cases[] = {
      {"SC .03937,.03937\r\nSP 2\r\nMA 1,x\r\n", "p.plt", 2, "p.plt:3: "},
      {nullptr, "p.plt", 2, "p.plt"},
      {kPlot, "p.plt --sheet 10", 1, "--sheet"},
      {kPlot, "p.plt q.plt", 1, "one plot file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    std::remove((dir / "p.plt").c_str());
    if (c.file) WriteFile(dir / "p.plt", c.file);
    std::vector<std::string> argv = {kVdplot, "view"};
    std::string words = c.words;
    for (std::size_t at = 0; at != std::string::npos;) {
      std::size_t blank = words.find(' ', at);
      argv.push_back(words.substr(at, blank == std::string::npos ? blank : blank - at));
      at = blank == std::string::npos ? blank : blank + 1;
    }
    auto r = testing_support::Run(argv, dir.path(),
                 {"XDG_CONFIG_HOME=" + dir.path(), "VD_SCREEN=none", "VD_SNAPSHOT=" + dir / "shot.png"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    Picture p;
    EXPECT_FALSE(ReadPng(dir / "shot.png", &p)) << "a screen was shown";
  }
}

TEST(VdplotView, StatusLinesFitTheScreen) {
  vdplot::Figures f;
  f.lines = 1234567;
  f.pen_changes = 41;
  f.down_mm = 2629.94;
  f.up_mm = 3132.4;
  std::vector<std::string> lines = vdplot::ViewStatusLines(
      "/a/very/long/folder/name/that/goes/on/and/on/for/ever/drawing.plt", f, 3723.4,
      vdplot::Sheet{}, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LE(lines[0].size(), 80u);
  EXPECT_LE(lines[1].size(), 80u);
  for (const char* part : {"down 2629.9 mm", "up 3132.4 mm", "lines 1234567", "pen changes 41", "time 1 h 02 min"})
    EXPECT_NE(lines[0].find(part), std::string::npos) << part;
  EXPECT_NE(lines[1].find("drawing.plt"), std::string::npos);
  EXPECT_NE(lines[1].find("160.0x120.0 mm"), std::string::npos);
}

}  // namespace
