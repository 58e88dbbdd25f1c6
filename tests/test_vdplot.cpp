// vdplot's figures and exports: their geometry read back, and bad input.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"
#include "vdplot/cli/commands.h"
#include "vdplot/model/figures.h"
#include "vdplot/model/plotfile.h"
#include "vdplot/model/settings.h"
#include "vdplot/plotter/journal.h"
#include "vdplot/plotter/motion.h"
#include "vdplot/plotter/time.h"
#include "vdplot/write/exports.h"

namespace {

using testing_support::ReadFile;
using testing_support::Run;
using testing_support::ScratchDir;
using testing_support::WriteFile;
using namespace vdplot;

const std::string kVdplot = testing_support::BuiltProgram("vdplot/vdplot");

testing_support::RunResult Vdplot(const std::vector<std::string>& words, const ScratchDir& dir) {
  return testing_support::RunVdplot(words, dir);
}

// The plot's time by `vdplot stats FILE --json WORDS...`.
double StatsSeconds(const ScratchDir& dir, const std::string& file, std::vector<std::string> words) {
  // Puts the command and the file before the caller's options, so `words` need hold nothing but
  // settings.
  words.insert(words.begin(), {"stats", file, "--json"});
  auto r = Vdplot(words, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t t = r.out.find("\"time_s\": ");
  // Ten characters is the length of the key with its quotes, colon and space, so atof starts at
  // the number and stops at whatever follows it. A missing key gives 0.
  return t == std::string::npos ? 0.0 : std::atof(r.out.c_str() + t + 10);
}

// The four-command drawing as vdpen writes it.
const char kSmallPlot[] = "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 80,90\r\nPA 80,30\r\n";

// Pens interleaved, a stroke started without a move, a dot, a pen selected
// twice, and coordinates that are not whole plotter units.
const char kMixedPlot[] =
    "SC .03937,.03937\r\nSP 4\r\nMA 10,10\r\nPA 13,14\r\nPA 13.012,14.013\r\n"
    "SP 1\r\nPA 20,14\r\nMA 5,5\r\nPA 5,5\r\nSP 1\r\nSP 4\r\nMA 1.001,-2.5\r\nPA 0,0\r\n";

// A segment drawn with a pen, in micrometres.
struct Segment {
  int32_t pen;
  double x0, y0, x1, y1;
};

// Replays a plot and lists what the pen draws, with the pens numbered as in the file. The tests
// compare the exports read back against this list. Reading stops at the first result other than 1.
std::vector<Segment> PlotSegments(const std::string& text) {
  PlotReader reader;
  reader.OpenText("t.plt", text);
  std::vector<Segment> out;
  PenState st;
  PlotCommand c;
  while (reader.Next(&c) == 1) {
    // The segment is taken before Measure runs, because `st` still holds the place the pen comes
    // from. Measure then moves `st` on to the end of this command; the figures it gathers are not
    // used here.
    if (c.op == PlotOp::kDraw) out.push_back({DrawingPen(st), double(st.x), double(st.y), double(c.x), double(c.y)});
    Figures ignored;
    Measure(c, &st, &ignored);
  }
  return out;
}

Figures FiguresOf(const std::string& text) {
  PlotReader reader;
  reader.OpenText("t.plt", text);
  Figures f;
  // A plot that cannot be read fails the test with the reader's own message, but the figures
  // gathered so far are still returned and the caller goes on.
  EXPECT_TRUE(MeasurePlot(&reader, &f)) << reader.Error();
  return f;
}

// Every segment of `got` matches `want` in order, each end within `tolerance`
// micrometres.
void ExpectSameSegments(const std::vector<Segment>& got, const std::vector<Segment>& want,
                        double tolerance) {
  // Leaves this helper when the counts differ, which keeps the indexing below within both lists.
  // The calling test continues after it.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].pen, want[i].pen) << i;
    EXPECT_LE(std::fabs(got[i].x0 - want[i].x0), tolerance) << i;
    EXPECT_LE(std::fabs(got[i].y0 - want[i].y0), tolerance) << i;
    EXPECT_LE(std::fabs(got[i].x1 - want[i].x1), tolerance) << i;
    EXPECT_LE(std::fabs(got[i].y1 - want[i].y1), tolerance) << i;
  }
}

// ---- Numbers in the output ----

// Numbers of every length, one after another, as the printf family writes them.
TEST(VdplotOutput, NumbersOfEveryLengthSideBySide) {
  std::vector<int64_t> values = {INT64_MIN + 1, INT64_MAX, INT32_MAX, -INT32_MAX, 0};
  for (int64_t p = 1; p <= 1000000000000; p *= 10) {
    // The number of digits changes around a power of ten, so both sides are tried. For p = 1000
    // the values are 999, 1000, 1001 and 5007, and each goes in with its negative as well.
    for (int64_t v : {p - 1, p, p + 1, p * 5 + 7}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  TextOut ints, mms, mms_zero;
  std::string want_ints, want_mms, want_mms_zero;
  for (int64_t v : values) {
    ints.PutInt(v);
    ints.PutChar(',');
    want_ints += std::to_string(v) + ",";
    mms.PutMm(v);
    mms.PutChar(',');
    mms_zero.PutMm(v, true);
    mms_zero.PutChar(',');
    // The magnitude is taken in unsigned arithmetic, where subtracting from zero is defined for
    // any value; negating the signed number would overflow for the lowest one.
    uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(m % 1000));
    std::string f = fraction;
    while (f.back() == '0') f.pop_back();
    // Cutting the trailing zeros turns ".500" into ".5" and ".000" into a lone point, which is
    // dropped because a whole number is written without one.
    if (f == ".") f.clear();
    std::string sign = v < 0 ? "-" : "", whole = std::to_string(m / 1000);
    // The short form leaves out a zero before the point: 500 is ".5" here and "0.5" in the form
    // below, while -2500 is "-2.5" in both. Zero itself keeps its digit, since it has no fraction.
    want_mms += sign + (whole == "0" && !f.empty() ? "" : whole) + f + ",";
    want_mms_zero += sign + whole + f + ",";
  }
  EXPECT_EQ(ints.View(), want_ints);
  EXPECT_EQ(mms.View(), want_mms);
  EXPECT_EQ(mms_zero.View(), want_mms_zero);
}

TEST(VdplotFigures, CountsLengthsAndBox) {
  Figures f = FiguresOf(kMixedPlot);
  EXPECT_EQ(f.lines, 13u);
  // The points are the three MA and the five PA lines; SC and SP count as lines alone.
  EXPECT_EQ(f.points, 8u);
  EXPECT_EQ(f.strokes, 4u);       // 10,10..13.012; 13.012..20; the dot; 1.001,-2.5..0,0
  EXPECT_EQ(f.pen_changes, 3u);   // 4, 1, 4 (the second SP 1 changes nothing)
  EXPECT_EQ(f.pens, (std::vector<int32_t>{4, 1}));
  // The first line, from 10,10 to 13,14, is the 5 of a 3-4-5 triangle. The dot adds nothing to the
  // length although it counts as a stroke.
  double down = 5 + std::hypot(0.012, 0.013) + std::hypot(20 - 13.012, 14 - 14.013) +
                std::hypot(1.001, 2.5);
  EXPECT_NEAR(f.down_mm, down, 1e-9);
  // The raised pen starts at the origin, so the way to 10,10 counts. The other two are 20,14 to
  // 5,5 and 5,5 to 1.001,-2.5; no way home is added after the last stroke.
  double up = std::hypot(10, 10) + std::hypot(15, 9) + std::hypot(5 - 1.001, 7.5);
  EXPECT_NEAR(f.up_mm, up, 1e-9);
  EXPECT_EQ(f.x_min, 0);
  EXPECT_EQ(f.y_min, -2500);
  EXPECT_EQ(f.x_max, 20000);
  EXPECT_EQ(f.y_max, 14013);

  // A pen that is selected and moved but draws nothing leaves no strokes and does not appear among
  // the pens.
  Figures nothing = FiguresOf("SC .03937,.03937\r\nSP 1\r\nMA 10,10\r\n");
  EXPECT_FALSE(nothing.any_drawn);
  EXPECT_EQ(nothing.strokes, 0u);
  EXPECT_TRUE(nothing.pens.empty());
}

TEST(VdplotFigures, SheetHoldsTheDrawing) {
  struct {
    const char* plot;
    int32_t width, height;
  } cases[] = {
      {kSmallPlot, 160000, 120000},
      {"SP 1\nMA 0,0\nPA 297.4,10\n", 298000, 223500},
      {"SP 1\nMA 0,0\nPA 10,200\n", 267000, 200250},
      {"SP 1\nMA 0,0\n", 160000, 120000},
  };
  for (const auto& c : cases) {
    // The sheet is at least 160 by 120 mm, keeps the ratio 4:3 and has a width in whole
    // millimetres. A drawing 297.4 wide takes 298, hence 223.5 high. One 200 high needs a width of
    // 266.67, which becomes 267, hence 200.25 high.
    Sheet s = SheetFor(FiguresOf(c.plot));
    EXPECT_EQ(s.width, c.width) << c.plot;
    EXPECT_EQ(s.height, c.height) << c.plot;
  }
  Sheet given;
  EXPECT_TRUE(ParseSheet("297x210", &given));
  EXPECT_EQ(given.width, 297000);
  EXPECT_EQ(given.height, 210000);
  EXPECT_TRUE(ParseSheet("297.5x210.25", &given));
  EXPECT_EQ(given.width, 297500);
  // Both sides must be there, be numbers and be greater than zero.
  for (const char* bad : {"297", "x210", "0x10", "-5x10", "axb", "10x"})
    EXPECT_FALSE(ParseSheet(bad, &given)) << bad;
}

// ---- HP-GL and G-code, read back ----

std::string Export(PlotterWriter* writer, const std::string& plot) {
  PlotReader reader;
  reader.OpenText("t.plt", plot);
  TextOut out;
  writer->Begin(&out);
  PlotCommand c;
  while (reader.Next(&c) == 1) writer->Command(c, &out);
  writer->End(&out);
  return std::string(out.View());
}

// Segments of HP-GL as a plotter would draw them, in micrometres.
std::vector<Segment> HpglSegments(const std::string& hpgl, const PenTable& inverse) {
  std::vector<Segment> out;
  double x = 0, y = 0;
  int32_t pen = 0;
  std::stringstream in(hpgl);
  std::string instruction;
  while (std::getline(in, instruction, ';')) {
    // The text is split at the semicolons, which leaves the line end of one instruction at the
    // start of the next.
    while (!instruction.empty() && (instruction[0] == '\n' || instruction[0] == '\r'))
      instruction.erase(0, 1);
    if (instruction.empty()) continue;
    std::string op = instruction.substr(0, 2);
    std::vector<double> numbers;
    std::stringstream args(instruction.substr(2));
    std::string n;
    while (std::getline(args, n, ',')) numbers.push_back(std::stod(n));
    if (op == "SP") {
      // SP without a number or SP0 puts the pen away; other numbers select one. The number serves
      // as an index, so it must lie within the pen table.
      pen = numbers.empty() ? 0 : inverse[static_cast<int>(numbers[0])];
    } else if (op == "PU" || op == "PD") {
      EXPECT_EQ(numbers.size() % 2, 0u) << instruction;
      if (op == "PD" && numbers.empty()) out.push_back({pen, x, y, x, y});  // lowered where it is: a dot
      // One instruction may hold many points, each a pair of numbers. The test on i + 1 keeps an
      // unpaired last number from being read past the end.
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        // A plotter unit is 25 micrometres: 1600 units are 40000, or 40 mm.
        double nx = numbers[i] * 25, ny = numbers[i + 1] * 25;
        // The segment starts where the last pair ended, so the position is moved on after it is
        // stored. With the pen up only the position changes.
        if (op == "PD") out.push_back({pen, x, y, nx, ny});
        x = nx;
        y = ny;
      }
    } else {
      EXPECT_EQ(op, "IN") << instruction;
    }
  }
  return out;
}

// The number of points each PD instruction of an HP-GL text holds.
std::vector<int> PointsOfEachPd(const std::string& hpgl) {
  std::vector<int> counts;
  std::stringstream in(hpgl);
  std::string instruction;
  while (std::getline(in, instruction, ';')) {
    const std::size_t start = instruction.find_first_not_of('\n');
    if (start == std::string::npos || instruction.compare(start, 2, "PD") != 0) continue;
    // n points are 2n numbers with 2n - 1 commas between them. The four numbers of
    // PD3200,3600,3200,1200 have three commas, and (3 + 1) / 2 gives 2. A PD without numbers gives
    // 1 / 2, cut to 0.
    counts.push_back(static_cast<int>(std::count(instruction.begin(), instruction.end(), ',') + 1) / 2);
  }
  return counts;
}

TEST(VdplotHpgl, SmallPlotExactly) {
  PenTable pens;
  std::string error;
  ASSERT_TRUE(HpglPenTable("", &pens, &error));
  HpglWriter writer(pens);
  // Coordinates are 40 units to the millimetre: 40,90 becomes 1600,3600. The two lines are joined
  // in one PD because no move or pen change comes between them.
  EXPECT_EQ(Export(&writer, kSmallPlot),
            "IN;\nSP2;\nPU1600,3600;\nPD3200,3600,3200,1200;\nPU;\nSP0;\n");
  // The end put the pen away: the same writer's next plot takes its pen again.
  EXPECT_EQ(Export(&writer, kSmallPlot),
            "IN;\nSP2;\nPU1600,3600;\nPD3200,3600,3200,1200;\nPU;\nSP0;\n");
}

TEST(VdplotHpgl, StrokesComeBackWithinHalfAUnit) {
  PenTable pens, inverse;
  std::string error;
  ASSERT_TRUE(HpglPenTable("4:7", &pens, &error));
  // The inverse table undoes the mapping, so pen 7 in the HP-GL is read back as the file's pen 4.
  // Pen 1 is in neither table and keeps its number.
  ParsePenTable("7:4", &inverse, &error);
  HpglWriter writer(pens);
  std::string hpgl = Export(&writer, kMixedPlot);
  EXPECT_NE(hpgl.find("SP7;"), std::string::npos);
  // Rounding to units of 25 micrometres moves a coordinate by at most half a unit, 12.5.
  ExpectSameSegments(HpglSegments(hpgl, inverse), PlotSegments(kMixedPlot), 12.5);

  // A long run is cut into PD instructions of 32 points, the path unbroken.
  const struct {
    int draws;
    std::vector<int> points;  // of each PD in turn
  } runs[] = {{32, {32}}, {33, {32, 1}}, {100, {32, 32, 32, 4}}};
  for (const auto& run : runs) {
    std::string spiral = "SP 1\r\nMA 0,0\r\n";
    // The fractions make the points fall between plotter units, so the cut instructions are
    // checked on rounded coordinates too. A cut that lost or repeated a point would change the
    // number of segments.
    for (int i = 1; i <= run.draws; ++i)
      spiral += "PA " + std::to_string(i) + "." + std::to_string(i % 10) + "," +
                std::to_string(i * 7 % 50) + ".33\r\n";
    HpglWriter fresh(pens);
    std::string long_hpgl = Export(&fresh, spiral);
    EXPECT_EQ(PointsOfEachPd(long_hpgl), run.points) << run.draws << " draws";
    ExpectSameSegments(HpglSegments(long_hpgl, inverse), PlotSegments(spiral), 12.5);
  }
}

TEST(VdplotHpgl, PenTable) {
  PenTable t;
  std::string error;
  ASSERT_TRUE(HpglPenTable("", &t, &error));
  EXPECT_EQ(t[0], 1) << "SP0 is no pen: pen 0 draws with pen 1";
  EXPECT_EQ(t[5], 5);
  // Pairs may be separated by commas, spaces or both, and a plotter pen of 0 is accepted when it
  // is given in a pair.
  ASSERT_TRUE(HpglPenTable("0:3, 5:2 10:0", &t, &error));
  EXPECT_EQ(t[0], 3);
  EXPECT_EQ(t[5], 2);
  EXPECT_EQ(t[10], 0);
  for (const char* bad : {"1", "1:", ":2", "1:2:3", "256:1", "1:256", "a:b", "1-2"})
    EXPECT_FALSE(ParsePenTable(bad, &t, &error)) << bad;
  // Rounds to the nearest unit of 25 micrometres, alike on both sides of zero: 12 is 0.48 of a
  // unit and becomes 0, while 13 is 0.52 and becomes 1.
  EXPECT_EQ(HpglUnits(12), 0);
  EXPECT_EQ(HpglUnits(13), 1);
  EXPECT_EQ(HpglUnits(-12), 0);
  EXPECT_EQ(HpglUnits(-13), -1);
  // 2147483647 / 25 is 85899345.88, rounded up. Adding half a unit before dividing would overflow
  // in 32 bits for this value, so the sum needs a wider type.
  EXPECT_EQ(HpglUnits(2147483647), 85899346);
}

// Segments of G-code as GRBL would draw them: G0 and G1 moves, the pen down
// between the pen-down and pen-up lines, the pen named by the last M0
// (`first_pen` before any: it is put in before the start).
std::vector<Segment> GcodeSegments(const std::string& gcode, const PlotSettings& s, int32_t first_pen,
                                   std::vector<std::string>* errors) {
  std::vector<Segment> out;
  double x = 0, y = 0;
  bool down = false;
  int32_t pen = first_pen;
  std::stringstream in(gcode);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 70) errors->push_back("line longer than GRBL takes: " + line);
    // The pen lines are compared whole and before the moves are looked at, because a line such as
    // "G0 Z5" starts like a travel move.
    if (line == s.pen_up) {
      down = false;
      continue;
    }
    if (line == s.pen_down) {
      down = true;
      continue;
    }
    if (line.compare(0, 8, "M0 (pen ") == 0) {
      if (down) errors->push_back("pen change with the pen down");
      // The pen's number starts after the eight characters of "M0 (pen ", and atoi stops at the
      // closing bracket.
      pen = std::atoi(line.c_str() + 8);
      continue;
    }
    if (line.compare(0, 2, "G0") == 0 || line.compare(0, 2, "G1") == 0) {
      bool draw = line[1] == '1';
      std::size_t xp = line.find(" X"), yp = line.find(" Y");
      if (xp == std::string::npos || yp == std::string::npos) continue;  // G0 Z5 and the like
      // Millimetres in the text become micrometres, the measure of PlotSegments.
      double nx = std::stod(line.substr(xp + 2)) * 1000, ny = std::stod(line.substr(yp + 2)) * 1000;
      // G1 must find the pen down and G0 must find it up. A mismatch would draw a line where the
      // pen should travel, or travel where it should draw.
      if (draw != down) errors->push_back("G" + std::string(draw ? "1" : "0") + " with the pen " +
                                          (down ? "down" : "up") + ": " + line);
      if (draw) out.push_back({pen, x, y, nx, ny});
      x = nx;
      y = ny;
    }
  }
  if (down) errors->push_back("ends with the pen down");
  return out;
}

