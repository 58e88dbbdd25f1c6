// vdplot optimise: the drawn segments stay the same, the travel never grows,
// pens come in the order of first use; the command line and bad input.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support.h"
#include "vdplot/model/figures.h"
#include "vdplot/model/plotfile.h"
#include "vdplot/optimise/io.h"
#include "vdplot/optimise/optimise.h"

namespace {

using testing_support::ReadFile;
using testing_support::Run;
using testing_support::ScratchDir;
using testing_support::WriteFile;
using namespace vdplot;

const std::string kVdplot = testing_support::BuiltProgram("vdplot/vdplot");

struct Segment {
  int32_t pen;
  int32_t x0, y0, x1, y1;
  bool operator<(const Segment& o) const {
    return std::tie(pen, x0, y0, x1, y1) < std::tie(o.pen, o.x0, o.y0, o.x1, o.y1);
  }
  bool operator==(const Segment& o) const {
    return std::tie(pen, x0, y0, x1, y1) == std::tie(o.pen, o.x0, o.y0, o.x1, o.y1);
  }
  double Length() const { return std::hypot(double(x1) - x0, double(y1) - y0); }
};

// What a plot file draws, as read back by vdplot's reader.
struct Drawn {
  std::vector<Segment> segments;  // sorted; each from its smaller end when undirected
  std::vector<int32_t> pen_runs;  // the pen held at each stroke, runs of one pen as one
  Figures figures;
};

Drawn ReadDrawn(const std::string& text, bool directed) {
  PlotReader reader;
  reader.OpenText("t.plt", text);
  Drawn d;
  PenState st;
  PlotCommand c;
  int r;
  while ((r = reader.Next(&c)) == 1) {
    if (c.op == PlotOp::kDraw) {
      Segment s{DrawingPen(st), st.x, st.y, c.x, c.y};
      if (!directed && std::tie(s.x1, s.y1) < std::tie(s.x0, s.y0)) {
        std::swap(s.x0, s.x1);
        std::swap(s.y0, s.y1);
      }
      d.segments.push_back(s);
      if (!st.drawing && (d.pen_runs.empty() || d.pen_runs.back() != st.pen)) d.pen_runs.push_back(st.pen);
    }
    Measure(c, &st, &d.figures);
  }
  EXPECT_EQ(r, 0) << reader.Error();
  std::sort(d.segments.begin(), d.segments.end());
  return d;
}

// The pens of the strokes in the order of their first stroke (-1: before any SP).
std::vector<int32_t> PensByFirstStroke(const std::string& text) {
  Drawn d = ReadDrawn(text, true);
  std::vector<int32_t> pens;
  for (int32_t p : d.pen_runs)
    if (std::find(pens.begin(), pens.end(), p) == pens.end()) pens.push_back(p);
  return pens;
}

// A random plot in vdpen's form: lines, polylines meeting on a coarse lattice,
// closed loops, dots, pens changing `pen_changes` times, the first strokes
// drawn before any pen is selected.
std::string RandomPlot(unsigned seed, int strokes, int pen_changes) {
  std::mt19937 rng(seed);
  auto coord = [&](int range) { return std::uniform_int_distribution<int>(0, range)(rng); };
  std::string out = "SC .03937,.03937\r\n";
  auto mm = [](int micrometres) { return std::to_string(micrometres / 1000) + "." + std::to_string(1000 + micrometres % 1000).substr(1); };
  auto point = [&](const char* op, int x, int y) { out += std::string(op) + " " + mm(x) + "," + mm(y) + "\r\n"; };
  auto lattice = [&]() { return coord(20) * 5000; };
  for (int i = 0; i < strokes; ++i) {
    if (i > strokes / 20 && i % (strokes / (pen_changes + 1) + 1) == 0)
      out += "SP " + std::to_string(coord(5)) + "\r\n";
    switch (coord(4)) {
      case 0:  // a line anywhere
        point("MA", coord(100000), coord(100000));
        point("PA", coord(100000), coord(100000));
        break;
      case 1:  // a polyline between lattice points, often sharing ends
      case 2: {
        point("MA", lattice(), lattice());
        for (int k = coord(2); k >= 0; --k) point("PA", lattice(), lattice());
        break;
      }
      case 3: {  // a closed triangle
        int x = coord(90000), y = coord(90000);
        point("MA", x, y);
        point("PA", x + 3000, y);
        point("PA", x, y + 4000);
        point("PA", x, y);
        break;
      }
      default: {  // a dot
        int x = lattice(), y = lattice();
        point("MA", x, y);
        point("PA", x, y);
        break;
      }
    }
  }
  return out;
}

struct Optimised {
  std::string text;
  double input_order_travel = 0;  // of InputOrder, in mm
};

Optimised OptimiseText(const std::string& text, const OptimiseOptions& options) {
  ScratchDir dir;
  WriteFile(dir / "in.plt", text);
  StrokeSet set;
  Figures before;
  std::string error;
  EXPECT_TRUE(LoadPlotStrokes(dir / "in.plt", &set, &before, &error)) << error;
  PlotOrder order = OptimiseOrder(set, options);
  EXPECT_TRUE(WritePlotFile(dir / "out.plt", set, order, &error)) << error;
  return {ReadFile(dir / "out.plt"), OrderFigures(set, InputOrder(set)).up_mm};
}

struct OptionCase {
  const char* name;
  bool reverse, join;
  double time;
};

const OptionCase kOptionCases[] = {
    {"default", true, true, 0.2},      {"no reverse", false, true, 0.2},
    {"no join", true, false, 0.2},     {"neither", false, false, 0.2},
    {"no improving", true, true, 0},   {"no improving, no reverse", false, true, 0},
};

TEST(OptimiseOrder, KeepsSegmentsAndPensAndNeverTravelsFurther) {
  for (int pen_changes : {0, 3, 40}) {
    for (unsigned seed : {1u, 2u, 3u}) {
      std::string input = RandomPlot(seed, 1500, pen_changes);
      Drawn in_directed = ReadDrawn(input, true), in_undirected = ReadDrawn(input, false);
      for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed) + ", pen changes " +
                     std::to_string(pen_changes));
        OptimiseOptions options;
        options.reverse = c.reverse;
        options.join = c.join;
        options.time_limit = c.time;
        Optimised out = OptimiseText(input, options);
        Drawn got = ReadDrawn(out.text, !c.reverse);
        EXPECT_TRUE(got.segments == (c.reverse ? in_undirected : in_directed).segments);
        EXPECT_EQ(got.pen_runs, PensByFirstStroke(input));
        EXPECT_LE(got.figures.up_mm, out.input_order_travel + 1e-6);
        if (pen_changes == 0) {
          EXPECT_LE(got.figures.up_mm, in_directed.figures.up_mm + 1e-6);
        }
        if (c.join) {
          EXPECT_LT(got.figures.strokes, in_directed.figures.strokes);
        }
      }
    }
  }
}

