// vdplot's readers (VD, HP-GL, SVG), the sheet and the PDF, PNG and VD
// writers, read back by their real clients where there are ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support.h"
#include "vdplot/model/drawing.h"
#include "vdplot/model/palette.h"
#include "vdplot/operate/sheet.h"
#include "vdplot/read/hpgl.h"
#include "vdplot/read/svg.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;
using namespace vdplot;

const std::string kVdplot = testing_support::BuiltProgram("vdplot/vdplot");
const std::string kVdpen = testing_support::BuiltProgram("converter/vdpen");
const std::string kHouse = std::string(VD_SOURCE_DIR) + "/samples/house.vd";

testing_support::RunResult Vdplot(const std::vector<std::string>& words, const ScratchDir& dir) {
  return testing_support::RunVdplot(words, dir);
}

struct Segment {
  int32_t pen;
  int32_t x0, y0, x1, y1;
};

// The pen-down segments of commands, each with its pen.
std::vector<Segment> Segments(const std::vector<PlotCommand>& commands) {
  std::vector<Segment> out;
  int32_t pen = 1, x = 0, y = 0;
  for (const PlotCommand& c : commands) {
    if (c.op == PlotOp::kPen) pen = c.pen;
    if (c.op == PlotOp::kDraw) out.push_back({pen, x, y, c.x, c.y});
    if (c.op == PlotOp::kMove || c.op == PlotOp::kDraw) x = c.x, y = c.y;
  }
  return out;
}

std::vector<Segment> PlotFileSegments(const std::string& text) {
  PlotReader reader;
  reader.OpenText("t.plt", text);
  std::vector<PlotCommand> commands;
  PlotCommand c;
  while (reader.Next(&c) == 1) commands.push_back(c);
  return Segments(commands);
}

void ExpectSame(const std::vector<Segment>& got, const std::vector<Segment>& want, double tolerance,
                bool pens = true) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (pens) {
      EXPECT_EQ(got[i].pen, want[i].pen) << i;
    }
    EXPECT_LE(std::abs(got[i].x0 - want[i].x0), tolerance) << i;
    EXPECT_LE(std::abs(got[i].y0 - want[i].y0), tolerance) << i;
    EXPECT_LE(std::abs(got[i].x1 - want[i].x1), tolerance) << i;
    EXPECT_LE(std::abs(got[i].y1 - want[i].y1), tolerance) << i;
    if (testing::Test::HasFailure()) return;
  }
}

// ---- HP-GL ----

// As a plotter pipeline writes it: device control, no semicolons after
// some commands, blanks and commas, a label, a line type, a speed, user
// units over P1 and P2, a circle and an arc.
const char kPipelineHpgl[] =
    "\x1b.(\x1b.I81;;17:IN;DF;\nIP0,0,4000,4000;SC0,100,0,100;SP2;VS10,2;LT;\n"
    "PU10,10PD90,10,90 90;PU;PA50,50;CI10;\n"
    "PU 0 0 ;LBhello\x03PR10,0;PD0,10;AA50,50,90;SP0;\n";

TEST(VdplotHpglIn, PipelineFixtureInMicrometres) {
  Drawing d;
  std::string error;
  ASSERT_TRUE(ReadHpgl("p.hpgl", kPipelineHpgl, 0.05, &d, &error)) << error;
  std::vector<Segment> s = Segments(d.commands);
  // One user unit is 40 plotter units, a millimetre.
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s[0].pen, 2);
  EXPECT_EQ(s[0].x0, 10000);
  EXPECT_EQ(s[0].y0, 10000);
  EXPECT_EQ(s[0].x1, 90000);
  EXPECT_EQ(s[1].y1, 90000);
  // The circle's chords stay within the tolerance of its radius, 10 mm.
  int circle = 0;
  for (const Segment& g : s) {
    double r = std::hypot(g.x1 - 50000.0, g.y1 - 50000.0);
    double mid = std::hypot((g.x0 + g.x1) / 2.0 - 50000, (g.y0 + g.y1) / 2.0 - 50000);
    if (std::fabs(r - 10000) < 2) {
      ++circle;
      EXPECT_GE(mid, 10000 - 50 - 1);
    }
  }
  EXPECT_GT(circle, 8);
  EXPECT_EQ(d.pen_speeds.at(2), 10);
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_EQ(d.warnings[0], "p.hpgl: ignored commands that do not draw: LB");  // LT alone: solid lines
  // After the label the pen moves relative: PR10,0 then PD0,10 from (0,0)... (10,0) to (10,10).
  bool relative_seen = false;
  for (const Segment& g : s) relative_seen = relative_seen || (g.x0 == 10000 && g.y0 == 0 && g.x1 == 10000 && g.y1 == 10000);
  EXPECT_TRUE(relative_seen);
}

