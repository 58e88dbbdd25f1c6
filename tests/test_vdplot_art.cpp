// Hatching, hidden lines, dashes, merging and the HP-GL fills, against
// geometry worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vdplot/operate/hatch.h"
#include "vdplot/operate/inputs.h"
#include "vdplot/operate/merge.h"
#include "vdplot/operate/occult.h"
#include "vdplot/read/hpgl.h"
#include "vdplot/read/svg.h"

namespace {

using namespace vdplot;

PlotCommand M(int32_t x, int32_t y) { return {PlotOp::kMove, 0, x, y}; }
PlotCommand D(int32_t x, int32_t y) { return {PlotOp::kDraw, 0, x, y}; }
PlotCommand P(int32_t pen) { return {PlotOp::kPen, pen, 0, 0}; }

struct Segment {
  double x0, y0, x1, y1;
  double Length() const { return std::hypot(x1 - x0, y1 - y0); }
};

// The pen-down segments, in mm; and the strokes' lengths.
std::vector<Segment> Segments(const std::vector<PlotCommand>& commands, std::vector<double>* strokes = nullptr) {
  std::vector<Segment> out;
  double x = 0, y = 0;
  bool down = false;
  for (const PlotCommand& c : commands) {
    if (c.op == PlotOp::kDraw) {
      out.push_back({x / 1000, y / 1000, c.x / 1000.0, c.y / 1000.0});
      if (strokes != nullptr) {
        if (!down) strokes->push_back(0);
        strokes->back() += out.back().Length();
      }
    }
    if (c.op == PlotOp::kMove || c.op == PlotOp::kDraw) x = c.x, y = c.y, down = c.op == PlotOp::kDraw;
    if (c.op == PlotOp::kPen) down = false;
  }
  return out;
}

std::vector<RegionPoint> Square(int32_t x0, int32_t y0, int32_t size, bool clockwise = false) {
  std::vector<RegionPoint> r = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}};
  if (clockwise) std::reverse(r.begin(), r.end());
  return r;
}

// Hatch lines along x: their count and each one's length, connectors aside.
std::vector<Segment> Horizontal(const std::vector<Segment>& s) {
  std::vector<Segment> out;
  for (const Segment& g : s)
    if (g.y0 == g.y1 && g.Length() > 1e-9) out.push_back(g);
  return out;
}

TEST(VdplotHatch, SquareAtOneMillimetre) {
  Region square{1, FillRule::kNonZero, {Square(0, 0, 50000)}};
  std::vector<PlotCommand> commands;
  for (const HatchStroke& s : HatchRegion(square, 1000, 0))
    for (std::size_t k = 0; k < s.size(); ++k) commands.push_back(k == 0 ? M(s[k].x, s[k].y) : D(s[k].x, s[k].y));
  std::vector<Segment> lines = Horizontal(Segments(commands));
  EXPECT_GE(lines.size(), 49u);
  EXPECT_LE(lines.size(), 51u);
  for (const Segment& g : lines) {
    EXPECT_NEAR(g.Length(), 50, 0.001);
    EXPECT_GT(g.y0, 0);
    EXPECT_LT(g.y0, 50);
  }
  // Joined along the square's sides into one zig-zag.
  EXPECT_EQ(HatchRegion(square, 1000, 0).size(), 1u);
  // At 45 degrees the lines cover the square as densely: length = area / spacing.
  // (the connectors run along the sides, the lines across them)
  double length = 0;
  for (const HatchStroke& s : HatchRegion(square, 1000, 45))
    for (std::size_t k = 1; k < s.size(); ++k)
      if (s[k].x != s[k - 1].x && s[k].y != s[k - 1].y)
        length += std::hypot(s[k].x - s[k - 1].x, s[k].y - s[k - 1].y) / 1000;
  EXPECT_NEAR(length, 2500, 1);
}