TEST(OptimiseOrder, ShortensTravelOnScatteredStrokes) {
  std::string input = RandomPlot(7, 3000, 0);
  Optimised out = OptimiseText(input, OptimiseOptions{});
  EXPECT_LT(ReadDrawn(out.text, false).figures.up_mm, 0.2 * ReadDrawn(input, false).figures.up_mm);
}

// The default is a fixed amount of work: the same order whatever the
// machine's speed; a time limit only when asked (and then used whole).
TEST(OptimiseOrder, TheDefaultDoesNotDependOnTheClock) {
  std::string input = RandomPlot(11, 4000, 3);
  std::string by_default = OptimiseText(input, OptimiseOptions{}).text;
  OptimiseOptions hurried;
  hurried.time_limit = 1e-9;
  EXPECT_NE(by_default, OptimiseText(input, hurried).text) << "the moves do make a difference";
  EXPECT_EQ(by_default, OptimiseText(input, OptimiseOptions{}).text);
}

// A pen of more paths than one tour takes is ordered part by part.
TEST(OptimiseOrder, APenOfManyPathsKeepsEverySegment) {
  std::mt19937 rng(5);
  auto coord = [&]() { return std::to_string(std::uniform_int_distribution<int>(0, 400000)(rng) / 1000.0); };
  std::string input = "SC .03937,.03937\r\n";
  for (int i = 0; i < 30000; ++i) {
    const std::string x = coord(), y = coord();
    input += "MA " + x + "," + y + "\r\nPA " + x + "," + coord() + "\r\n";
  }
  Drawn in = ReadDrawn(input, false);
  Drawn got = ReadDrawn(OptimiseText(input, OptimiseOptions{}).text, false);
  EXPECT_TRUE(got.segments == in.segments);
  EXPECT_LT(got.figures.up_mm, 0.2 * in.figures.up_mm);
}

