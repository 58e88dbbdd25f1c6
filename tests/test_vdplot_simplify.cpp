// --simplify: points that add nothing a pen can show are dropped, and what
// is left stays within the tolerance of every point of the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support.h"
#include "vdplot/operate/simplify.h"

namespace {

using testing_support::ScratchDir;
using testing_support::WriteFile;
using namespace vdplot;

const std::string kVdplot = testing_support::BuiltProgram("vdplot/vdplot");

PlotCommand Move(int32_t x, int32_t y) { return PlotCommand{PlotOp::kMove, 0, x, y}; }
PlotCommand Draw(int32_t x, int32_t y) { return PlotCommand{PlotOp::kDraw, 0, x, y}; }
PlotCommand Pen(int32_t p) { return PlotCommand{PlotOp::kPen, p, 0, 0}; }

// Projects the point on the line through a and b and clamps t to 0..1, so a point past an end is
// measured to that end. For (3000, 0) against (0, 0) to (2000, 0), t is 1.5, cut to 1, and the
// distance is 1000.
double DistanceToSegment(double px, double py, const PlotCommand& a, const PlotCommand& b) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  // Equal ends would divide by zero; t = 0 then measures the distance to a.
  double t = l2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Integer division gives whole millimetres: a draw to (1000, 50) prints as D1,0. A pen change
// prints as P0,0 whatever its number, since Pen() sets both coordinates to 0.
std::string Ops(const std::vector<PlotCommand>& cs) {
  std::string s;
  for (const auto& c : cs)
    s += (c.op == PlotOp::kMove ? "M" : c.op == PlotOp::kDraw ? "D" : "P") + std::to_string(c.x / 1000) + "," +
         std::to_string(c.y / 1000) + " ";
  return s;
}

TEST(Simplify, DropsWhatAddsNothingAndKeepsTheRest) {
  struct {
    const char* what;
    double mm;
    std::vector<PlotCommand> in;
    std::string want;
  } cases[] = {
      {"points on a line", 0.01, {Move(0, 0), Draw(1000, 0), Draw(2000, 0), Draw(3000, 0)}, "M0,0 D3,0 "},
      {"a corner stays", 0.01, {Move(0, 0), Draw(1000, 0), Draw(1000, 1000)}, "M0,0 D1,0 D1,1 "},
      {"a point just off the line, within", 0.1,
       {Move(0, 0), Draw(1000, 50), Draw(2000, 0)}, "M0,0 D2,0 "},
      {"and beyond", 0.01, {Move(0, 0), Draw(1000, 50), Draw(2000, 0)}, "M0,0 D1,0 D2,0 "},
      {"a point back along the line is a line drawn", 0.01,
       {Move(0, 0), Draw(3000, 0), Draw(1000, 0)}, "M0,0 D3,0 D1,0 "},
      {"moves and pens end a run", 0.01,
       {Move(0, 0), Draw(1000, 0), Pen(2), Draw(2000, 0), Move(3000, 0), Draw(4000, 0), Draw(5000, 0)},
       "M0,0 D1,0 P0,0 D2,0 M3,0 D5,0 "},
      {"0 drops nothing", 0, {Move(0, 0), Draw(1000, 0), Draw(2000, 0)}, "M0,0 D1,0 D2,0 "},
  };
  // Not const, because SimplifyStrokes changes the vector in place.
  for (auto& c : cases) {
    SimplifyStrokes(c.mm, &c.in);
    EXPECT_EQ(Ops(c.in), c.want) << c.what;
  }
}

// A slow arc: every point of the drawing within the tolerance of what is
// left, though each dropped point was close to its own neighbours' line.
TEST(Simplify, EveryPointStaysWithinTheTolerance) {
  // Half a circle of radius 100 mm in 2000 steps of about 0.157 mm. Neighbouring steps are so
  // nearly in line that even the 0.005 mm tolerance leaves points to drop.
  std::vector<PlotCommand> arc = {Move(100000, 0)};
  for (int i = 1; i <= 2000; ++i) {
    double a = i * M_PI / 2000;
    arc.push_back(Draw(static_cast<int32_t>(std::lround(100000 * std::cos(a))),
                       static_cast<int32_t>(std::lround(100000 * std::sin(a)))));
  }
  for (double mm : {0.005, 0.05, 0.5}) {
    std::vector<PlotCommand> left = arc;
    SimplifyStrokes(mm, &left);
    EXPECT_LT(left.size(), arc.size()) << mm;
    EXPECT_EQ(left.back().x, arc.back().x);
    EXPECT_EQ(left.back().y, arc.back().y);
    // The segment in hand runs from left[seg - 1] to left[seg] and moves forward only, as what is
    // left has to follow the order of the arc. A search through all segments would also pass a
    // point that fits somewhere else on the path.
    std::size_t seg = 1;
    for (std::size_t i = 1; i < arc.size(); ++i) {
      while (seg + 1 < left.size() && DistanceToSegment(arc[i].x, arc[i].y, left[seg - 1], left[seg]) > mm * 1000) ++seg;
      // The loop above leaves a segment that is too far off while another follows, so the extra
      // unit (0.001 mm) can matter at the last segment alone.
      ASSERT_LE(DistanceToSegment(arc[i].x, arc[i].y, left[seg - 1], left[seg]), mm * 1000 + 1) << mm << " point " << i;
    }
  }
}

// Every export and the figures take it; without it nothing changes.
TEST(Simplify, EveryCommandTakesIt) {
  ScratchDir dir;
  std::string plot = "SC .03937,.03937\r\nSP 1\r\nMA 0,0\r\n";
  // x grows by 1 while y alternates between 1.001 and 0.001, so each point is a corner of the
  // zigzag.
  for (int i = 1; i <= 100; ++i) plot += "PA " + std::to_string(i) + "," + std::to_string(i % 2) + ".001\r\n";
  WriteFile(dir / "p.plt", plot);
  for (const char* command : {"stats", "hpgl", "gcode", "svg", "vd"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> words = {kVdplot, command, "p.plt"};
    if (std::string(command) != "stats") words.push_back("-");
    auto plain = testing_support::Run(words, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
    words.insert(words.end(), {"--simplify", "0.01"});
    auto fine = testing_support::Run(words, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
    // Replaces the 0.01, which is the last word, and leaves the rest of the command as it was.
    words.back() = "2";
    auto coarse = testing_support::Run(words, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // (stats counts the file's lines, which a drawing read whole does not keep)
    bool stats = std::string(command) == "stats";
    auto drawn = [&](const std::string& out) { return stats ? out.substr(out.find("points")) : out; };
    EXPECT_EQ(drawn(fine.out), drawn(plain.out)) << "a zigzag of 1 mm is kept at 0.01";
    EXPECT_EQ(coarse.status, 0) << coarse.err;
    EXPECT_LT(coarse.out.size(), plain.out.size()) << "and dropped at 2";
  }
  auto bad = testing_support::Run({kVdplot, "hpgl", "p.plt", "-", "--simplify", "-1"}, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("--simplify"), std::string::npos) << bad.err;
}

}  // namespace