TEST(VdplotHatch, SquareWithASquareHoleUnderBothRules) {
  // A 60 mm square with a 20 mm hole in its middle: even-odd with the hole
  // wound alike, nonzero with it wound against.
  for (FillRule rule : {FillRule::kEvenOdd, FillRule::kNonZero}) {
    Region r{2, rule, {Square(0, 0, 60000), Square(20000, 20000, 20000, rule == FillRule::kNonZero)}};
    std::vector<PlotCommand> commands;
    for (const HatchStroke& s : HatchRegion(r, 1000, 0))
      for (std::size_t k = 0; k < s.size(); ++k) commands.push_back(k == 0 ? M(s[k].x, s[k].y) : D(s[k].x, s[k].y));
    double length = 0;
    for (const Segment& g : Horizontal(Segments(commands))) {
      length += g.Length();
      // Nothing inside the hole.
      bool through_hole = g.y0 > 20 && g.y0 < 40 && std::min(g.x0, g.x1) < 40 - 1e-6 && std::max(g.x0, g.x1) > 20 + 1e-6;
      EXPECT_FALSE(through_hole) << g.x0 << "," << g.y0 << " to " << g.x1;
    }
    EXPECT_NEAR(length, (3600 - 400) / 1.0, 0.01) << "area over spacing";
  }
  // Wound alike under nonzero, the hole is filled.
  Region filled{2, FillRule::kNonZero, {Square(0, 0, 60000), Square(20000, 20000, 20000)}};
  double length = 0;
  for (const HatchStroke& s : HatchRegion(filled, 1000, 0))
    for (std::size_t k = 1; k < s.size(); ++k)
      if (s[k].y == s[k - 1].y) length += std::abs(s[k].x - s[k - 1].x) / 1000.0;
  EXPECT_NEAR(length, 3600, 0.01);
}

TEST(VdplotHatch, IntoTheDrawingAtTheRegionsPlaceAndPen) {
  Drawing d;
  d.commands = {P(3), M(0, 0), D(10000, 0), D(10000, 10000), D(0, 10000), D(0, 0), P(4), M(0, 20000), D(5000, 20000)};
  Region r{3, FillRule::kNonZero, {Square(0, 0, 10000)}};
  r.place = 0, r.outline_end = 6;  // the square's outline, its pen command kept
  d.regions = {r};
  ASSERT_TRUE(HatchDrawing(2, 0, false, &d));
  // Pen 3's hatch, no outline, then pen 4's line as before.
  ASSERT_FALSE(d.commands.empty());
  EXPECT_EQ(d.commands[0].op, PlotOp::kPen);
  EXPECT_EQ(d.commands[0].pen, 3);
  std::vector<Segment> s = Segments(d.commands);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(d.commands[d.commands.size() - 3].op, PlotOp::kPen);
  EXPECT_EQ(d.commands[d.commands.size() - 3].pen, 4);
  double outline = 0;
  for (const Segment& g : s)
    if (g.x0 == g.x1 && (g.x0 == 0 || g.x0 == 10)) outline += g.Length();
  EXPECT_LT(outline, 10) << "only connectors along the sides, not the whole outline";
  // The budget counts the hatching.
  Drawing small;
  small.max_points = 20;
  small.regions = {Region{1, FillRule::kNonZero, {Square(0, 0, 100000)}}};
  EXPECT_FALSE(HatchDrawing(1, 0, false, &small));
}