// A closed path is entered where it is nearest, not at its first point.
TEST(OptimiseOrder, AClosedPathStartsAtItsNearestPoint) {
  const std::string input =
      "SC .03937,.03937\r\nMA 50,50\r\nPA 50,40\r\nPA 40,40\r\nPA 40,50\r\nPA 50,50\r\n"
      "MA 1,1\r\nPA 2,1\r\n";
  const std::string out = OptimiseText(input, OptimiseOptions{}).text;
  EXPECT_NE(out.find("MA 40,40\r\n"), std::string::npos) << out;
  EXPECT_TRUE(ReadDrawn(out, false).segments == ReadDrawn(input, false).segments);
}

// A pen's order ends near where the next pen's begins: pen 1's dots run up
// from the one nearest the start (22 mm) and then 22 mm on to pen 2, or down
// from the top (27.6 mm) and 10 mm on: 37.6 mm in all.
TEST(OptimiseOrder, APenEndsNearTheNextPen) {
  const std::string input =
      "SC .03937,.03937\r\nSP 1\r\nMA 10,6\r\nPA 10,6\r\nMA 10,0\r\nPA 10,0\r\nMA 10,12\r\nPA 10,12\r\n"
      "MA 10,3\r\nPA 10,3\r\nMA 10,9\r\nPA 10,9\r\nSP 2\r\nMA 10,-10\r\nPA 11,-10\r\n";
  Drawn got = ReadDrawn(OptimiseText(input, OptimiseOptions{}).text, false);
  EXPECT_NEAR(got.figures.up_mm, 12 + 10 + std::hypot(10.0, 12.0), 1e-3);
  EXPECT_TRUE(got.segments == ReadDrawn(input, false).segments);
}

TEST(OptimiseOrder, KeepsTheInputOrderWhereNearestFirstTravelsFurther) {
  // Nearest first takes the dot at x = 10, the stroke at 30, then goes back to
  // -11: 72 mm against the input's 53.
  const std::string input =
      "SC .03937,.03937\r\nMA -11,0\r\nPA -12,0\r\nMA 10,0\r\nPA 10,0\r\nMA 30,0\r\nPA 31,0\r\n";
  for (double time : {0.0, 0.1}) {
    OptimiseOptions options;
    options.time_limit = time;
    Drawn got = ReadDrawn(OptimiseText(input, options).text, false);
    EXPECT_LE(got.figures.up_mm, 53 + 1e-9) << time;
    EXPECT_TRUE(got.segments == ReadDrawn(input, false).segments) << time;
  }
}