TEST(VdplotHpglIn, BadCommandsNameTheirPlace) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"IN;\nPD10,10,5;", "h:2:1: PD needs pairs of x,y"},
      {"IN;SP300;", "h:1:4: SP needs a pen from 0 to 255"},
      {"IN;PA1,#;", "h:1:8: bad parameter '#'"},
      {"IN;PA1,x;", "h:1:4: PA needs pairs of x,y"},
      {"IN;\n  12;", "h:2:3: expected a two-letter command"},
      {"SC0,0,0,10;", "h:1:1: SC: the user units' range is empty"},
      {"PA1e300,0;", "h:1:3: bad parameter '1'"},
      {"PE<=;", "h:1:1: PE is not supported"},
  };
  for (const auto& c : cases) {
    Drawing d;
    std::string error;
    EXPECT_FALSE(ReadHpgl("h", c.text, 0.05, &d, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// A pen lifted ends its stroke even where the next begins; a stroke starts
// with its first line, never with a point on its own start; a pen lowered
// and lifted where it stands is a dot.
TEST(VdplotHpglIn, EveryPenDownRunIsAStroke) {
  struct {
    const char* text;
    int strokes;
    std::vector<Segment> segments;
  } cases[] = {
      {"PU0,0;PD40,0;PU;PD80,0;", 2, {{1, 0, 0, 1000, 0}, {1, 1000, 0, 2000, 0}}},
      {"PU40,0;PD40,0,80,0;", 1, {{1, 1000, 0, 2000, 0}}},
      {"PU40,0;PD;PD80,0;PU;", 1, {{1, 1000, 0, 2000, 0}}},
      {"PU40,0;PD;PU;", 1, {{1, 1000, 0, 1000, 0}}},
      {"PU40,0;PD40,0;PU80,0;", 1, {{1, 1000, 0, 1000, 0}}},
      {"SP3;PU40,40;PD;SP2;", 1, {{3, 1000, 1000, 1000, 1000}}},
      {"PU40,0;PD;IN;PD80,0;", 2, {{1, 1000, 0, 1000, 0}, {1, 1000, 0, 2000, 0}}},
  };
  for (const auto& c : cases) {
    Drawing d;
    std::string error;
    ASSERT_TRUE(ReadHpgl("h", c.text, 0.05, &d, &error)) << c.text << ": " << error;
    int strokes = 0;
    bool down = false;
    for (const PlotCommand& command : d.commands) {
      if (command.op == PlotOp::kDraw && !down) ++strokes;
      if (command.op == PlotOp::kMove || command.op == PlotOp::kDraw) down = command.op == PlotOp::kDraw;
    }
    EXPECT_EQ(strokes, c.strokes) << c.text;
    SCOPED_TRACE(c.text);
    ExpectSame(Segments(d.commands), c.segments, 0);
  }
}

// vdplot's own HP-GL comes back with the strokes and points of its plot file.
TEST(VdplotHpglIn, OwnHpglKeepsTheStrokeCount) {
  ScratchDir dir;
  // The second stroke starts where the first ended, the third on a point that
  // rounds to the lift's plotter unit.
  WriteFile(dir / "house.plt",
            "SC .03937,.03937\r\nSP 1\r\nMA 0,0\r\nPA 10,0\r\nMA 10,0\r\nPA 20,0\r\n"
            "MA 30,0\r\nPA 30.005,0\r\nPA 40,0\r\nMA 50,0\r\nPA 50,0\r\n");
  ASSERT_EQ(Vdplot({"hpgl", "house.plt", "house.hpgl"}, dir).status, 0);
  auto strokes = [&](const char* file) {
    auto run = Vdplot({"stats", file}, dir);
    std::string out = run.out + run.err;
    std::size_t at = out.find("\nstrokes");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at + 1) - at);  // the row, or why not
  };
  EXPECT_EQ(strokes("house.hpgl"), strokes("house.plt"));
}

// stats counts a plot file's lines as wc -l does, whether it is read from
// the file, a pipe or a FIFO.
TEST(VdplotPlotIn, LinesCountedAlikeFromFilePipeAndFifo) {
  ScratchDir dir;
  ASSERT_EQ(testing_support::Run({kVdpen, kHouse, "house.plt", "/B"}, dir.path()).status, 0);
  const std::string stats = "'" + kVdplot + "' stats ";
  const std::string script = "wc -l <house.plt; " + stats + "house.plt; cat house.plt | " + stats +
                             "-; mkfifo f.plt; cat house.plt >f.plt & " + stats + "f.plt; wait";
  auto r = testing_support::Run({"/bin/sh", "-c", script}, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string wc = r.out.substr(0, r.out.find('\n'));
  std::vector<std::string> counts;
  for (std::size_t at = r.out.find("\nlines"); at != std::string::npos; at = r.out.find("\nlines", at + 1))
    counts.push_back(r.out.substr(r.out.find_first_not_of(' ', at + 6), r.out.find('\n', at + 1) - r.out.find_first_not_of(' ', at + 6)));
  EXPECT_EQ(counts, std::vector<std::string>(3, wc));
}

// VD to HP-GL to vdplot: every segment back within half a plotter unit.
TEST(VdplotHpglIn, HouseComesBackFromItsHpgl) {
  ScratchDir dir;
  auto r = Vdplot({"hpgl", kHouse, "house.hpgl"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(testing_support::Run({kVdpen, kHouse, "house.plt", "/B"}, dir.path()).status, 0);
  std::vector<Segment> want = PlotFileSegments(ReadFile(dir / "house.plt"));
  Drawing d;
  std::string error;
  ASSERT_TRUE(ReadHpgl("house.hpgl", ReadFile(dir / "house.hpgl"), 0.05, &d, &error)) << error;
  // Pen 0 goes to plotter pen 1 in HP-GL; the geometry is what counts here.
  ExpectSame(Segments(d.commands), want, 12.5, false);
  // hp2xx, the real client, takes it.
  r = testing_support::Run({"/usr/bin/hp2xx", "-q", "-m", "png", "-f", "house.png", "house.hpgl"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
}

// ---- VD ----

// The drawing read in memory is vdpen's plot file, number for number.
TEST(VdplotVdIn, SameAsVdpenBatchAtEveryWidth) {
  ScratchDir dir;
  for (const char* width : {"160", "250.5"}) {
    std::string w = width;
    ASSERT_EQ(testing_support::Run({kVdpen, kHouse, "h.plt", "/B", "/L:" + w}, dir.path()).status, 0);
    auto a = Vdplot({"svg", "h.plt", "a.svg"}, dir);
    auto b = Vdplot({"svg", kHouse, "b.svg", "--width", w}, dir);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(ReadFile(dir / "a.svg"), ReadFile(dir / "b.svg")) << width;
  }
  WriteFile(dir / "bad.vd", std::string("\0\0\xDF\x01\0\0\0\x05\x7D\x01", 10));
  auto r = Vdplot({"stats", "bad.vd"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.vd: is not a valid VD drawing"), std::string::npos) << r.err;
  WriteFile(dir / "junk", std::string("\x01\x02\x03\x04", 4));
  r = Vdplot({"stats", "junk"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("junk: not a drawing vdplot reads"), std::string::npos) << r.err;
}

// stats measures a VD drawing as it is read; read whole first (every pen
// kept), it must say the same, byte for byte, in every language.
TEST(VdplotVdIn, StatsAsItIsReadSameAsReadWhole) {
  ScratchDir dir;
  std::string every_pen = "0";
  for (int pen = 1; pen <= kMaxPen; ++pen) every_pen += "," + std::to_string(pen);
  for (const char* sample : {"house.vd", "teko.vd", "colours.vd"}) {
    const std::string path = std::string(VD_SOURCE_DIR) + "/samples/" + sample;
    for (const char* language : {"hpgl", "gcode", "ebb"}) {
      SCOPED_TRACE(std::string(sample) + " " + language);
      auto streamed = Vdplot({"stats", path, "--json", "--language", language}, dir);
      auto whole = Vdplot({"stats", path, "--json", "--language", language, "--only-pens", every_pen}, dir);
      ASSERT_EQ(streamed.status, 0) << streamed.err;
      EXPECT_EQ(streamed.out, whole.out);
      EXPECT_NE(streamed.out.find("\"time_s\""), std::string::npos);
    }
  }
}

// ---- SVG ----

// As a drawing program writes it: Inkscape layers with transforms, a
// nested group, arcs, a curve, a rect, text and a fill.
const char kInkscapeSvg[] = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
     width="100mm" height="50mm" viewBox="0 0 200 100">
  <defs><path id="hidden" d="M0,0 L200,100" stroke="#000"/></defs>
  <g inkscape:groupmode="layer" inkscape:label="Outline" style="stroke:#000000;fill:none">
    <rect x="10" y="10" width="40" height="20"/>
    <g transform="translate(100,0) scale(2)">
      <path d="m 0,10 h 20 v 10"/>
    </g>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Arcs" transform="translate(0,50)">
    <path d="M 20,20 A 10,10 0 0 1 40,20" stroke="red" fill="#ff0"/>
    <circle cx="100" cy="20" r="10" stroke="blue"/>
    <text x="0" y="0">ignored</text>
  </g>
</svg>
)svg";

TEST(VdplotSvgIn, InkscapeLayersTransformsAndArcs) {
  Drawing d;
  std::string error;
  ASSERT_TRUE(ReadSvg("i.svg", kInkscapeSvg, 0.05, &d, &error)) << error;
  std::vector<Segment> s = Segments(d.commands);
  // The rect: 4 sides on layer pen 1, user unit 0.5 mm, y up from 50 mm.
  ASSERT_GE(s.size(), 6u);
  EXPECT_EQ(s[0].pen, 1);
  EXPECT_EQ(s[0].x0, 5000);
  EXPECT_EQ(s[0].y0, 45000);
  EXPECT_EQ(s[0].x1, 25000);
  EXPECT_EQ(s[2].y1, 35000);
  // The path under translate and scale: (100,20) to (140,20) to (140,40).
  EXPECT_EQ(s[4].x0, 50000);
  EXPECT_EQ(s[4].y0, 40000);
  EXPECT_EQ(s[5].x1, 70000);
  EXPECT_EQ(s[5].y1, 30000);
  // The arc and circle on the second layer, each point on its circle
  // within the tolerance.
  int on_arc = 0, on_circle = 0;
  for (const Segment& g : s) {
    if (g.pen != 2) continue;
    double ra = std::hypot(g.x1 - 15000.0, g.y1 - 15000.0), rc = std::hypot(g.x1 - 50000.0, g.y1 - 15000.0);
    if (std::fabs(ra - 5000) <= 1) ++on_arc;
    if (std::fabs(rc - 5000) <= 1) ++on_circle;
    double mx = (g.x0 + g.x1) / 2.0, my = (g.y0 + g.y1) / 2.0;
    double dist = std::min(std::fabs(std::hypot(mx - 15000, my - 15000) - 5000),
                           std::fabs(std::hypot(mx - 50000, my - 15000) - 5000));
    EXPECT_LE(dist, 50 + 1);
  }
  EXPECT_GT(on_arc, 4);
  EXPECT_GT(on_circle, 10);
  EXPECT_EQ(d.warnings, (std::vector<std::string>{"i.svg: 1 text element is not drawn (convert text to paths to draw it)"}));
}

// With no height and no viewBox the page's bottom is unknown: the drawing is
// turned upright within its own box, its lowest point at 0; a user unit is a
// px whatever unit the width is in.
TEST(VdplotSvgIn, NoHeightStandsTheDrawingOnItsOwnBox) {
  const struct {
    const char* root;
    Segment line;
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg'>", {1, 2646, 10583, 7938, 0}},  // px
      {"<svg xmlns='http://www.w3.org/2000/svg' width='100mm'>", {1, 2646, 10583, 7938, 0}},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100%'>", {1, 2646, 10583, 7938, 0}},
  };
  for (const auto& c : cases) {
    Drawing d;
    std::string error;
    const std::string text = std::string(c.root) + "<path d='M 10,20 L 30,60' stroke='#0000aa'/></svg>";
    ASSERT_TRUE(ReadSvg("s", text, 0.05, &d, &error)) << error;
    std::vector<Segment> s = Segments(d.commands);
    ASSERT_EQ(s.size(), 1u) << c.root;
    EXPECT_EQ(s[0].pen, c.line.pen) << c.root;
    EXPECT_EQ(s[0].x0, c.line.x0) << c.root;
    EXPECT_EQ(s[0].y0, c.line.y0) << c.root;
    EXPECT_EQ(s[0].x1, c.line.x1) << c.root;
    EXPECT_EQ(s[0].y1, c.line.y1) << c.root;
  }
}

// Only what is not well-formed, or draws nothing, is refused.
TEST(VdplotSvgIn, BadDocumentsNameTheirPlace) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"<svg><path></svg>", "s:1:14: mismatched tag"},
      {"<svg><path d='M 0 0 L 1' stroke='#000'/></svg>", "s: nothing to draw"},
      {"<svg>\n<g transform='turn(3)'/></svg>", "s: nothing to draw"},
  };
  for (const auto& c : cases) {
    Drawing d;
    std::string error;
    EXPECT_FALSE(ReadSvg("s", c.text, 0.05, &d, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// SVG to plot to SVG: our own SVG read back gives the plot's segments.
TEST(VdplotSvgIn, OwnSvgRoundTrips) {
  ScratchDir dir;
  ASSERT_EQ(testing_support::Run({kVdpen, kHouse, "house.plt", "/B"}, dir.path()).status, 0);
  ASSERT_EQ(Vdplot({"svg", "house.plt"}, dir).status, 0);
  auto r = Vdplot({"svg", "house.svg", "back.svg"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "house.svg"), ReadFile(dir / "back.svg"));
  r = testing_support::Run({"/usr/bin/rsvg-convert", "-o", "house.png", "back.svg"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
}

// ---- the sheet ----

TEST(VdplotSheet, FitCentreMarginAndRefusals) {
  std::vector<PlotCommand> commands = {{PlotOp::kPen, 1, 0, 0}, {PlotOp::kMove, 0, 0, 0},
                                       {PlotOp::kDraw, 0, 40000, 0}, {PlotOp::kDraw, 0, 40000, 10000}};
  Placement p;
  ASSERT_TRUE(ParseSheetSize("a4", &p.sheet));
  p.has_sheet = true;
  p.fit = p.centre = true;
  p.margin_mm = 10;
  std::vector<PlotCommand> placed = commands;
  std::string error;
  ASSERT_TRUE(PlaceCommands("t", p, &placed, &error)) << error;
  // 190 mm wide inside the margins, centred on the sheet's height.
  EXPECT_EQ(placed[1].x, 10000);
  EXPECT_EQ(placed[2].x, 200000);
  EXPECT_EQ(placed[1].y, 297000 / 2 - 23750);
  EXPECT_EQ(placed[3].y, 297000 / 2 + 23750);

  Placement rotated = p;
  rotated.rotate = 90;
  placed = commands;
  ASSERT_TRUE(PlaceCommands("t", rotated, &placed, &error)) << error;
  // 40 by 10 turned upright fills the 277 mm between the margins, centred across.
  EXPECT_EQ(placed[2].x, placed[1].x);
  EXPECT_EQ(placed[2].y - placed[1].y, 277000);
  EXPECT_EQ(placed[1].y, 10000);
  EXPECT_EQ(placed[1].x + placed[3].x, 210000);

  Placement small;
  small.has_sheet = true;
  small.sheet = {30000, 20000};
  placed = commands;
  EXPECT_FALSE(PlaceCommands("t", small, &placed, &error));
  EXPECT_EQ(error, "t: the drawing (0,0 to 40,10 mm) leaves the sheet (0,0 to 30,20 mm); --clip cuts it at the edge");
  small.clip = true;
  ASSERT_TRUE(PlaceCommands("t", small, &placed, &error));
  std::vector<Segment> s = Segments(placed);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].x1, 30000);  // cut exactly at the edge

  Placement travel;
  travel.has_travel = true;
  travel.travel = {20000, 20000};
  placed = commands;
  EXPECT_FALSE(PlaceCommands("t", travel, &placed, &error));
  EXPECT_NE(error.find("leaves the plotter's travel (0,0 to 20,20 mm)"), std::string::npos) << error;
}

// cairo is loaded when a PDF or PNG is first written: without it those two
// say so and write nothing; every other export goes on as before.
TEST(VdplotSheet, PdfAndPngSayWhenCairoIsMissing) {
  ScratchDir dir;
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.path(), "VD_CAIRO_LIBRARY=" + (dir / "none.so")};
  for (const char* kind : {"pdf", "png"}) {
    auto r = testing_support::Run({kVdplot, kind, kHouse, std::string("h.") + kind}, dir.path(), env);
    EXPECT_EQ(r.status, 2) << kind;
    EXPECT_NE(r.err.find("PDF and PNG need the cairo library (" + (dir / "none.so") + "), which cannot be loaded"),
              std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string("h.") + kind)));
  }
  EXPECT_EQ(testing_support::Run({kVdplot, "svg", kHouse, "h.svg"}, dir.path(), env).status, 0);
}

// The drawing inside the margins, checked in each output itself.
TEST(VdplotSheet, EveryOutputKeepsInsideTheMargins) {
  ScratchDir dir;
  const std::vector<std::string> place = {"--sheet", "A4", "--fit", "--centre", "--margin", "10"};
  auto with = [&](std::vector<std::string> words) {
    words.insert(words.end(), place.begin(), place.end());
    return Vdplot(words, dir);
  };
  for (const char* kind : {"hpgl", "svg", "pdf", "png", "gcode"}) {
    auto r = with({kind, kHouse, std::string("h.") + kind});
    ASSERT_EQ(r.status, 0) << kind << r.err;
  }
  // HP-GL and SVG read back by vdplot's own readers.
  for (const char* kind : {"h.hpgl", "h.svg"}) {
    auto r = Vdplot({"stats", kind, "--json"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    double x0, y0, x1, y1;
    std::size_t at = r.out.find("\"bounding_box_mm\"");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at,
                          "\"bounding_box_mm\": {\"x_min\": %lf, \"y_min\": %lf, \"x_max\": %lf, \"y_max\": %lf}",
                          &x0, &y0, &x1, &y1), 4) << r.out;
    EXPECT_GE(x0, 10 - 0.03) << kind;
    EXPECT_GE(y0, 10 - 0.03) << kind;
    EXPECT_LE(x1, 200 + 0.03) << kind;
    EXPECT_LE(y1, 287 + 0.03) << kind;
    EXPECT_NEAR(x1 - x0, 190, 0.1) << kind;
  }
  // The PDF: an A4 page for pdfinfo; its picture by pdftoppm, ink only
  // inside the margins and reaching both side margins.
  auto info = testing_support::Run({"/usr/bin/pdfinfo", "h.pdf"}, dir.path());
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info.out;
  ASSERT_EQ(testing_support::Run({"/usr/bin/pdftoppm", "-r", "50.8", "-png", "-singlefile", "h.pdf", "page"}, dir.path()).status, 0);
  for (const char* png : {"page.png", "h.png"}) {
    testing_support::Picture pic;
    ASSERT_TRUE(testing_support::ReadPng(dir / png, &pic)) << png;
    double px_mm = pic.width / 210.0;
    int ink_x0 = pic.width, ink_x1 = -1, ink_y0 = pic.height, ink_y1 = -1;
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x)
        if (pic.At(x, y) != 0xFFFFFF) {
          ink_x0 = std::min(ink_x0, x), ink_x1 = std::max(ink_x1, x);
          ink_y0 = std::min(ink_y0, y), ink_y1 = std::max(ink_y1, y);
        }
    // A pen half its width beyond the line; a pixel of antialiasing.
    double slack = 0.15 * px_mm + 1;
    EXPECT_GE(ink_x0, 10 * px_mm - slack) << png;
    EXPECT_LE(ink_x1, 200 * px_mm + slack) << png;
    EXPECT_GE(ink_y0, 10 * px_mm - slack) << png;
    EXPECT_LE(ink_y1, 287 * px_mm + slack) << png;
    EXPECT_LE(ink_x0, 10 * px_mm + slack + 1) << png;
    EXPECT_GE(ink_x1, 200 * px_mm - slack - 1) << png;
  }
}

// ---- the palette and the VD writer ----

TEST(VdplotPalette, NoPenFadesOnWhitePaper) {
  auto luminance = [](uint32_t rgb) {
    auto lin = [](double c) { c /= 255; return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(rgb >> 16 & 255) + 0.7152 * lin(rgb >> 8 & 255) + 0.0722 * lin(rgb & 255);
  };
  PenLook paper;
  for (int32_t pen = 0; pen < 16; ++pen)
    EXPECT_GE(1.05 / (luminance(PenColour(paper, pen)) + 0.05), 3.0) << pen;
  PenLook screen;
  screen.screen = true;
  EXPECT_EQ(PenColour(screen, 15), 0xFFFFFFu);
  paper.colours = "15:123456";
  EXPECT_EQ(PenColour(paper, 15), 0x123456u);
}

// The canvas words of a VD file after its header: each line's end point.
std::vector<std::pair<int, int>> VdLineEnds(const std::string& vd) {
  std::size_t at = 5;
  for (int names = 0; names < 2 && at < vd.size(); ++at)
    if (vd[at] == 0) ++names;
  std::vector<std::pair<int, int>> ends;
  auto word = [&](std::size_t i) { return static_cast<int16_t>(static_cast<uint8_t>(vd[i]) | static_cast<uint8_t>(vd[i + 1]) << 8); };
  while (at + 1 < vd.size()) {
    int w = word(at);
    if (w > 32000) {
      at += 2;  // a colour
    } else if (at + 3 < vd.size()) {
      if (w > 0) ends.push_back({w - 1, word(at + 2) - 1});
      at += 4;
    } else {
      break;
    }
  }
  return ends;
}

// Without sheet options the drawing fills the canvas; with them the canvas is
// the sheet and the drawing keeps its place on it.
TEST(VdplotVdOut, SheetOptionsPlaceTheDrawingOnTheCanvas) {
  ScratchDir dir;
  WriteFile(dir / "line.plt", "SP 1\r\nMA 0,0\r\nPA 105,148.5\r\n");
  ASSERT_EQ(Vdplot({"vd", "line.plt", "alone.vd"}, dir).status, 0);
  auto r = Vdplot({"vd", "line.plt", "a4.vd", "--sheet", "A4"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Alone: the line runs corner to corner of the largest 4:3-fitting box.
  EXPECT_EQ(VdLineEnds(ReadFile(dir / "alone.vd")), (std::vector<std::pair<int, int>>{{16970, 0}}));
  // On A4 (210 x 297 mm), the page's height is the canvas' 24000 units.
  const int x = static_cast<int>(std::lround(105000 * 24000.0 / 297000));
  EXPECT_EQ(VdLineEnds(ReadFile(dir / "a4.vd")), (std::vector<std::pair<int, int>>{{x, 12000}}));
}

TEST(VdplotVdOut, VdpenChecksAndConvertsItBack) {
  ScratchDir dir;
  ASSERT_EQ(testing_support::Run({kVdpen, kHouse, "house.plt", "/B"}, dir.path()).status, 0);
  auto r = Vdplot({"vd", "house.plt", "copy.vd", "--picture", "Copy"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  r = testing_support::Run({kVdpen, "copy.vd", "copy.plt", "/B"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<Segment> want = PlotFileSegments(ReadFile(dir / "house.plt"));
  std::vector<Segment> got = PlotFileSegments(ReadFile(dir / "copy.plt"));
  // Fitted to the canvas: the house spans its width already, so only its
  // top moves up to the canvas' top; one canvas unit is 5 micrometres.
  ASSERT_EQ(got.size(), want.size());
  auto top = [](const std::vector<Segment>& s) {
    int32_t y = INT32_MIN;
    for (const Segment& g : s) y = std::max({y, g.y0, g.y1});
    return y;
  };
  int32_t lift = top(got) - top(want);
  EXPECT_NEAR(top(got), 120000, 5);
  for (Segment& g : want) g.y0 += lift, g.y1 += lift;
  ExpectSame(got, want, 5 * 2);
  std::string vd = ReadFile(dir / "copy.vd");
  EXPECT_EQ(vd.substr(5, 12), std::string("vdplot\0Copy\0", 12));
}

}  // namespace
