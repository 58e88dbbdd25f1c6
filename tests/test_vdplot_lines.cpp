// The line operations and the placement's turns, flips and fit box, against
// geometry worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vdplot/operate/lines.h"
#include "vdplot/operate/sheet.h"

namespace {

using namespace vdplot;

// Checks line operations and sheet placement by running them on small hand-made strokes and
// comparing the result as text. M, D and P build the commands, Text turns a command list into a
// compact string, and Placed runs PlaceCommands with one Placement. Coordinates are in
// micrometres, so 1000 is 1 mm. Both kinds of operation edit the command vector in place, which is
// why the tests hand them copies.
PlotCommand M(int32_t x, int32_t y) { return {PlotOp::kMove, 0, x, y}; }
PlotCommand D(int32_t x, int32_t y) { return {PlotOp::kDraw, 0, x, y}; }
PlotCommand P(int32_t pen) { return {PlotOp::kPen, pen, 0, 0}; }

// Every command adds a trailing space and the return cuts the last one, so expected strings must
// not end in a space. A command with any other op leaves no trace in the text.
std::string Text(const std::vector<PlotCommand>& commands) {
  std::string out;
  for (const PlotCommand& c : commands) {
    if (c.op == PlotOp::kPen) out += "P" + std::to_string(c.pen) + " ";
    if (c.op == PlotOp::kMove) out += "M" + std::to_string(c.x) + "," + std::to_string(c.y) + " ";
    if (c.op == PlotOp::kDraw) out += "D" + std::to_string(c.x) + "," + std::to_string(c.y) + " ";
  }
  return out.empty() ? out : out.substr(0, out.size() - 1);
}

// The last draw returns to the first point, which is what makes this stroke closed.
const std::vector<PlotCommand> kSquare = {M(0, 0), D(1000, 0), D(1000, 1000), D(0, 1000), D(0, 0)};

TEST(VdplotLines, EachOperationOnSmallStrokes) {
  // In the reloop case the previous stroke ends at 1100,1100; the square's corner 1000,1000 is
  // about 141 away, nearer than the others, so the loop is rewritten to start there.
  struct {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; each writes its own
    // pass count or length as a literal.
    void (*apply)(std::vector<PlotCommand>*);
    std::vector<PlotCommand> in;
    const char* want;
  } cases[] = {
      {"three passes of an open stroke: there, back, there", [](auto* c) { MultipassStrokes(3, c); },
       {P(1), M(0, 0), D(1000, 0), D(2000, 500)}, "P1 M0,0 D1000,0 D2000,500 D1000,0 D0,0 D1000,0 D2000,500"},
      {"two passes of a closed stroke go round again", [](auto* c) { MultipassStrokes(2, c); }, kSquare,
       "M0,0 D1000,0 D1000,1000 D0,1000 D0,0 D1000,0 D1000,1000 D0,1000 D0,0"},
      {"an even count ends where it began; the next stroke without a move still starts at the end",
       [](auto* c) { MultipassStrokes(2, c); }, {M(0, 0), D(1000, 0), P(2), D(1000, 500)},
       "M0,0 D1000,0 D0,0 M1000,0 P2 D1000,500 D1000,0"},
      {"one pass changes nothing", [](auto* c) { MultipassStrokes(1, c); }, kSquare,
       "M0,0 D1000,0 D1000,1000 D0,1000 D0,0"},
      {"a closed stroke starts nearest the last stroke's end", [](auto* c) { ReloopStrokes(c); },
       {M(900, 1200), D(1100, 1100), M(0, 0), D(1000, 0), D(1000, 1000), D(0, 1000), D(0, 0)},
       "M900,1200 D1100,1100 M1000,1000 D0,1000 D0,0 D1000,0 D1000,1000"},
      {"an open stroke is not relooped", [](auto* c) { ReloopStrokes(c); },
       {M(0, 0), D(1000, 0), D(2000, 0)}, "M0,0 D1000,0 D2000,0"},
      {"strokes under 1 mm go, dots too; the moves between stay", [](auto* c) { DropShortStrokes(1, c); },
       {M(0, 0), D(500, 0), M(5000, 0), D(7000, 0), M(9000, 0), D(9000, 0), M(0, 0)},
       "M5000,0 D7000,0 M0,0"},
      {"a dropped stroke leaves the pen where the next one starts", [](auto* c) { DropShortStrokes(1, c); },
       {M(0, 0), D(500, 0), P(2), D(2500, 0)}, "M500,0 P2 D2500,0"},
  };
  for (const auto& c : cases) {
    std::vector<PlotCommand> commands = c.in;
    c.apply(&commands);
    EXPECT_EQ(Text(commands), c.want) << c.name;
  }
}

// Placed alone on an A4 sheet: the turns keep the box's lower-left corner.
std::vector<PlotCommand> Placed(const Placement& p, std::vector<PlotCommand> commands) {
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void;
  // after a failure the commands are still returned and compared.
  std::string error;
  EXPECT_TRUE(PlaceCommands("t", p, &commands, &error)) << error;
  return commands;
}

TEST(VdplotPlacement, AnyAngleFlipsAndAFitBox) {
  Placement turned;
  turned.rotate = 45;
  auto line = Placed(turned, {M(10000, 10000), D(20000, 10000)});
  // A 10 mm line at 45 degrees from the corner (10, 10).
  const double side = 10000 / std::sqrt(2.0);
  EXPECT_EQ(Text(line), "M10000,10000 D" + std::to_string(std::lround(10000 + side)) + "," +
                            std::to_string(std::lround(10000 + side)));

  Placement quarter;
  // Counterclockwise: the 20000 by 5000 box becomes 5000 by 20000, then shifts so its lower-left
  // corner is again 10000,10000.
  quarter.rotate = 90;
  EXPECT_EQ(Text(Placed(quarter, {M(10000, 10000), D(30000, 10000), D(30000, 15000)})),
            "M15000,10000 D15000,30000 D10000,30000");

  Placement mirrored;
  mirrored.flip = 'x';
  EXPECT_EQ(Text(Placed(mirrored, {M(10000, 10000), D(30000, 10000), D(30000, 15000)})),
            "M30000,10000 D10000,10000 D10000,15000");
  // Replaces the 'x' flip instead of adding to it: y becomes 25000 - y while x stays.
  mirrored.flip = 'y';
  EXPECT_EQ(Text(Placed(mirrored, {M(10000, 10000), D(30000, 10000), D(30000, 15000)})),
            "M10000,15000 D30000,15000 D30000,10000");

  Placement boxed;
  boxed.has_fit_box = true;
  // The drawing is 100000 by 20000, so width limits the scale to 0.5 and the result is 50000 by
  // 10000, proportions kept.
  boxed.fit_box = {50000, 50000};
  EXPECT_EQ(Text(Placed(boxed, {M(10000, 10000), D(110000, 10000), D(110000, 30000)})),
            "M10000,10000 D60000,10000 D60000,20000");
}

}  // namespace