TEST(OptimiseOrder, WhatComesAfterTheLastStrokeStaysAtTheEnd) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "SC .03937,.03937\r\n"},
      {"SC .03937,.03937\r\n", "SC .03937,.03937\r\n"},
      {"SP 2\r\nMA 10,10\r\nMA 20,20\r\nSP 3\r\n", "SC .03937,.03937\r\nMA 20,20\r\nSP 3\r\n"},
      {"SP 2\r\nMA 1,1\r\nPA 2,2\r\nSP 0\r\nMA 0,0\r\n",
       "SC .03937,.03937\r\nSP 2\r\nMA 1,1\r\nPA 2,2\r\nSP 0\r\nMA 0,0\r\n"},
  };
  for (const auto& [input, want] : cases) EXPECT_EQ(OptimiseText(input, OptimiseOptions{}).text, want) << input;

  // Parked and put away after a drawing that gets reordered.
  std::string input = RandomPlot(5, 500, 4) + "MA 0,0\r\nSP 0\r\n";
  Optimised out = OptimiseText(input, OptimiseOptions{});
  const std::string tail = "MA 0,0\r\nSP 0\r\n";
  ASSERT_GT(out.text.size(), tail.size());
  EXPECT_EQ(out.text.substr(out.text.size() - tail.size()), tail);
  EXPECT_LE(ReadDrawn(out.text, false).figures.up_mm, out.input_order_travel + 1e-6);
}

TEST(OptimiseOrder, ToleranceJoinsNearEndsAndDrawsOnlyGapsWithinIt) {
  // Ends 3 um apart, a cluster of ends spread over 8 um, and ends 20 um apart.
  const std::string input =
      "SC .03937,.03937\r\n"
      "MA 0,0\r\nPA 10,0\r\nMA 10.003,0\r\nPA 20,5\r\n"
      "MA 30,0\r\nPA 40,0\r\nMA 40.004,0\r\nPA 45,5\r\nMA 39.996,0\r\nPA 45,-5\r\nMA 40.008,0\r\nPA 50,0\r\n"
      "MA 60,0\r\nPA 70,0\r\nMA 70.02,0\r\nPA 80,0\r\n";
  OptimiseOptions options;
  options.tolerance = 5;
  Drawn in = ReadDrawn(input, false);
  Drawn got = ReadDrawn(OptimiseText(input, options).text, false);
  EXPECT_LT(got.figures.strokes, in.figures.strokes);
  std::vector<Segment> extra;
  std::set_difference(got.segments.begin(), got.segments.end(), in.segments.begin(), in.segments.end(),
                      std::back_inserter(extra));
  EXPECT_TRUE(std::includes(got.segments.begin(), got.segments.end(), in.segments.begin(), in.segments.end()));
  EXPECT_FALSE(extra.empty());
  for (const Segment& s : extra) EXPECT_LE(s.Length(), 5.0) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
  // The ends 20 um apart stay apart: the pen lifts over the gap.
  for (const Segment& s : got.segments) EXPECT_FALSE(s.x0 == 70000 && s.x1 == 70020);
}

// ---- The command.