TEST(VdplotGcode, SmallPlotExactly) {
  PlotSettings s;
  PenTable pens;
  std::string error;
  ParsePenTable("", &pens, &error);
  GcodeWriter writer(s, pens);
  // The feed stays in force until another is given. The pen-down line leaves F1000 behind, so the
  // first drawing move after it names F1500 and the second one goes without.
  EXPECT_EQ(Export(&writer, kSmallPlot),
            "(vdplot: G-code for a pen plotter)\nG21\nG90\nG0 Z5\nG0 X40 Y90\n"
            "G1 Z0 F1000\nG1 X80 Y90 F1500\nG1 X80 Y30\nG0 Z5\nG0 X0 Y0\nM2\n")
      << "the first pen goes in before the start: no M0 for it";
}

// An M0 naming the pen at each change after the first, none where the pen
// stays; send's writer holds nowhere (the sender holds).
TEST(VdplotGcode, PausesOnlyWherePensChange) {
  PlotSettings s;
  PenTable pens;
  std::string error;
  // The file's pens 1, 2, 3, 1 become the plotter's 1, 2, 2, 1. Going from 2 to 3 changes nothing
  // in the holder, so just two pauses remain, and they carry the plotter's numbers.
  ParsePenTable("3:2", &pens, &error);
  const char plot[] = "SP 1\r\nMA 0,0\r\nPA 10,0\r\nSP 2\r\nPA 20,0\r\nSP 3\r\nPA 30,0\r\nSP 1\r\nPA 0,0\r\n";
  GcodeWriter exported(s, pens);
  std::string gcode = Export(&exported, plot);
  std::vector<std::string> pauses;
  std::stringstream in(gcode);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 2, "M0") == 0) pauses.push_back(line);
  EXPECT_EQ(pauses, (std::vector<std::string>{"M0 (pen 2)", "M0 (pen 1)"})) << gcode;
  GcodeWriter sent(s, pens, GcodeWriter::kNoPauses);
  EXPECT_EQ(Export(&sent, plot).find("M0"), std::string::npos);
}

TEST(VdplotGcode, StrokesComeBackExactly) {
  PlotSettings s;
  // Lines without a Z height, as for a pen lifted by a servo. The reader recognises them by their
  // text, so any pair of lines works as long as the two differ.
  s.pen_up = "M3 S0";
  s.pen_down = "M3 S90";
  s.feed = 3000;
  PenTable pens;
  std::string error;
  ParsePenTable("", &pens, &error);
  GcodeWriter writer(s, pens);
  std::string gcode = Export(&writer, kMixedPlot);
  std::vector<std::string> errors;
  // No M0 names the pen put in before the start, so the reader is told the pen of the first
  // segment. Micrometres survive in the text exactly, and the tolerance is left for the arithmetic
  // in doubles.
  ExpectSameSegments(GcodeSegments(gcode, s, PlotSegments(kMixedPlot)[0].pen, &errors), PlotSegments(kMixedPlot), 0.001);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_NE(gcode.find("G0 X1.001 Y-2.5\n"), std::string::npos);
  EXPECT_EQ(gcode.find(" X."), std::string::npos);
  EXPECT_EQ(gcode.find(" Y."), std::string::npos);
}