TEST(VdplotOccult, LaterRegionsHideWhatLiesBeneath) {
  Drawing d;
  // A 100 mm line, then a 40 mm square over its middle, then a line over the square.
  d.commands = {P(1), M(0, 50000), D(100000, 50000), P(2), M(0, 70000), D(100000, 70000)};
  Region r{5, FillRule::kNonZero, {Square(30000, 30000, 40000)}};
  r.place = 3, r.outline_end = 3;
  d.regions = {r};
  OccultDrawing(&d);
  std::vector<double> strokes;
  std::vector<Segment> s = Segments(d.commands, &strokes);
  double first = 0, second = 0;
  for (const Segment& g : s) (g.y0 == 50 ? first : second) += g.Length();
  EXPECT_NEAR(first, 60, 0.01) << "the hidden 40 mm dropped";
  EXPECT_NEAR(second, 100, 0.01) << "painted after the square: kept whole";
  EXPECT_EQ(strokes.size(), 3u);
  // The cut at the square's edges exactly.
  bool cut_left = false, cut_right = false;
  for (const Segment& g : s) {
    if (g.y0 != 50) continue;
    cut_left = cut_left || std::fabs(std::max(g.x0, g.x1) - 30) < 0.001;
    cut_right = cut_right || std::fabs(std::min(g.x0, g.x1) - 70) < 0.001;
  }
  EXPECT_TRUE(cut_left && cut_right);
  // A hole shows what is beneath; a diagonal is cut where it crosses.
  Drawing h;
  h.commands = {P(1), M(0, 0), D(100000, 100000)};
  Region ring{2, FillRule::kEvenOdd, {Square(20000, 20000, 60000), Square(40000, 40000, 20000)}};
  ring.place = 3, ring.outline_end = 3;
  h.regions = {ring};
  OccultDrawing(&h);
  double kept = 0;
  for (const Segment& g : Segments(h.commands)) kept += g.Length();
  EXPECT_NEAR(kept, (20 + 20 + 20) * std::sqrt(2.0), 0.01);
}

TEST(VdplotDashes, SvgDashArrayAndOffset) {
  struct {
    const char* attributes;
    std::size_t strokes;
    double first, total;
  } cases[] = {
      {"stroke-dasharray='5,5'", 10, 5, 50},
      {"stroke-dasharray='5 5' stroke-dashoffset='2.5'", 11, 2.5, 50},
      {"stroke-dasharray='10'", 5, 10, 50},  // an odd list repeated: 10 drawn, 10 skipped
      {"stroke-dasharray='none'", 1, 100, 100},
      {"stroke-dasharray='0,0'", 1, 100, 100},  // all zero: solid
  };
  for (const auto& c : cases) {
    std::string svg = std::string("<svg xmlns='http://www.w3.org/2000/svg' width='120mm' height='20mm' viewBox='0 0 120 20'>") +
                      "<line x1='10' y1='10' x2='110' y2='10' stroke='black' " + c.attributes + "/></svg>";
    Drawing d;
    std::string error;
    ASSERT_TRUE(ReadSvg("t.svg", svg, 0.05, &d, &error)) << error;
    std::vector<double> strokes;
    Segments(d.commands, &strokes);
    ASSERT_EQ(strokes.size(), c.strokes) << c.attributes;
    EXPECT_NEAR(strokes[0], c.first, 1e-3) << c.attributes;
    double total = 0;
    for (double l : strokes) total += l;
    EXPECT_NEAR(total, c.total, 1e-3) << c.attributes;
  }
}

TEST(VdplotMerge, JoinsEndsWithinTheToleranceAndKeepsTheRest) {
  std::vector<PlotCommand> c = {P(1), M(0, 0), D(10000, 0),     // A
                                M(50000, 50000), D(60000, 50000),  // B, far away
                                M(20000, 0), D(10050, 0),        // C ends 0.05 mm from A's end: reversed onto it
                                P(2), M(10000, 0), D(0, 0)};     // another pen: not joined
  MergeStrokes(0.1, &c);
  std::vector<PlotCommand> want = {P(1), M(0, 0), D(10000, 0), D(10050, 0), D(20000, 0),
                                   M(50000, 50000), D(60000, 50000), P(2), M(10000, 0), D(0, 0)};
  ASSERT_EQ(c.size(), want.size());
  for (std::size_t k = 0; k < c.size(); ++k) {
    EXPECT_EQ(c[k].op, want[k].op) << k;
    EXPECT_EQ(c[k].x, want[k].x) << k;
    EXPECT_EQ(c[k].y, want[k].y) << k;
  }
}