testing_support::RunResult Vdplot(std::vector<std::string> words, const ScratchDir& dir) {
  words.insert(words.begin(), "optimise");
  return testing_support::RunVdplot(words, dir);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(OptimiseCommand, WritesTheSameDrawingAndReportsBeforeAndAfter) {
  ScratchDir dir;
  std::string input = RandomPlot(11, 400, 5);
  WriteFile(dir / "in.plt", input);
  auto r = Vdplot({"in.plt", "out.plt", "--report", "--time", "0.1"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string output = ReadFile(dir / "out.plt");
  EXPECT_TRUE(ReadDrawn(output, false).segments == ReadDrawn(input, false).segments);
  for (const char* word : {"before", "after", "strokes", "pen changes", "pen-up travel", "optimised in"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word << "\n" << r.out;

  // "-" writes the plot to the standard output and the report to the error output.
  auto piped = Vdplot({"in.plt", "-", "--report", "--no-reverse", "--no-join", "--time=0"}, dir);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(ReadDrawn(piped.out, true).segments == ReadDrawn(input, true).segments);
  EXPECT_NE(piped.err.find("pen-up travel"), std::string::npos);
}

// The time on a line of `vdplot stats` or of the report, as it is shown.
std::string StatsTime(const ScratchDir& dir, const std::string& file) {
  auto r = Run({kVdplot, "stats", file}, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t at = r.out.find("\ntime ");
  if (at == std::string::npos) return "";
  at = r.out.find_first_not_of(' ', at + 6);
  return r.out.substr(at, r.out.find(" (", at) - at);
}
// "plotting time     10 min 39 s     5 min 23 s": the two times.
std::pair<std::string, std::string> ReportTimes(const std::string& report) {
  std::size_t at = report.find("plotting time");
  if (at == std::string::npos) return {};
  std::string row = report.substr(at + 13, report.find('\n', at) - at - 13);
  std::size_t a = row.find_first_not_of(' '), gap = row.find("  ", a);
  std::size_t b = row.find_first_not_of(' ', gap);
  return {row.substr(a, gap - a), row.substr(b)};
}

// The report's times are those stats gives of the input and of the output,
// on each plotter the settings name, the input read from a file or a pipe.
TEST(OptimiseCommand, ReportTimesThePlotAsStatsDoes) {
  ScratchDir dir;
  // Slow enough for whole seconds to tell the models apart.
  WriteFile(dir / "in.plt", RandomPlot(5, 600, 6));
  ASSERT_EQ(mkdir((dir / "vd-tools").c_str(), 0700), 0);
  for (const char* language : {"hpgl", "gcode", "ebb"}) {
    SCOPED_TRACE(language);
    WriteFile(dir / "vd-tools/plot.conf", std::string("language = ") + language +
                                              "\ndraw_speed = 4\ntravel_speed = 9\nbaud = 2400\n");
    auto r = Vdplot({"in.plt", "out.plt", "--report"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto [before, after] = ReportTimes(r.out);
    EXPECT_EQ(before, StatsTime(dir, "in.plt")) << r.out;
    EXPECT_EQ(after, StatsTime(dir, "out.plt")) << r.out;
    EXPECT_NE(before, after) << r.out;
    auto piped = testing_support::Run({"/bin/sh", "-c", kVdplot + " optimise - piped.plt --report < in.plt"}, dir.path(),
                     {"XDG_CONFIG_HOME=" + dir.path()});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(ReportTimes(piped.out), ReportTimes(r.out)) << piped.out;
  }
}

TEST(OptimiseCommand, WrongCommandLinesChangeNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"in.plt"},
      {"in.plt", "out.plt", "extra.plt"},
      {"in.plt", "out.plt", "--time", "-1"},
      {"in.plt", "out.plt", "--time", "soon"},
      {"in.plt", "out.plt", "--time", "nan"},
      {"in.plt", "out.plt", "--tolerance", "1001"},
      {"in.plt", "out.plt", "--tolerance"},
      {"in.plt", "out.plt", "--fast"},
  };
  ScratchDir dir;
  WriteFile(dir / "in.plt", RandomPlot(3, 20, 0));
  for (const auto& words : cases) {
    auto r = Vdplot(words, dir);
    EXPECT_EQ(r.status, 1) << words.back();
    EXPECT_FALSE(r.err.empty()) << words.back();
    EXPECT_FALSE(Exists(dir / "out.plt")) << words.back();
  }
}

TEST(OptimiseCommand, BadInputIsReportedByLineAndLeavesTheOutputAlone) {
  ScratchDir dir;
  WriteFile(dir / "out.plt", "kept\r\n");
  WriteFile(dir / "bad.plt", "SC .03937,.03937\r\nMA 1,2\r\nPA 3,x\r\n");
  auto r = Vdplot({"bad.plt", "out.plt"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.plt:3"), std::string::npos) << r.err;
  auto missing = Vdplot({"missing.plt", "out.plt"}, dir);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.plt"), std::string::npos) << missing.err;
  EXPECT_EQ(ReadFile(dir / "out.plt"), "kept\r\n");
}

}  // namespace