// ---- SVG ----

struct SvgPath {
  std::string layer;
  std::vector<std::pair<double, double>> points;
};

// The layers' labels in order and every path's points (mm), read from our
// own SVG's simple layout.
void ReadSvg(const std::string& svg, std::vector<std::string>* layers,
             std::vector<SvgPath>* paths) {
  std::string layer;
  for (std::size_t at = 0; (at = svg.find('<', at)) != std::string::npos; ++at) {
    if (svg.compare(at, 3, "<g ") == 0) {
      // The label starts after the sixteen characters of its attribute name, equals sign and
      // quote. Paths that follow belong to this layer until the next group begins.
      std::size_t l = svg.find("inkscape:label=\"", at) + 16;
      layer = svg.substr(l, svg.find('"', l) - l);
      layers->push_back(layer);
      EXPECT_NE(svg.substr(at, 200).find("inkscape:groupmode=\"layer\""), std::string::npos);
    } else if (svg.compare(at, 9, "<path d=\"") == 0) {
      std::size_t b = at + 9, e = svg.find('"', b);
      std::string d = svg.substr(b, e - b);
      SvgPath p{layer, {}};
      EXPECT_EQ(d[0], 'M');
      // With M and L turned into spaces, the path data is a plain row of numbers that can be read
      // in pairs.
      for (char& c : d)
        if (c == 'M' || c == 'L') c = ' ';
      std::stringstream in(d);
      double x, y;
      while (in >> x >> y) p.points.emplace_back(x, y);
      paths->push_back(p);
    }
  }
}

TEST(VdplotSvg, LayersPathsAndUprightGeometry) {
  ScratchDir dir;
  WriteFile(dir / "m.plt", std::string(kMixedPlot));
  PlotSettings settings;
  Sheet sheet;
  sheet.width = 100000;
  sheet.height = 50000;
  OutputFile out;
  ASSERT_TRUE(out.Open(dir / "m.svg"));
  std::string error;
  PlotReader reader;
  ASSERT_TRUE(reader.Open(dir / "m.plt"));
  ASSERT_TRUE(ExportSvg(&reader, &sheet, PenLook(), &out, &error)) << error;
  std::string svg = ReadFile(dir / "m.svg");
  EXPECT_NE(svg.find("width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\""), std::string::npos);

  std::vector<std::string> layers;
  std::vector<SvgPath> paths;
  ReadSvg(svg, &layers, &paths);
  // Layers come in the order in which the pens first draw, so pen 4 is ahead of pen 1. Its later
  // stroke, drawn after those of pen 1, is gathered into its layer as the second path.
  EXPECT_EQ(layers, (std::vector<std::string>{"pen 4", "pen 1"}));
  // Each pen-down run one path, grouped by pen, y = sheet height - y.
  ASSERT_EQ(paths.size(), 4u);
  using P = std::vector<std::pair<double, double>>;
  EXPECT_EQ(paths[0].layer, "pen 4");
  EXPECT_EQ(paths[0].points, (P{{10, 40}, {13, 36}, {13.012, 50 - 14.013}}));
  EXPECT_EQ(paths[1].layer, "pen 4");
  // A y of -2.5 lands at 52.5, past the lower edge of the 50 mm sheet: the value is written as it
  // is and not cut to the edge.
  EXPECT_EQ(paths[1].points, (P{{1.001, 52.5}, {0, 50}}));
  EXPECT_EQ(paths[2].layer, "pen 1");
  EXPECT_EQ(paths[2].points, (P{{13.012, 50 - 14.013}, {20, 36}}));
  // A dot stays a path with two equal points, which keeps it from vanishing as a path of no length
  // would.
  EXPECT_EQ(paths[3].points, (P{{5, 45}, {5, 45}}));
  EXPECT_NE(svg.find("stroke=\"#aa0000\""), std::string::npos);  // pen 4: red
  EXPECT_NE(svg.find("stroke=\"#0000aa\""), std::string::npos);  // pen 1: blue
  EXPECT_NE(svg.find("fill=\"none\""), std::string::npos);

  // The check for well-formed XML runs where xmllint is installed and is left out elsewhere.
  if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout " + dir / "m.svg").c_str()), 0);
  }
}