TEST(VdplotHpglFills, PolygonModeRectanglesWedgesAndLineTypes) {
  Drawing d;
  std::string error;
  // A 50 mm square with a 10 mm hole in polygon mode, filled even-odd; a
  // rectangle; a quarter wedge.
  ASSERT_TRUE(ReadHpgl("t.hpgl",
                       "IN;SP2;PU0,0;PM0;PD2000,0,2000,2000,0,2000,0,0;PM1;PU800,800;PD1200,800,1200,1200,800,1200,"
                       "800,800;PM2;FP;PU4000,0;RA4400,400;PU0,4000;WG400,0,90;",
                       0.05, &d, &error))
      << error;
  ASSERT_EQ(d.regions.size(), 3u);
  EXPECT_EQ(d.regions[0].pen, 2);
  EXPECT_EQ(d.regions[0].rule, FillRule::kEvenOdd);
  EXPECT_EQ(d.regions[0].rings.size(), 2u);
  double hatched = 0;
  for (const HatchStroke& s : HatchRegion(d.regions[0], 1000, 0))
    for (std::size_t k = 1; k < s.size(); ++k)
      if (s[k].y == s[k - 1].y) hatched += std::abs(s[k].x - s[k - 1].x) / 1000.0;
  EXPECT_NEAR(hatched, 2500 - 100, 0.01);
  EXPECT_EQ(d.regions[1].rings[0].size(), 4u);  // the rectangle 10 mm square
  // Each region drawn as its outline where it is painted.
  std::vector<Segment> s = Segments(d.commands);
  double outline = 0;
  for (const Segment& g : s) outline += g.Length();
  EXPECT_NEAR(outline, 200 + 40 + 40 + 20 + 2 * 10 * 0 + 10 * (M_PI / 2), 0.5);
  // LT2: half drawn, half skipped, the pattern 4 % of the P1-P2 diagonal.
  Drawing dashed;
  ASSERT_TRUE(ReadHpgl("t.hpgl", "IN;SP1;LT2;PU0,0;PD4000,0;PU;", 0.05, &dashed, &error)) << error;
  std::vector<double> strokes;
  Segments(dashed.commands, &strokes);
  const double pattern = std::hypot(10250 - 250, 7796 - 596) * 0.04 * 0.025;  // mm
  ASSERT_EQ(strokes.size(), static_cast<std::size_t>(std::ceil(100 / pattern)));
  EXPECT_NEAR(strokes[0], pattern / 2, 1e-3);
  // FP in polygon mode is refused; the budget counts the polygon's points.
  Drawing bad;
  EXPECT_FALSE(ReadHpgl("t.hpgl", "IN;PM0;PD100,0,100,100;FP;", 0.05, &bad, &error));
  Drawing tight;
  tight.max_points = 10;
  EXPECT_FALSE(ReadHpgl("t.hpgl", "IN;PM0;PD1,0,2,0,3,0,4,0,5,0,6,0,7,0,8,0,9,0,10,0,11,1;PM2;FP;", 0.05, &tight, &error));
}

TEST(VdplotSteps, InOrderAfterThePlacementWithTheirEffects) {
  // A filled 20 mm square turned 90 degrees and scaled into 40x40 mm, then hatched:
  // the hatching covers the placed square.
  const char* svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>"
                    "<rect x='10' y='10' width='20' height='10' fill='red'/></svg>";
  std::string path = ::testing::TempDir() + "steps.svg";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(svg, f);
  std::fclose(f);
  InputOptions o;
  o.placement.rotate = 90;
  o.placement.has_fit_box = true;
  o.placement.fit_box = {20000, 40000};
  o.hatch_mm = 1;
  o.hatch_angle = 0;
  std::vector<StepEffect> effects;
  o.effects = &effects;
  o.min_length_mm = 0.5;
  std::string name, error;
  Drawing d;
  ASSERT_TRUE(ReadInput(path, o, &name, &d, &error)) << error;
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].step, "hatch");
  EXPECT_EQ(effects[1].step, "min-length");
  EXPECT_NEAR(effects[0].length_before_mm, 120, 0.01) << "the turned 10x20 outline, scaled to 20x40";
  double hatched = 0;
  for (const Segment& g : Horizontal(Segments(d.commands))) {
    EXPECT_NEAR(g.Length(), 20, 0.01);
    hatched += g.Length();
  }
  EXPECT_NEAR(hatched, 20 * 40, 0.01);
  EXPECT_NEAR(effects[0].length_after_mm, effects[1].length_before_mm, 1e-9);
}

}  // namespace