// The farthest coordinates the format holds: y turned on the sheet goes
// beyond 32 bits and keeps its value; a given sheet that does not hold them
// refuses them; the standard input needs no sheet.
TEST(VdplotSvg, FarCoordinatesAndTheStandardInput) {
  ScratchDir dir;
  // The outer coordinates are 2147483647 micrometres, the largest value of a signed 32-bit number,
  // on either side of zero.
  WriteFile(dir / "far.plt", "SC .03937,.03937\r\nMA -2147483.647,-2147483.647\r\nPA 2147483.647,0\r\n");
  auto r = Vdplot({"svg", "far.plt", "--sheet", "100000x100000"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("leaves the sheet (0,0 to 100000,100000 mm)"), std::string::npos) << r.err;
  struct stat st;
  // The refused export must not leave a file under the default name either.
  EXPECT_NE(stat((dir / "far.svg").c_str(), &st), 0);
  r = Vdplot({"svg", "far.plt"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> layers;
  std::vector<SvgPath> paths;
  ReadSvg(ReadFile(dir / "far.svg"), &layers, &paths);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(paths[0].points.size(), 2u);
  EXPECT_EQ(paths[0].points[0].first, -2147483.647);
  EXPECT_EQ(paths[0].points[1].first, 2147483.647);
  // The program chooses the sheet here, so the test compares the difference of the two heights, in
  // which the sheet's height cancels out.
  EXPECT_EQ(paths[0].points[0].second - paths[0].points[1].second, 2147483.647);

  WriteFile(dir / "small.plt", std::string(kSmallPlot));
  ASSERT_EQ(Vdplot({"svg", "small.plt"}, dir).status, 0);
  r = testing_support::Run({"/bin/sh", "-c", "exec \"$0\" svg - < small.plt", kVdplot}, dir.path(),
          {"XDG_CONFIG_HOME=" + dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  // Reading from a pipe or a redirected input writes to the standard output, and the text must
  // equal that of the file run byte for byte.
  EXPECT_EQ(r.out, ReadFile(dir / "small.svg"));
}

// Many layers, each larger than the spool's buffer, come out whole and in order.
// Long interleaved strokes, more than the layers keep in memory: the part
// kept in files comes back first and in order.
TEST(VdplotSvg, LayersBeyondMemoryComeBackInOrder) {
  ScratchDir dir;
  // The strokes take three pens in turn, and with 200 points each they make 600000 points in
  // total.
  constexpr int kStrokes = 3000, kPoints = 200;
  std::string plot = "SC .03937,.03937\n";
  for (int i = 0; i < kStrokes; ++i) {
    plot += "SP " + std::to_string(i % 3 + 5) + "\nMA " + std::to_string(i % 150) + ",1\n";
    for (int j = 1; j < kPoints; ++j)
      plot += "PA " + std::to_string(i % 150) + "," + std::to_string(1 + j / 10) + "." +
              std::to_string(j % 10) + "\n";
  }
  WriteFile(dir / "long.plt", plot);
  auto r = Vdplot({"svg", "long.plt"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> layers;
  std::vector<SvgPath> paths;
  ReadSvg(ReadFile(dir / "long.svg"), &layers, &paths);
  EXPECT_EQ(layers, (std::vector<std::string>{"pen 5", "pen 6", "pen 7"}));
  ASSERT_EQ(paths.size(), static_cast<std::size_t>(kStrokes));
  for (int k = 0; k < kStrokes; ++k) {
    // Each layer holds 1000 strokes, every third one of the drawing. Path 1 is stroke 3, path 1000
    // is stroke 1, the first of the second pen, and path 2999 is stroke 2999.
    int stroke = k % (kStrokes / 3) * 3 + k / (kStrokes / 3);  // the layers' order
    const SvgPath& p = paths[static_cast<std::size_t>(k)];
    ASSERT_EQ(p.points.size(), static_cast<std::size_t>(kPoints)) << k;
    EXPECT_EQ(p.layer, "pen " + std::to_string(5 + stroke % 3)) << k;
    EXPECT_DOUBLE_EQ(p.points.front().first, stroke % 150) << k;
    EXPECT_NEAR(p.points.front().second, 120 - 1, 1e-9) << k;
    // The drawing fits the smallest sheet, 120 mm high. The last point has j = 199, so its y is 1
    // + 19 and nine tenths, 20.9, measured from the other edge in the SVG.
    EXPECT_NEAR(p.points.back().second, 120 - 20.9, 1e-9) << k;
  }
}

TEST(VdplotSvg, LargeInterleavedLayers) {
  ScratchDir dir;
  std::string plot = "SC .03937,.03937\r\n";
  // The opposite load to the long strokes above: very many strokes of two points, with the pen
  // changing before each of them.
  for (int i = 0; i < 60000; ++i) {
    plot += "SP " + std::to_string(i % 3 + 5) + "\r\nMA " + std::to_string(i % 100) + ",1\r\nPA " +
            std::to_string(i % 100) + ",2\r\n";
  }
  WriteFile(dir / "big.plt", plot);
  auto r = Vdplot({"svg", "big.plt"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> layers;
  std::vector<SvgPath> paths;
  ReadSvg(ReadFile(dir / "big.svg"), &layers, &paths);
  EXPECT_EQ(layers, (std::vector<std::string>{"pen 5", "pen 6", "pen 7"}));
  ASSERT_EQ(paths.size(), 60000u);
  for (int i = 0; i < 60000; ++i) {
    // Every pen has 20000 of the strokes, so the first 20000 paths belong to pen 5, the next to
    // pen 6 and the rest to pen 7.
    EXPECT_EQ(paths[static_cast<std::size_t>(i)].layer, "pen " + std::to_string(5 + i / 20000));
  }
}

// ---- The command line: outputs only on success ----

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(VdplotCommands, BadLineStopsEveryExportAndKeepsTheTarget) {
  ScratchDir dir;
  WriteFile(dir / "bad.plt", "SC .03937,.03937\r\nSP 1\r\nMA 1,2\r\nPA 3,x\r\n");
  for (const char* command : {"svg", "hpgl", "gcode"}) {
    std::string target = std::string("out.") + command;
    WriteFile(dir / target, "old contents");
    auto r = Vdplot({command, "bad.plt", target}, dir);
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_EQ(r.err, "vdplot: bad.plt:4: bad number\n") << command;
    EXPECT_EQ(ReadFile(dir / target), "old contents") << command;
  }
  auto stats = Vdplot({"stats", "bad.plt"}, dir);
  EXPECT_EQ(stats.status, 2);
  EXPECT_EQ(stats.err, "vdplot: bad.plt:4: bad number\n");
  // The figures are held back until the whole plot has been read; a bad line leaves no partial
  // report.
  EXPECT_EQ(stats.out, "");
  EXPECT_EQ(FilesIn(dir.path()),
            (std::vector<std::string>{"bad.plt", "out.gcode", "out.hpgl", "out.svg"}))
      << "no temporary file is left";
}

TEST(VdplotCommands, DefaultNamesStandardStreamsAndUsage) {
  ScratchDir dir;
  WriteFile(dir / "small.plt", std::string(kSmallPlot));
  for (const char* command : {"svg", "hpgl", "gcode"}) {
    auto r = Vdplot({command, "small.plt"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    auto to_stdout = Vdplot({command, "small.plt", "-"}, dir);
    // The same command without an output name writes beside the drawing under the command's own
    // extension, and "-" must give the same bytes.
    EXPECT_EQ(to_stdout.out, ReadFile(dir / ("small." + std::string(command)))) << command;
  }
  // A device is written, not replaced by a file of the export.
  ASSERT_EQ(symlink("/dev/null", (dir / "device").c_str()), 0);
  for (const char* command : {"svg", "hpgl", "gcode"}) {
    auto r = Vdplot({command, "small.plt", "device"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat((dir / "device").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << command;
  }
  auto json = Vdplot({"stats", "small.plt", "--json", "--draw-speed", "10"}, dir);
  EXPECT_EQ(json.status, 0) << json.err;
  // The small plot draws 40 mm across and 60 mm down, together 100.
  EXPECT_NE(json.out.find("\"pen_down_mm\": 100,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"pens\": [2],"), std::string::npos) << json.out;
  // HP-GL's time counts the line: a slow one makes a longer plot.
  EXPECT_GT(StatsSeconds(dir, "small.plt", {"--language", "hpgl", "--baud", "1200"}),
            StatsSeconds(dir, "small.plt", {"--language", "hpgl", "--baud", "115200"}));

  struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"stats"}, 1, "vdplot stats: give one drawing"},
      {{"svg", "small.plt", "--sheet", "big"}, 1, "--sheet takes A5, A4"},
      {{"hpgl", "small.plt", "--pens", "1=2"}, 1, "pen table"},
      {{"gcode", "small.plt", "--feed", "0"}, 1, "feed"},
      {{"gcode", "small.plt", "--bogus"}, 1, "unknown option --bogus"},
      {{"svg", "small.plt", "small.plt"}, 1, "would replace the drawing"},
      {{"frobnicate"}, 1, "unknown command"},
      {{"stats", "missing.plt"}, 2, "missing.plt: cannot open"},
  };
  // A mistake in the command line ends with 1, a drawing that cannot be read with 2. The texts are
  // looked for anywhere in the message, so each case fixes just the part that tells the reason.
  for (const auto& c : cases) {
    auto r = Vdplot(c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  for (const char* command : {"stats", "svg", "hpgl", "gcode", "pdf", "png", "vd", "optimise", "view", "send", "setup"}) {
    auto r = Vdplot({command, "--help"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.compare(0, 14, "Usage: vdplot "), 0) << command;
  }
}

// The line operations on the command line: values refused with their
// reason, the budget refused as such, each step's effect in stats.
TEST(VdplotCommandLine, LineOperationsTheirValuesAndEffects) {
  ScratchDir dir;
  // The square's outline is 200 mm long. The dashed line of 100 mm gives ten dashes of 5 mm, so
  // the drawing starts with 11 strokes and 250 mm, the figures the steps below are measured
  // against.
  WriteFile(dir / "sq.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>"
            "<rect x='10' y='10' width='50' height='50' fill='red'/>"
            "<line x1='0' y1='90' x2='100' y2='90' stroke='black' stroke-dasharray='5,5'/></svg>");
  struct {
    std::vector<std::string> options;
    const char* err;
  } refused[] = {
      {{"--flip", "z"}, "--flip takes x"},
      {{"--hatch", "0"}, "--hatch takes MM[,ANGLE]"},
      {{"--hatch", "1,x"}, "--hatch takes MM[,ANGLE]"},
      {{"--multipass", "0"}, "--multipass takes a count"},
      {{"--multipass", "2.5"}, "--multipass takes a count"},
      {{"--max-points", "10"}, "--max-points takes a count"},
      {{"--merge", "-1"}, "--merge takes millimetres"},
      {{"--min-length", "x"}, "--min-length takes millimetres"},
      {{"--scale-to", "10"}, "--scale-to takes WIDTHxHEIGHT"},
      {{"--rotate", "x"}, "--rotate takes degrees"},
      {{"--scale-to", "10x10", "--scale", "2"}, "exclude each other"},
  };
  // These are mistakes in the words given, found with a drawing that is itself good, so the status
  // is 1.
  for (const auto& c : refused) {
    std::vector<std::string> args = {"stats", "sq.svg"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto r = Vdplot(args, dir);
    EXPECT_EQ(r.status, 1) << c.options[0];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  auto over = Vdplot({"stats", "sq.svg", "--hatch", "0.1", "--max-points", "1000"}, dir);
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("sq.svg: the drawing would exceed 1000 points"), std::string::npos) << over.err;
  auto turned = Vdplot({"stats", "sq.svg", "--rotate", "30", "--flip", "y", "--scale-to", "50x50"}, dir);
  EXPECT_EQ(turned.status, 0) << turned.err;
  EXPECT_EQ(turned.out.find("step "), std::string::npos) << "no line operation, no step told";
  auto steps = Vdplot({"stats", "sq.svg", "--hatch", "1,0", "--min-length", "4", "--multipass", "2"}, dir);
  EXPECT_EQ(steps.status, 0) << steps.err;
  // The outline (200 mm) becomes 49-51 lines of 50 mm in one zig-zag; the
  // dashes (10 of 5 mm) stay, being longer than 4 mm; two passes double it all.
  EXPECT_NE(steps.out.find("step hatch     strokes 11 -> 11, pen down 250 -> "), std::string::npos) << steps.out;
  EXPECT_NE(steps.out.find("step min-length strokes 11 -> 11"), std::string::npos) << steps.out;
  EXPECT_NE(steps.out.find("step multipass strokes 11 -> 11"), std::string::npos) << steps.out;
  auto json = Vdplot({"stats", "sq.svg", "--json", "--occult"}, dir);
  EXPECT_NE(json.out.find("\"steps\": [\n    {\"step\": \"occult\", \"strokes_before\": 11"), std::string::npos)
      << json.out;
}

// Each command that reads a drawing tells in its help what it reads and how
// it places it, and the manual page names the same options.
TEST(VdplotCommandLine, HelpAndManualPageDescribeInputsAndTheSheet) {
  ScratchDir dir;
  const char* kOptions[] = {"--width MM", "--curve-tolerance MM", "HP-GL or SVG", "--sheet A5|A4", "--landscape",
                            "--portrait", "--margin MM", "--fit", "--scale F", "--centre", "--rotate DEG",
                            "--scale-to WxH", "--flip x|y", "--offset X,Y", "--clip", "--only-pens",
                            "--strokes-only", "--max-points N", "--hatch MM[,ANGLE]", "--hatch-outline",
                            "--occult", "--min-length MM", "--merge MM", "--reloop", "--multipass N",
                            "then in this order: --hatch, --occult"};
  for (const char* command : {"view", "stats", "svg", "hpgl", "gcode", "pdf", "png", "vd", "optimise", "send"}) {
    auto r = Vdplot({command, "--help"}, dir);
    EXPECT_EQ(r.status, 0) << command;
    for (const char* option : kOptions) EXPECT_NE(r.out.find(option), std::string::npos) << command << ": " << option;
  }
  EXPECT_EQ(Vdplot({"setup", "--help"}, dir).out.find("--sheet"), std::string::npos) << "setup takes no drawing";
  // The page is read from the source tree whose path the build defines, not from an installed
  // copy.
  const std::string man = ReadFile(std::string(VD_SOURCE_DIR) + "/dist/man/vdplot.1");
  // In the page's source a hyphen is written with a backslash before it, and C++ needs that
  // backslash doubled.
  for (const char* option : {"\\-\\-width", "\\-\\-curve\\-tolerance", "\\-\\-sheet", "\\-\\-landscape",
                             "\\-\\-portrait", "\\-\\-margin", "\\-\\-fit", "\\-\\-scale", "\\-\\-centre",
                             "\\-\\-rotate", "\\-\\-offset", "\\-\\-clip", "\\-\\-only\\-pens",
                             "\\-\\-strokes\\-only", "\\-\\-scale\\-to", "\\-\\-flip", "\\-\\-hatch",
                             "\\-\\-hatch\\-outline", "\\-\\-occult", "\\-\\-min\\-length", "\\-\\-merge",
                             "\\-\\-reloop", "\\-\\-multipass", "\\-\\-max\\-points", "50000000"})
    EXPECT_NE(man.find(option), std::string::npos) << option;
  EXPECT_NE(man.find(".B vdplot optimise\n.I file out.plt"), std::string::npos) << "optimise takes any drawing";
}

// send's help and the manual page tell the languages, the pen-change policy,
// pausing and going on.
TEST(VdplotCommandLine, SendHelpAndManualPageDescribeLanguagesPausesAndResuming) {
  ScratchDir dir;
  auto r = Vdplot({"send", "--help"}, dir);
  ASSERT_EQ(r.status, 0);
  const std::string man = ReadFile(std::string(VD_SOURCE_DIR) + "/dist/man/vdplot.1");
  for (const char* word : {"hpgl", "gcode", "ebb", "ESC . B", "ALARM:N", "Space", "journal"}) {
    EXPECT_NE(r.out.find(word), std::string::npos) << "help: " << word;
    EXPECT_NE(man.find(word), std::string::npos) << "manual: " << word;
  }
  for (const char* option : {"resume", "from", "pen-change", "only-pens", "steps-per-mm", "pen-up-height",
                             "simplify", "progress"}) {
    EXPECT_NE(r.out.find(std::string("--") + option), std::string::npos) << "help: " << option;
    std::string roff = "\\-\\-";
    // Puts a backslash before each hyphen of the name as well: "pen-change" becomes
    // \-\-pen\-change, which is how the page spells it.
    for (const char* c = option; *c; ++c) roff += *c == '-' ? std::string("\\-") : std::string(1, *c);
    EXPECT_NE(man.find(roff), std::string::npos) << "manual: " << roff;
  }
}

// ---- Outputs that lose nothing ----

// Every spelling of the input as the output is refused before a byte is
// written, for every command that writes a plot's output.
TEST(VdplotCommands, AnOutputThatIsTheInputIsRefused) {
  ScratchDir dir;
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  WriteFile(dir / "sub/h1.plt", std::string(kSmallPlot));
  ASSERT_EQ(symlink("h1.plt", (dir / "sub/link.plt").c_str()), 0);
  ASSERT_EQ(link((dir / "sub/h1.plt").c_str(), (dir / "sub/hard.plt").c_str()), 0);
  // The drawing under its own name with a folder in front, by its full path, by way of the parent
  // folder, through a symbolic link and through a hard link. The last has another name for the
  // same file, so resolving paths does not find it.
  const std::string spellings[] = {"./h1.plt", dir / "sub/h1.plt", "../sub/h1.plt", "link.plt",
                                   "hard.plt"};
  ScratchDir elsewhere;  // for ../sub
  for (const char* command : {"svg", "hpgl", "gcode", "optimise"}) {
    for (const std::string& output : spellings) {
      SCOPED_TRACE(std::string(command) + " " + output);
      // The program runs inside `sub`, which the relative spellings depend on.
      auto r = testing_support::Run({kVdplot, command, "h1.plt", output}, dir / "sub", {"XDG_CONFIG_HOME=" + dir.path()});
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("the output would replace the drawing"), std::string::npos) << r.err;
      EXPECT_EQ(ReadFile(dir / "sub/h1.plt"), kSmallPlot);
    }
  }
  // The standard output appended to the input.
  auto r = testing_support::Run({"/bin/sh", "-c", "exec \"$0\" hpgl h1.plt - >> h1.plt", kVdplot}, dir / "sub",
               {"XDG_CONFIG_HOME=" + dir.path()});
  // The shell opens the file for appending and leaves its contents alone, so the drawing is still
  // whole when the program starts. The output has no name here; the open descriptor has to be
  // compared with the drawing.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFile(dir / "sub/h1.plt"), kSmallPlot);
  EXPECT_EQ(FilesIn(dir / "sub"), (std::vector<std::string>{"h1.plt", "hard.plt", "link.plt"}));
}

// An existing target keeps its mode; a link to it stays a link and its
// target gets the export.
TEST(VdplotCommands, AnExistingTargetKeepsItsModeAndItsLink) {
  ScratchDir dir;
  WriteFile(dir / "small.plt", std::string(kSmallPlot));
  // A plot written under a fresh name gives the contents that the runs over existing targets must
  // reach.
  ASSERT_EQ(Vdplot({"hpgl", "small.plt", "want.hpgl"}, dir).status, 0);
  // The read-only mode comes last because the loop writes the old contents anew on each pass, and
  // an ordinary user could not open a file left at 0444 for that.
  for (mode_t mode : {0600, 0640, 0755, 0444}) {
    SCOPED_TRACE(mode);
    WriteFile(dir / "out.hpgl", "old");
    ASSERT_EQ(chmod((dir / "out.hpgl").c_str(), mode), 0);
    ASSERT_EQ(Vdplot({"hpgl", "small.plt", "out.hpgl"}, dir).status, 0);
    struct stat st;
    ASSERT_EQ(stat((dir / "out.hpgl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(ReadFile(dir / "out.hpgl"), ReadFile(dir / "want.hpgl"));
  }
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
  WriteFile(dir / "real/target.hpgl", "old");
  ASSERT_EQ(symlink("real/target.hpgl", (dir / "link.hpgl").c_str()), 0);
  // This link points to a file that does not exist yet. The export has to create it at the far end
  // and leave the link in place.
  ASSERT_EQ(symlink("real/new.hpgl", (dir / "dangling.hpgl").c_str()), 0);
  for (const char* name : {"link.hpgl", "dangling.hpgl"}) {
    ASSERT_EQ(Vdplot({"hpgl", "small.plt", name}, dir).status, 0) << name;
    struct stat st;
    ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
  }
  EXPECT_EQ(ReadFile(dir / "real/target.hpgl"), ReadFile(dir / "want.hpgl"));
  EXPECT_EQ(ReadFile(dir / "real/new.hpgl"), ReadFile(dir / "want.hpgl"));
  // The listing is of the folder the links lead to, where a temporary file left behind would show
  // as a third name.
  EXPECT_EQ(FilesIn(dir / "real"), (std::vector<std::string>{"new.hpgl", "target.hpgl"}));
}

// A signal in the middle of an export: the temporary file goes with it. The
// plot is large enough for the signal to come while it is written.
TEST(VdplotCommands, ASignalDuringAnExportLeavesNoTemporaryFile) {
  ScratchDir dir;
  std::string plot = "SC .03937,.03937\r\nSP 1\r\n";
  for (int i = 0; i < 400000; ++i)
    plot += "MA " + std::to_string(i % 997) + ".5," + std::to_string(i % 991) + "\r\nPA " +
            std::to_string(i % 983) + ".25," + std::to_string(i % 977) + ".125\r\n";
  WriteFile(dir / "in.plt", plot);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    // The process is started by hand because its number is needed to send it the signal. The child
    // leaves through _exit when something fails, so it does not run the test program's own
    // clean-up a second time.
    pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      execl(kVdplot.c_str(), kVdplot.c_str(), "svg", "in.plt", "out.svg", nullptr);
      _exit(127);
    }
    // The temporary file appears beside the target.
    for (int tries = 0; FilesIn(dir.path()).size() < 2 && tries < 20000; ++tries) usleep(100);
    std::vector<std::string> seen = FilesIn(dir.path());
    ASSERT_EQ(seen.size(), 2u);
    // The drawing's name sorts first, so the second is the new file. The point after "out.svg"
    // matters: a finished export would stand there under its plain name and fail this check.
    EXPECT_EQ(seen[1].compare(0, 8, "out.svg."), 0) << seen[1];
    kill(pid, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The process must die of the signal itself. A program that cleaned up and then left with an
    // ordinary status would not pass, and its caller could not see that it had been interrupted.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "ended before the signal: " << status;
    // Neither the temporary file nor a partial target remains, which also gives the next signal a
    // folder with one file to start from.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"in.plt"}));
  }
}

// Plots that can be read only once: pipes and FIFOs, for the commands that
// read a plot more than once.
TEST(VdplotCommands, PlotsFromAPipeOrAFifoAreReadWhole) {
  ScratchDir dir;
  WriteFile(dir / "p.plt", std::string(kMixedPlot));
  auto file = Vdplot({"stats", "p.plt"}, dir);
  ASSERT_EQ(file.status, 0) << file.err;
  auto piped = testing_support::Run({"/bin/sh", "-c", "cat p.plt | exec \"$0\" stats /dev/stdin", kVdplot}, dir.path(),
                   {"XDG_CONFIG_HOME=" + dir.path()});
  EXPECT_EQ(piped.status, 0) << piped.err;
  // The reports are compared from "points" on, because the two runs were given different names for
  // the same plot.
  EXPECT_EQ(piped.out.substr(piped.out.find("points")), file.out.substr(file.out.find("points")));
  ASSERT_EQ(mkfifo((dir / "f.plt").c_str(), 0600), 0);
  // The writer runs in the background since opening a FIFO for writing waits until somebody opens
  // it for reading. In the foreground the shell would stop there and the viewer would not start.
  auto view = testing_support::Run({"/bin/sh", "-c", "cat p.plt > f.plt & exec \"$0\" view f.plt", kVdplot}, dir.path(),
                  {"XDG_CONFIG_HOME=" + dir.path(), "VD_KEYS=q", "VD_SNAPSHOT=" + dir / "shot.png"});
  EXPECT_EQ(view.status, 0) << view.err;
  testing_support::Picture picture;
  ASSERT_TRUE(testing_support::ReadPng(dir / "shot.png", &picture));
  int red = 0;  // pen 4
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) red += picture.At(x, y) == 0xAA0000;
  // A handful of pixels is enough to show that the pen's colour arrived; how many there are
  // depends on the scale of the view.
  EXPECT_GT(red, 10) << "the strokes are drawn";
}

// Names and words from outside reach the terminal with their control bytes
// shown as the PC's screen shows them.
TEST(VdplotCommands, ControlBytesFromOutsideAreShownVisibly) {
  ScratchDir dir;
  WriteFile(dir / "small.plt", std::string(kSmallPlot));
  ASSERT_EQ(mkdir((dir / "vd-tools").c_str(), 0755), 0);
  const struct {
    std::vector<std::string> words;
    const char* config;
    const char* shown;
  } cases[] = {
      {{"stats", "a\x1b[2Jb.plt"}, "", "a\xe2\x86\x90[2Jb.plt: cannot open"},
      {{"\x1b]0;x\x07"}, "", "unknown command \"\xe2\x86\x90]0;x\xe2\x80\xa2\""},
      {{"svg", "small.plt", "--x\x1b[1m"}, "", "unknown option --x\xe2\x86\x90[1m"},
      {{"stats", "small.plt"}, "k\x1b[5m = 1\n", "unknown setting \"k\xe2\x86\x90[5m\""},
      {{"send", "small.plt", "/nowhere/\x1b[H\x7f"}, "", "/nowhere/\xe2\x86\x90[H\xe2\x8c\x82: cannot open"},
      {{"hpgl", "small.plt", "/nowhere/\x9b\xc2\x9b.hpgl"}, "", "/nowhere/\x9b\xef\xbf\xbd.hpgl: cannot write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    WriteFile(dir / "vd-tools/plot.conf", c.config);
    auto r = Vdplot(c.words, dir);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    // Looks at the message byte by byte. The cast is needed where char is signed, since the bytes
    // of UTF-8 characters would otherwise be negative and count as control bytes.
    for (char ch : r.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << r.err;
  }
}

// Figures beyond 32 bits and times beyond any plotter's patience.
TEST(VdplotFigures, FarExtentsAndLongTimes) {
  ScratchDir dir;
  WriteFile(dir / "far.plt", "SC .03937,.03937\r\nMA -2000000,0\r\nPA 2000000,1\r\n");
  auto r = Vdplot({"stats", "far.plt", "--draw-speed", "0.1"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The drawing is 4000000000 micrometres wide, more than a signed 32-bit number holds, although
  // both of its ends fit.
  EXPECT_NE(r.out.find("-2000000,0 to 2000000,1 mm (4000000 x 1 mm)"), std::string::npos) << r.out;
  // The line of 4000000 mm takes 40000000 s at 0.1 mm/s. The raised pen first goes 2000000 mm at
  // 75 mm/s, about 26667 s. Together that is 11118.5 hours, so the way to the start is counted
  // too.
  EXPECT_NE(r.out.find("time           11118 h 31 min"), std::string::npos) << r.out;
  const struct {
    double seconds;
    const char* shown;
  } durations[] = {
      {0, "0 s"}, {59.4, "59 s"}, {60, "1 min 00 s"}, {3599, "59 min 59 s"}, {3600, "1 h 00 min"},
      {1e9 + 1, "277777 h 46 min"}, {4e12, "1111111111 h 06 min"}, {1e20, "2.78e+16 h"},
      {-5, "0 s"},
  };
  // From one hour on the seconds are dropped and the minutes are cut, not rounded: 1e9 + 1 seconds
  // leave 2801 after the full hours, which is 46.7 minutes and is shown as 46. Very large times
  // change to hours with an exponent, and negative ones count as 0.
  for (const auto& d : durations) EXPECT_EQ(FormatDuration(d.seconds), d.shown) << d.seconds;
}

// ---- The settings table ----

// A good value other than the default for each kind of setting.
std::string OtherValue(const Setting& setting) {
  if (setting.rule.names != nullptr) {
    std::string fallback = setting.fallback;
    for (int i = 0; setting.rule.names[i] != nullptr; ++i)
      if (fallback != setting.rule.names[i]) return setting.rule.names[i];
  }
  static const std::pair<const char*, const char*> kTexts[] = {
      {"pens", "3:1 4:2"}, {"pen_colours", "1:123456"}, {"pen_widths", "1:0.5"},
      {"palette", "screen"}, {"travel", "420x297"}};
  if (setting.rule.check != nullptr) {
    for (const auto& t : kTexts)
      if (std::string(setting.key) == t.first) return t.second;
    // Text settings without an entry above get a line that passes as G-code and also as a device
    // path, since it has no "#" and no control characters.
    return "G0 Z7";
  }
  char text[32];
  // A point one seventh of the way up the range: for 0.1 to 10000 that is 1428.657. It lies inside
  // the limits, and the caller checks that it is not the default.
  std::snprintf(text, sizeof text, "%.3f", setting.rule.low + (setting.rule.high - setting.rule.low) / 7);
  return text;
}

TEST(VdplotSettings, DefaultsPassTheirRulesAndComeBackFromTheFile) {
  PlotSettings defaults;
  std::vector<std::string> keys, options;
  for (const Setting& setting : AllSettings()) {
    PlotSettings s;
    std::string want;
    EXPECT_TRUE(SetSettingValue(&s, setting, setting.fallback, &want)) << setting.key << ": " << want;
    // A fresh PlotSettings must give the same text as the table's fallback, so the two statements
    // of a default cannot drift apart.
    EXPECT_EQ(SettingText(defaults, setting), setting.fallback) << setting.key;
    // Compares with the settings seen so far, before this one is added, so a repeated key or
    // option is found without a setting meeting itself.
    for (const auto& k : keys) EXPECT_NE(k, setting.key);
    for (const auto& o : options) EXPECT_NE(o, SettingOption(setting));
    keys.push_back(setting.key);
    options.push_back(SettingOption(setting));
  }
  // Every setting away from its default, through the file and back.
  ScratchDir dir;
  PlotSettings changed;
  for (const Setting& setting : AllSettings()) {
    std::string error;
    ASSERT_TRUE(SetSetting(&changed, setting.key, OtherValue(setting), &error)) << error;
    // A value equal to the default would come back right even if it had not been saved at all.
    EXPECT_NE(SettingText(changed, setting), setting.fallback) << setting.key;
  }
  std::string error;
  // The folders a and b do not exist yet; saving has to make them.
  ASSERT_TRUE(SaveSettings(dir / "a/b/plot.conf", changed, &error)) << error;
  PlotSettings read;
  ASSERT_TRUE(LoadSettings(dir / "a/b/plot.conf", &read, &error)) << error;
  for (const Setting& setting : AllSettings())
    EXPECT_EQ(SettingText(read, setting), SettingText(changed, setting)) << setting.key;
  EXPECT_EQ(read.language, changed.language);
  EXPECT_EQ(read.flow, changed.flow);
  EXPECT_EQ(read.baud, changed.baud);
}

TEST(VdplotSettings, WrongValuesAreRefusedAndLeaveTheSetting) {
  // One character more than the longest line allowed.
  const std::string too_long(71, 'G');
  struct {
    const char* key;
    const char* value;
    const char* error;
  } cases[] = {
      {"device", "/dev/tty#1", "device: a device path without \"#\" or control characters"},
      {"language", "ps", "language: hpgl, gcode or ebb"},
      {"baud", "fast", "baud: a baud rate such as 9600 or 115200"},
      {"baud", "9601", "baud: one of 1200 2400 4800 9600 19200 38400 57600 115200 230400"},
      {"flow", "XONXOFF", "flow: none, xonxoff or rtscts"},
      {"pens", "1=2", "pens: pen table: expected pairs FILE-PEN:PLOTTER-PEN such as 0:1 2:3, pens 0 to 255"},
      {"draw_speed", "0.09", "draw_speed: millimetres a second, 0.1 to 10000"},
      {"travel_speed", "1e5", "travel_speed: millimetres a second, 0.1 to 10000"},
      {"lift_time", "-1", "lift_time: seconds, 0 to 60"},
      {"timeout", "nan", "timeout: seconds, 0.1 to 3600"},
      {"pen_up", "", "pen_up: one line of G-code without \"#\", at most 70 characters"},
      {"pen_down", too_long.c_str(), "pen_down: one line of G-code without \"#\", at most 70 characters"},
      {"feed", "10 ", "feed: millimetres a minute, 1 to 1000000"},
      {"pen_width", "0", "pen_width: millimetres, 0.01 to 100"},
      {"colour", "red", "unknown setting \"colour\""},
  };
  for (const auto& c : cases) {
    PlotSettings s;
    std::string error;
    EXPECT_FALSE(SetSetting(&s, c.key, c.value, &error)) << c.key;
    EXPECT_EQ(error, c.error);
    // A key that does not exist has no setting to look at, so the last case ends with its message.
    // For the others the refused value must not have replaced the default.
    const Setting* setting = FindSetting(c.key);
    if (setting != nullptr) {
      EXPECT_EQ(SettingText(s, *setting), setting->fallback) << c.key;
    }
  }
  // Whole numbers are cut to whole; a baud rate may be written as a number.
  PlotSettings s;
  std::string error;
  EXPECT_TRUE(SetSetting(&s, "feed", "1500.9", &error) && s.feed == 1500);
  EXPECT_TRUE(SetSetting(&s, "baud", "19200.0", &error) && s.baud == 19200);
}

bool ReadsSetting(const char* command, const char* key) {
  // The command must be one that FindCommand knows, since the result is used without a test for
  // null.
  for (const char* k : FindCommand(command)->settings)
    if (std::string(k) == key) return true;
  return false;
}

// Each command takes the option of every setting its declaration names, and
// no other.
TEST(VdplotSettings, EachCommandTakesTheOptionsOfItsSettings) {
  ScratchDir dir;
  WriteFile(dir / "small.plt", std::string(kSmallPlot));
  for (const char* command : {"stats", "view", "svg", "hpgl", "gcode", "pdf", "png", "vd", "send"}) {
    for (const Setting& setting : AllSettings()) {
      std::string option = SettingOption(setting);
      // No setting accepts "#x": it is neither a number nor a listed name, and texts may not hold
      // a "#". Both outcomes end with status 1, and the message tells whether the value or the
      // option was refused.
      auto r = Vdplot({command, "small.plt", option, "#x"}, dir);
      EXPECT_EQ(r.status, 1) << command << " " << option;
      if (ReadsSetting(command, setting.key)) {
        // A search backwards from position 0 can match at the very start alone, which makes this a
        // test of the beginning.
        EXPECT_EQ(r.err.rfind("vdplot: " + option + ": ", 0), 0u) << command << " " << r.err;
      } else {
        EXPECT_NE(r.err.find("unknown option " + option), std::string::npos) << command << " " << r.err;
      }
    }
  }
  // A good value on the command line is the one used.
  auto r = Vdplot({"gcode", "small.plt", "-", "--pen-up", "M3 S0", "--feed=321.5"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("M3 S0\n"), std::string::npos) << r.out;
  // The value may follow an equals sign or stand as the next word. A fraction of the feed is cut
  // off, so 321.5 is written as 321.
  EXPECT_NE(r.out.find(" F321\n"), std::string::npos) << r.out;
}

// vdplot setup with its answers on the standard input.
testing_support::RunResult RunSetupWith(const ScratchDir& dir, const std::string& answers) {
  // One answer to a line: an empty line keeps the value offered, and a refused answer uses up its
  // line before the question comes again.
  WriteFile(dir / "answers", answers);
  return Run({"/bin/sh", "-c", "exec \"$0\" setup < answers", kVdplot}, dir.path(),
             {"XDG_CONFIG_HOME=" + dir.path()});
}

// The settings file without its comments and blank lines.
std::string SettingsKept(const ScratchDir& dir) {
  std::istringstream in(ReadFile(dir / "vd-tools/plot.conf"));
  std::string kept, line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') kept += line + "\n";
  return kept;
}

TEST(VdplotSetup, AnswersAreKeptAndWrongOnesAskedAgain) {
  ScratchDir dir;
  // Device, language, baud (wrong, then right), flow (wrong, then right),
  // pens, drawing speed kept, travel speed, the lift time kept, the
  // timeout, the G-code lines, feed, the pens' colours and widths and the
  // travel, the pen-change policy and the acceleration kept.
  auto r = RunSetupWith(dir, "/dev/ttyUSB7\ngcode\n1234\n115200\nfast\nrtscts\n0:1 3:2\n\n40\n\n12\nM3 S0\n\n2000\n\n\n\n\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("baud: one of 1200"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("flow: none, xonxoff or rtscts"), std::string::npos);
  // A wrong answer leaves no trace in the file. Settings that no answer touched, such as
  // steps_per_mm, are written with their defaults.
  const std::string want =
      "device = /dev/ttyUSB7\nlanguage = gcode\nbaud = 115200\nflow = rtscts\npens = 0:1 3:2\n"
      "draw_speed = 25\ntravel_speed = 40\nlift_time = 0\ntimeout = 12\npen_up = M3 S0\n"
      "pen_down = G1 Z0 F1000\nfeed = 2000\npen_width = 0.3\npen_colours = \npen_widths = \n"
      "palette = paper\ntravel = \npen_count = 8\npen_change = wait\nacceleration = 1000\n"
      "steps_per_mm = 80\nx_sign = 1\ny_sign = 1\npen_up_height = 16000\npen_down_height = 12000\nsimplify = 0\n";
  EXPECT_EQ(SettingsKept(dir), want);
  // Enter keeps each value read back from the file.
  r = RunSetupWith(dir, std::string(17, '\n'));
  ASSERT_EQ(r.status, 0) << r.err;
  // The value in force is offered in brackets, which shows that it was read back from the file.
  EXPECT_NE(r.out.find("[/dev/ttyUSB7]"), std::string::npos);
  EXPECT_EQ(SettingsKept(dir), want);
  // The end of the input before the last question: nothing saved.
  r = RunSetupWith(dir, "/dev/ttyS0\nhpgl\n");
  // Settings are written after the last answer, so an input that ends early leaves the earlier
  // file as it was, even though two good answers had been given.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nothing saved"), std::string::npos);
  EXPECT_EQ(SettingsKept(dir), want);
  // "-" empties the device; HP-GL asks nothing about G-code.
  r = RunSetupWith(dir, "-\nhpgl\n\n\n-\n\n\n\n\n\n\n\n\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("G-code that raises"), std::string::npos);
  EXPECT_NE(SettingsKept(dir).find("device = \nlanguage = hpgl\n"), std::string::npos);
  EXPECT_NE(SettingsKept(dir).find("pens = \n"), std::string::npos);
  // A "#" would turn the rest of the line into a comment: refused.
  r = RunSetupWith(dir, "/dev/tty#1\n/dev/ttyS1\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(SettingsKept(dir).find("device = /dev/ttyS1\n"), std::string::npos);
}

// setup changes only the values in the user's file: comments, blank lines,
// its line ends and a symbolic link to it stay.
TEST(VdplotSetup, KeepsTheUsersFileItsCommentsAndItsLink) {
  ScratchDir dir;
  ASSERT_EQ(mkdir((dir / "vd-tools").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "dotfiles").c_str(), 0755), 0);
  // The lines are deliberately uneven: a comment behind a value, no spaces around an equals sign
  // and one line that ends in CR LF.
  const std::string mine = "# my plotter in the attic\nbaud = 9600  # the old one\n\nflow=none\r\n# end\n";
  WriteFile(dir / "dotfiles/plot.conf", mine);
  ASSERT_EQ(chmod((dir / "dotfiles/plot.conf").c_str(), 0600), 0);
  ASSERT_EQ(symlink("../dotfiles/plot.conf", (dir / "vd-tools/plot.conf").c_str()), 0);
  // Device, language kept, baud, the rest kept.
  auto r = RunSetupWith(dir, "/dev/ttyUSB3\n\n19200\n" + std::string(40, '\n'));
  // The answers hold more empty lines than there are questions; those left over go unread.
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(lstat((dir / "vd-tools/plot.conf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat((dir / "dotfiles/plot.conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  std::string kept = ReadFile(dir / "dotfiles/plot.conf");
  // Just the value is exchanged: the comment after the baud rate stays, and the flow line keeps
  // its CR LF though a space now stands before its value. Settings that the file did not have
  // follow after a blank line.
  const std::string head = "# my plotter in the attic\nbaud = 19200  # the old one\n\nflow= none\r\n# end\n\n";
  EXPECT_EQ(kept.compare(0, head.size(), head), 0) << kept;
  EXPECT_NE(kept.find("\ndevice = /dev/ttyUSB3\n"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("baud = 9600"), std::string::npos) << kept;
  // The first and the last occurrence are the same place, so the setting was changed where it
  // stood and not added again at the end.
  EXPECT_EQ(kept.find("\nbaud"), kept.rfind("\nbaud")) << "each setting once";
  // Saved again unchanged, it stays byte for byte.
  r = RunSetupWith(dir, std::string(40, '\n'));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "dotfiles/plot.conf"), kept);
}

// The settings before any section are the defaults; a [NAME] section is a
// plotter's profile, read over them only when named.
TEST(VdplotProfiles, AProfileGoesOverTheDefaults) {
  ScratchDir dir;
  WriteFile(dir / "plot.conf",
            "baud = 19200\nlanguage = hpgl\n\n[a3-grbl]  # the big one\nlanguage = gcode\n"
            "baud = 115200\npen_up = M3 S0\n[7475a]\npen_count = 6\n");
  const struct {
    const char* profile;
    const char* language;
    int baud, pen_count;
    const char* pen_up;
  } cases[] = {
      {"", "hpgl", 19200, 8, "G0 Z5"},
      {"a3-grbl", "gcode", 115200, 8, "M3 S0"},
      {"7475a", "hpgl", 19200, 6, "G0 Z5"},
  };
  // A value comes from the profile, then from the lines before the first section, then from the
  // built-in default. The profile 7475a names just pen_count, so its baud rate of 19200 is the
  // file's and "G0 Z5" is the built-in one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    PlotSettings settings;
    std::string error;
    ASSERT_TRUE(LoadSettings(dir / "plot.conf", &settings, &error, c.profile)) << error;
    EXPECT_STREQ(LanguageName(settings.language), c.language);
    EXPECT_EQ(settings.baud, c.baud);
    EXPECT_EQ(settings.pen_count, c.pen_count);
    EXPECT_EQ(settings.pen_up, c.pen_up);
  }
}

TEST(VdplotProfiles, MissingProfilesAndBadSectionsAreErrors) {
  ScratchDir dir;
  const std::string path = dir / "plot.conf";
  const struct {
    const char* text;
    const char* profile;
    std::string error;
  } cases[] = {
      {"baud = 9600\n[a3]\nbaud = 19200\n", "a4", path + ": no plotter profile [a4]"},
      {"baud = 9600\n", "a3", path + ": no plotter profile [a3]"},
      {"[a3\nbaud = 9600\n", "", path + ":1: expected [NAME], a profile's name of letters, digits, "
                                       "'-', '_' and '.'"},
      {"[]\n", "", path + ":1: expected [NAME], a profile's name of letters, digits, '-', '_' and '.'"},
      {"[my plotter]\n", "", path + ":1: expected [NAME], a profile's name of letters, digits, '-', "
                                    "'_' and '.'"},
      // A fault in a profile not chosen is found all the same.
      {"baud = 9600\n[a3]\nbaud = fast\n[b]\n", "b", path + ":3: baud: a baud rate such as 9600 or 115200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(path, c.text);
    PlotSettings settings;
    std::string error;
    EXPECT_FALSE(LoadSettings(path, &settings, &error, c.profile));
    EXPECT_EQ(error, c.error);
  }
  PlotSettings settings;
  std::string error;
  // Without a profile a missing file simply means the defaults. Naming a profile asks for
  // something that must exist, so here the same absence is an error.
  EXPECT_FALSE(LoadSettings(dir / "missing.conf", &settings, &error, "a3")) << "no file, no profile";
  EXPECT_NE(error.find("no plotter profile [a3]"), std::string::npos) << error;
  // A slash is not among the characters a profile's name may have.
  EXPECT_FALSE(LoadSettings(path, &settings, &error, "../x"));
}

// Saving a profile rewrites only its section (made at the end where it is
// new); the defaults and the other profiles stay byte for byte.
TEST(VdplotProfiles, SavingAProfileLeavesTheRestOfTheFile) {
  ScratchDir dir;
  const std::string path = dir / "plot.conf";
  const std::string defaults = "# mine\nbaud = 9600\n\n", other = "[7475a]\nbaud = 2400  # slow\n";
  WriteFile(path, defaults + other);
  PlotSettings grbl;
  grbl.language = Language::kGcode;
  grbl.baud = 115200;
  std::string error;
  ASSERT_TRUE(SaveSettings(path, grbl, &error, "a3-grbl")) << error;
  std::string text = ReadFile(path);
  // The text that was there must be the beginning of the new text, so the section was added behind
  // it.
  EXPECT_EQ(text.compare(0, defaults.size() + other.size(), defaults + other), 0) << text;
  EXPECT_NE(text.find("\n\n[a3-grbl]\n"), std::string::npos) << text;
  PlotSettings read;
  ASSERT_TRUE(LoadSettings(path, &read, &error, "a3-grbl")) << error;
  EXPECT_EQ(read.language, Language::kGcode);
  EXPECT_EQ(read.baud, 115200);
  // The profile in the middle saved: its own lines change, its new
  // settings go before the next section, the rest stays.
  PlotSettings slow;
  ASSERT_TRUE(LoadSettings(path, &slow, &error, "7475a")) << error;
  EXPECT_EQ(slow.baud, 2400);
  slow.baud = 4800;
  ASSERT_TRUE(SaveSettings(path, slow, &error, "7475a")) << error;
  text = ReadFile(path);
  EXPECT_EQ(text.compare(0, defaults.size(), defaults), 0) << text;
  EXPECT_NE(text.find("[7475a]\nbaud = 4800  # slow\n"), std::string::npos) << text;
  // A setting belongs to the section whose heading stands before it. Written after the next
  // heading, the device would become part of the other profile.
  EXPECT_LT(text.find("\ndevice = "), text.find("[a3-grbl]")) << text;
  PlotSettings top, again;
  ASSERT_TRUE(LoadSettings(path, &top, &error)) << error;
  // The default baud rate and language are still the file's own and the built-in one, untouched by
  // the two saved profiles.
  EXPECT_EQ(top.baud, 9600);
  EXPECT_EQ(top.language, Language::kHpgl);
  ASSERT_TRUE(LoadSettings(path, &again, &error, "a3-grbl")) << error;
  EXPECT_EQ(again.baud, 115200);
  ASSERT_TRUE(LoadSettings(path, &again, &error, "7475a")) << error;
  EXPECT_EQ(again.baud, 4800);
  // Saved again unchanged, it stays byte for byte.
  ASSERT_TRUE(SaveSettings(path, again, &error, "7475a")) << error;
  EXPECT_EQ(ReadFile(path), text);
}

// --plotter is taken by every command that reads settings and by setup.
TEST(VdplotProfiles, PlotterChoosesTheProfileOnTheCommandLine) {
  ScratchDir dir;
  ASSERT_EQ(mkdir((dir / "vd-tools").c_str(), 0755), 0);
  WriteFile(dir / "vd-tools/plot.conf", "pen_up = G0 Z5\n[a3-grbl]\npen_up = M3 S7\n");
  WriteFile(dir / "h.plt", "SP 1\r\nMA 0,0\r\nPA 10,10\r\n");
  auto r = Vdplot({"gcode", "h.plt", "-", "--plotter", "a3-grbl"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("M3 S7\n"), std::string::npos) << r.out;
  r = Vdplot({"gcode", "h.plt", "-"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The profile stands in the file but was not named, so its pen line must not leak into a run
  // with the defaults.
  EXPECT_EQ(r.out.find("M3 S7"), std::string::npos) << "no profile named, the defaults";
  r = Vdplot({"stats", "h.plt", "--plotter=a4"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vdplot: " + dir / "vd-tools/plot.conf" + ": no plotter profile [a4]\n");
  // setup --plotter writes that profile and nothing else.
  WriteFile(dir / "answers", "/dev/ttyUSB5\n" + std::string(40, '\n'));
  r = testing_support::Run({"/bin/sh", "-c", "exec \"$0\" setup --plotter 7475a < answers", kVdplot}, dir.path(),
                            {"XDG_CONFIG_HOME=" + dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = ReadFile(dir / "vd-tools/plot.conf");
  // The file starts with its old lines unchanged, and the new section follows after a blank line.
  EXPECT_EQ(text.rfind("pen_up = G0 Z5\n[a3-grbl]\npen_up = M3 S7\n\n[7475a]\n", 0), 0u) << text;
  PlotSettings settings;
  std::string error;
  ASSERT_TRUE(LoadSettings(dir / "vd-tools/plot.conf", &settings, &error, "7475a")) << error;
  EXPECT_EQ(settings.device, "/dev/ttyUSB5");
  PlotSettings defaults;
  ASSERT_TRUE(LoadSettings(dir / "vd-tools/plot.conf", &defaults, &error)) << error;
  // The device was answered for the profile, so a load without a profile must not see it.
  EXPECT_EQ(defaults.device, "");
}

}  // namespace

// The time model counts the moves the plotter is sent, as its controller makes them.
TEST(VdplotStats, TimesTheMovesAsTheControllerMakesThem) {
  ScratchDir dir;
  const std::string head = "SC .03937,.03937\r\nSP 1\r\nMA 10,10\r\n";
  // A line of 100 mm in one move, and in a thousand steps along it.
  std::string steps = head;
  for (int i = 1; i <= 1000; ++i) steps += "PA " + std::to_string(10 + i / 10.0) + ",10\r\n";
  WriteFile(dir / "one.plt", head + "PA 110,10\r\n");
  WriteFile(dir / "steps.plt", steps);
  // Points that round to the pen's place in plotter units (0.025 mm) or
  // motor steps (0.0125 mm) are not sent; G-code's micrometres keep them.
  std::string jitter = head;
  for (int i = 0; i < 1000; ++i) jitter += "PA 10.00" + std::to_string(i % 2 + 1) + ",10\r\n";
  WriteFile(dir / "jitter.plt", jitter + "PA 110,10\r\n");
  double one = StatsSeconds(dir, "one.plt", {"--language", "gcode"});
  // The line is 100 mm long and the default feed of 1500 mm a minute is 25 mm/s, which alone makes
  // 4 s.
  EXPECT_GT(one, 4);
  // A model that stopped after each of the thousand steps of 0.1 mm would take far longer than the
  // single move.
  EXPECT_NEAR(StatsSeconds(dir, "steps.plt", {"--language", "gcode"}), one, one * 0.02)
      << "GRBL looks ahead: no slowing down between moves in line";
  for (const char* language : {"hpgl", "ebb"}) {
    SCOPED_TRACE(language);
    // A thousand instructions of about ten bytes would need close to a second at 115200 baud, well
    // beyond the 0.05 s allowed, so sending the tiny moves after all would show.
    EXPECT_NEAR(StatsSeconds(dir, "jitter.plt", {"--language", language, "--baud", "115200"}),
                StatsSeconds(dir, "one.plt", {"--language", language, "--baud", "115200"}), 0.05);
  }
}

// The pen's moves take what the plotter's own pen lines ask: lift_time
// only where it is set; and pen changes count only where a pen changes.
TEST(VdplotStats, PenLiftsAndChangesAsThePlotterMakesThem) {
  // The first two cases take their times from the pen lines: the height between the two lines and
  // the speed of each. From Z2 to Z-1 are 3 mm, and F600 is 10 mm/s. A lift_time that is set
  // replaces this and covers both ways, so 0.5 gives 0.25 each.
  struct {
    const char* pen_up;
    const char* pen_down;
    double lift_time, up_s, down_s;
  } cases[] = {
      // 5 mm at 16.7 mm/s down; up at the travel speed (G0): 75 mm/s.
      {"G0 Z5", "G1 Z0 F1000", 0, PlanMove(5, 75, 1000).Seconds(), PlanMove(5, 1000 / 60.0, 1000).Seconds()},
      {"G1 Z2 F600", "G1 Z-1 F600", 0, PlanMove(3, 10, 1000).Seconds(), PlanMove(3, 10, 1000).Seconds()},
      {"M3 S0", "M3 S90", 0, kDefaultLiftSeconds / 2, kDefaultLiftSeconds / 2},  // a servo: no Z
      {"G0 Z5", "G1 Z0 F1000", 0.5, 0.25, 0.25},  // set on purpose
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pen_up);
    PlotSettings s;
    s.language = Language::kGcode;
    s.pen_up = c.pen_up;
    s.pen_down = c.pen_down;
    s.lift_time = c.lift_time;
    PenMoves m = PenMoveSeconds(s);
    EXPECT_NEAR(m.up_s, c.up_s, 1e-9);
    EXPECT_NEAR(m.down_s, c.down_s, 1e-9);
  }
  EXPECT_GT(PenMoveSeconds(PlotSettings()).up_s, 0) << "HP-GL: the default";
  ScratchDir dir;
  // The two plots run along the same path and differ by the SP 2 halfway, so the difference
  // between their times is the pen change.
  WriteFile(dir / "two.plt", "SC .03937,.03937\r\nSP 1\r\nMA 10,10\r\nPA 20,10\r\nSP 2\r\nPA 30,10\r\n");
  WriteFile(dir / "one.plt", "SC .03937,.03937\r\nSP 1\r\nMA 10,10\r\nPA 20,10\r\nPA 30,10\r\n");
  double one = StatsSeconds(dir, "one.plt", {"--language", "gcode"});
  EXPECT_NEAR(StatsSeconds(dir, "two.plt", {"--language", "gcode"}), one + kHandChangeSeconds, 0.5)
      << "the first pen goes in before the start; the second by hand";
  EXPECT_NEAR(StatsSeconds(dir, "two.plt", {"--language", "gcode", "--pen-change", "continue"}), one, 0.5)
      << "continue: no pen is changed";
}

namespace {

// Files vdplot reads for itself are regular files: a FIFO (which would
// block), a device or a folder is refused with its name.
TEST(VdplotOwnFiles, OnlyRegularFilesAreRead) {
  ScratchDir dir;
  const std::string fifo = dir / "fifo", folder = dir / "folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // Opening a FIFO without a writer would wait for ever, and /dev/zero has no end, so the kind of
  // file must be settled before any of it is read.
  for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    PlotSettings settings;
    std::string error;
    EXPECT_FALSE(LoadSettings(path, &settings, &error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    Journal journal;
    // Emptied so that the check after ReadJournal cannot pass on the message LoadSettings left.
    error.clear();
    EXPECT_FALSE(ReadJournal(path, &journal, &error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
  }
  PlotSettings settings;
  std::string error;
  EXPECT_TRUE(LoadSettings(dir / "missing.conf", &settings, &error)) << "no file, no settings";
  WriteFile(dir / "plot.conf", "baud = 19200\n");
  ASSERT_TRUE(LoadSettings(dir / "plot.conf", &settings, &error)) << error;
  EXPECT_EQ(settings.baud, 19200);
}

}  // namespace

namespace {

// Every refusal is one line on the standard error in vdplot's own voice.
TEST(VdplotCommands, RefusalsSpeakInOneVoiceOnOneLine) {
  ScratchDir dir;
  const struct {
    std::vector<std::string> words;
    int status;
    const char* err;
  } cases[] = {
      {{"stats", "missing.plt"}, 2, "vdplot: missing.plt: cannot open: No such file or directory\n"},
      {{"stats"}, 1, "vdplot stats: give one drawing (vdplot stats --help tells more)\n"},
      {{"optimise", "one.plt"}, 1,
       "vdplot optimise: give the drawing and the plot file to write (vdplot optimise --help tells more)\n"},
      {{"svg", "--bogus", "x.plt"}, 1, "vdplot svg: unknown option --bogus (vdplot svg --help tells more)\n"},
      {{"frob"}, 1, "vdplot: unknown command \"frob\" (vdplot --help lists them)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {kVdplot};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    auto r = testing_support::Run(argv, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
    EXPECT_EQ(r.status, c.status) << c.words[0];
    // The whole of the standard error is compared, so a second line or a different beginning would
    // fail, not just a missing reason.
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace

// G-code is timed as GRBL plans: G1 at the feed, G0 at the axes' rate, each
// axis within its rate and acceleration (a diagonal goes up to 1.41 times
// as fast), and the plot's end includes the way home.
TEST(VdplotStats, GcodeMovesKeepEachAxisWithinItsLimits) {
  // On the diagonal both axes share the work. A way of 100 mm on each is 141.4 mm long, and with
  // 100 mm/s and 1000 mm/s² for each axis the pen itself may reach 141.4 mm/s and 1414 mm/s².
  const double r2 = std::sqrt(2.0);
  struct {
    const char* name;
    PlotOp op;
    int32_t x, y;  // micrometres, from the origin
    int feed;      // mm/min; 0: none set
    double seconds;
  } cases[] = {
      {"travel along x", PlotOp::kMove, 100000, 0, 0, PlanMove(100, 100, 1000).Seconds()},
      {"travel on the diagonal", PlotOp::kMove, 100000, 100000, 0, PlanMove(100 * r2, 100 * r2, 1000 * r2).Seconds()},
      {"drawing at the feed", PlotOp::kDraw, 100000, 0, 4800, PlanMove(100, 80, 1000).Seconds()},
      {"drawing at the draw speed", PlotOp::kDraw, 100000, 0, 0, PlanMove(100, 25, 1000).Seconds()},
      {"a feed beyond the axes' rate", PlotOp::kDraw, 0, 100000, 12000, PlanMove(100, 100, 1000).Seconds()},
      {"drawing on the diagonal", PlotOp::kDraw, 100000, 100000, 3000, PlanMove(100 * r2, 50, 1000 * r2).Seconds()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlotSettings s;
    s.language = Language::kGcode;
    s.travel_speed = 100;
    s.draw_speed = 25;
    s.acceleration = 1000;
    // The feed is in millimetres a minute: 4800 is 80 mm/s, and 12000 would be 200 but is held to
    // the axis's 100. With 0 the drawing speed of 25 takes its place.
    s.feed = c.feed;
    s.lift_time = 0.2;  // 0.1 s each way
    PlotTimer timer(s);
    timer.Add(PlotCommand{PlotOp::kPen, 1, 0, 0}, 4);
    timer.Add(PlotCommand{c.op, 0, c.x, c.y}, 20);
    // A drawing move has to lower the pen first, which is half of the lift time; a travel move
    // finds it up already.
    double lifts = c.op == PlotOp::kDraw ? 0.1 : 0;
    EXPECT_NEAR(timer.Seconds(), c.seconds + lifts, 1e-6);
    timer.End(true, 10);
    double home = c.op == PlotOp::kDraw ? 0.1 : 0;  // the pen raised first
    double way = std::hypot(c.x, c.y) / 1000;
    // The unit vector towards the origin. c.x / 1000 is a division of whole numbers and is exact
    // because the cases use whole millimetres; a coordinate such as 1500 would lose its half.
    Direction back{-c.x / 1000 / way, -c.y / 1000 / way, 0};
    double going_home = PlanMove(way, AlongAxes({100, 100}, back), AlongAxes({1000, 1000}, back)).Seconds();
    EXPECT_NEAR(timer.Seconds(), c.seconds + lifts + home + going_home, 1e-6);
  }
}

// The pen lines' Z moves are planned with the others, as GRBL plans them:
// its corners with the moves before and after are not full stops.
TEST(VdplotStats, GcodePenMovesArePlannedWithTheOthers) {
  PlotSettings s;
  s.language = Language::kGcode;
  s.pen_up = "G0 Z2";
  s.pen_down = "G1 Z0 F3000";
  // Draws two strokes, from 10 to 20 mm and from 30 to 40 mm, with travel before each. The pen is
  // lowered twice and raised twice, the last time by End.
  auto strokes = [](const PlotSettings& settings) {
    PlotTimer timer(settings);
    timer.Add(PlotCommand{PlotOp::kPen, 1, 0, 0}, 4);
    for (int32_t x = 10000; x <= 40000; x += 20000) {
      timer.Add(PlotCommand{PlotOp::kMove, 0, x, 0}, 10);
      timer.Add(PlotCommand{PlotOp::kDraw, 0, x + 10000, 0}, 10);
    }
    timer.End(true, 10);
    return timer.Seconds();
  };
  PenMoves each = PenMoveSeconds(s);
  PlotSettings stops = s;
  // A lift time that is set is added as a plain pause, so this copy has the same pen times but
  // makes the moves around them begin and end at rest.
  stops.lift_time = each.up_s + each.down_s;  // the same moves, each a full stop
  double planned = strokes(s), stopped = strokes(stops);
  EXPECT_LT(planned, stopped - 0.01);
  // Four pen moves take 4 * (up + down) / 2 seconds in total. Planning them with their neighbours
  // may save part of that, but not the whole.
  EXPECT_GT(planned, stopped - 4 * (each.up_s + each.down_s) / 2) << "the pen's moves still take time";
}
