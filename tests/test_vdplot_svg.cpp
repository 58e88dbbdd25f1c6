// vdplot's SVG reader against librsvg, the real client: rsvg-convert writes
// the same document as plain paths with everything resolved, both files go
// through the reader, and each painted shape must agree in length (1 %) and
// box (0.3 mm). Then the faults, the bounds and the options, case by case.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support.h"
#include "vdplot/model/drawing.h"
#include "vdplot/read/svg.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;
using namespace vdplot;

const char kRsvg[] = "/usr/bin/rsvg-convert";
const std::string kCases = std::string(VD_SOURCE_DIR) + "/tests/svg";

// True for a directory as well as a file, and for a link only if its target exists.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Lists one directory without its subdirectories, so kCases does not bring in the files of
// kCases/differs. A directory that cannot be opened gives an empty list, which callers have to
// tell from success.
std::vector<std::string> SvgFiles(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".svg") == 0) out.push_back(dir + "/" + n);
    }
    ::closedir(d);
  }
  // readdir gives no fixed order; sorting keeps reports comparable from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// The box starts inside out, so the first point sets all four sides. A shape without points keeps
// these values and a length of 0, and Painted drops it for its length.
struct Measure {
  double length = 0, x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool stroked = false;
  bool fill_of_next = false;  // only filled, and the next shape its stroke
};

// Adds up length and box over all lines of a shape. The stroked flag is left false here; Painted
// fills it in.
Measure MeasureOf(const SvgDrawnShape& s) {
  Measure m;
  for (const Polyline& l : s.lines)
    for (std::size_t i = 0; i < l.points.size(); ++i) {
      const Point& p = l.points[i];
      // Starts at the second point of each line, so the jump from one subpath to the next adds no
      // length.
      if (i > 0) m.length += std::hypot(p.x - l.points[i - 1].x, p.y - l.points[i - 1].y);
      m.x0 = std::min(m.x0, p.x), m.y0 = std::min(m.y0, p.y);
      m.x1 = std::max(m.x1, p.x), m.y1 = std::max(m.y1, p.y);
    }
  return m;
}

// A stroke agrees with a stroke, an outline of a fill with one.
bool Agree(const Measure& a, const Measure& b) {
  if (a.stroked != b.stroked) return false;
  // The 1 % is taken of the longer one, and 0.001 mm is added so that very short shapes are not
  // held to almost nothing. Lengths of 100 and 100.9 agree, as 0.9 is below 1.010; 100 and 102 do
  // not.
  bool length = std::fabs(a.length - b.length) <= 0.01 * std::max(a.length, b.length) + 1e-3;
  bool box = std::fabs(a.x0 - b.x0) <= 0.3 && std::fabs(a.y0 - b.y0) <= 0.3 && std::fabs(a.x1 - b.x1) <= 0.3 &&
             std::fabs(a.y1 - b.y1) <= 0.3;
  return length && box;
}

// Compares the box without length or paint: a fill's outline is closed where its stroke may be
// open, so their lengths can differ while the box is the same.
bool SameBox(const Measure& a, const Measure& b) {
  return std::fabs(a.x0 - b.x0) <= 0.3 && std::fabs(a.y0 - b.y0) <= 0.3 && std::fabs(a.x1 - b.x1) <= 0.3 &&
         std::fabs(a.y1 - b.y1) <= 0.3;
}

std::string Describe(const Measure& m) {
  char b[160];
  std::snprintf(b, sizeof b, "length %.3f box %.2f,%.2f %.2f,%.2f", m.length, m.x0, m.y0, m.x1, m.y1);
  return b;
}

// librsvg paints a shape filled and stroked as a fill, then a stroke; the
// reader draws it once, as its stroke: such a fill of librsvg's may go
// unmatched.
std::vector<Measure> Painted(const std::vector<SvgDrawnShape>& shapes) {
  std::vector<Measure> out;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    Measure m = MeasureOf(shapes[k]);
    m.stroked = shapes[k].stroked;
    // Shapes of no length are dropped from both sides, so a lone point in one document is not
    // reported as missing from the other.
    if (m.length <= 1e-6) continue;
    // Looks at the very next shape of the unfiltered list, since the stroke follows its fill
    // directly. A fill with another shape in between is not excused.
    m.fill_of_next = !shapes[k].stroked && k + 1 < shapes.size() && shapes[k + 1].stroked &&
                     SameBox(m, MeasureOf(shapes[k + 1]));
    out.push_back(m);
  }
  return out;
}

// The document without its text elements: librsvg draws text as paths, the
// reader draws none.
std::string WithoutText(std::string svg) {
  // The position stays put after an erase, because the text that followed has moved up to it.
  for (std::size_t at = 0; (at = svg.find("<text", at)) != std::string::npos;) {
    // The character after the name tells text from longer names such as textPath, which are
    // stepped over by one character and left in place.
    char next = at + 5 < svg.size() ? svg[at + 5] : 0;
    if (next != ' ' && next != '>' && next != '\n' && next != '\t' && next != '/') {
      ++at;
      continue;
    }
    std::size_t head = svg.find('>', at);
    if (head == std::string::npos) break;
    // A self-closed element ends right after its '>'; any other runs to its end tag. An element
    // without an end stops the loop and leaves the rest of the document unchanged.
    std::size_t end = svg[head - 1] == '/' ? head + 1 : svg.find("</text>", head);
    if (end == std::string::npos) break;
    // The 7 is the length of the end tag. For "<text>a</text>" at 0, head is 5 and end is 7, so 14
    // characters go, the whole element.
    svg.erase(at, (svg[head - 1] == '/' ? end : end + 7) - at);
  }
  return svg;
}

// An empty differences string is what counts as agreement; the three counts are for the report.
struct Comparison {
  int ours = 0, theirs = 0, agreeing = 0;
  std::string differences;
};

// Ours and librsvg's shapes in painting order, each of ours matched with the
// next of theirs that agrees.
Comparison Compare(const std::string& file, const ScratchDir& dir) {
  Comparison c;
  const std::string out = dir / "rsvg.svg", in = dir / "in.svg";
  // Text is taken out of librsvg's input alone. Our reader gets the file as it is below, so it
  // also has to cope with the text elements.
  WriteFile(in, WithoutText(ReadFile(file)));
  auto r = testing_support::Run({kRsvg, "-f", "svg", "-o", out, in}, dir.path(),
                                {"LANGUAGE=en", "LANG=en_GB.UTF-8"});
  // The counts stay 0 here, but the message in differences still makes the file fail.
  if (r.status != 0) {
    c.differences = "rsvg-convert failed: " + r.err;
    return c;
  }
  std::vector<SvgDrawnShape> a, b;
  std::string error_a, error_b;
  bool read_a = ReadSvgShapes(file, ReadFile(file), SvgOptions(), &a, &error_a);
  bool read_b = ReadSvgShapes("rsvg.svg", ReadFile(out), SvgOptions(), &b, &error_b);
  // A document that one side reads and the other refuses is a difference. If both refuse it, the
  // comparison goes on with whatever shapes they returned.
  if (read_a != read_b) {
    c.differences = "ours: " + (read_a ? std::string("read") : error_a) + "; librsvg's: " + (read_b ? "read" : error_b);
    // One shape on each side and none agreeing, so the totals show the file as a miss and not as 0
    // of 0.
    c.ours = c.theirs = 1;
    return c;
  }
  std::vector<Measure> ours = Painted(a), theirs = Painted(b);
  c.ours = static_cast<int>(ours.size());
  c.theirs = static_cast<int>(theirs.size());
  // The first of librsvg's shapes not yet matched or passed over. It never goes back, so shapes
  // painted in another order do not all match.
  std::size_t next = 0;
  for (std::size_t k = 0; k < ours.size(); ++k) {
    std::size_t j = next;
    while (j < theirs.size() && !Agree(ours[k], theirs[j])) ++j;
    // Without a match, next stays where it is, so one missing shape does not spoil those after it.
    // With ours A, B, C and theirs A, C, only B is reported, and C still finds its partner.
    if (j == theirs.size()) {
      c.differences += "  shape " + std::to_string(k) + " " + Describe(ours[k]) +
                       (next < theirs.size() ? ", librsvg's next " + Describe(theirs[next]) : ", librsvg none") + "\n";
      continue;
    }
    // Shapes of librsvg passed over on the way to the match are reported, except fills whose
    // stroke comes next.
    for (std::size_t s = next; s < j; ++s)
      if (!theirs[s].fill_of_next) c.differences += "  librsvg's " + Describe(theirs[s]) + " not ours\n";
    ++c.agreeing;
    next = j + 1;
  }
  // What remains after our last match is reported by the same rule; without this, a reader that
  // stops early would seem to agree.
  for (std::size_t s = next; s < theirs.size(); ++s)
    if (!theirs[s].fill_of_next) c.differences += "  librsvg's " + Describe(theirs[s]) + " not ours\n";
  return c;
}

// Uses EXPECT, so one bad file does not hide the others. The scratch directory is shared, and
// Compare writes its two files anew for each document.
void ExpectAgreement(const std::vector<std::string>& files, const char* corpus) {
  ScratchDir dir;
  int shapes = 0, agreeing = 0, files_agreeing = 0;
  for (const std::string& f : files) {
    Comparison c = Compare(f, dir);
    shapes += c.ours;
    agreeing += c.agreeing;
    bool all = c.differences.empty();
    // Adds 1 for a file without differences and 0 otherwise.
    files_agreeing += all;
    EXPECT_TRUE(all) << f << ": " << c.agreeing << " of " << c.ours << " ours, " << c.theirs << " librsvg's\n"
                     << c.differences;
  }
  std::printf("%s: %d of %zu files agree, %d of our %d shapes\n", corpus, files_agreeing, files.size(), agreeing, shapes);
}

TEST(VdplotSvgAgainstLibrsvg, OwnCases) {
  if (!Exists(kRsvg)) GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is not installed";
  std::vector<std::string> files = SvgFiles(kCases);
  // A wrong or empty directory would otherwise pass with nothing compared.
  ASSERT_GT(files.size(), 10u);
  ExpectAgreement(files, "own cases");
}

// Takes the directory itself and at most depth levels below it; at depth 0 it lists the files and
// opens no subdirectory. Paths are appended to out, so several roots can share one list.
void FindSvg(const std::string& dir, int depth, std::vector<std::string>* out) {
  std::vector<std::string> here = SvgFiles(dir);
  out->insert(out->end(), here.begin(), here.end());
  DIR* d = depth > 0 ? ::opendir(dir.c_str()) : nullptr;
  if (d == nullptr) return;
  // Names are gathered and the directory closed before going deeper, so nested calls do not each
  // hold one open. An entry has to be of type DT_DIR, so links to directories are not followed and
  // cannot lead in circles.
  std::vector<std::string> subdirs;
  while (dirent* e = ::readdir(d))
    if (e->d_type == DT_DIR && e->d_name[0] != '.') subdirs.push_back(dir + "/" + e->d_name);
  ::closedir(d);
  std::sort(subdirs.begin(), subdirs.end());
  for (const std::string& s : subdirs) FindSvg(s, depth - 1, out);
}

// What Debian packages install here: icon themes (adwaita-icon-theme),
// pixmaps, matplotlib's own pictures, documentation.
TEST(VdplotSvgAgainstLibrsvg, DebianFiles) {
  if (!Exists(kRsvg)) GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is not installed";
  std::vector<std::string> files;
  for (const char* dir : {"/usr/share/icons", "/usr/share/pixmaps", "/usr/share/matplotlib", "/usr/share/doc"})
    FindSvg(dir, 5, &files);
  if (files.empty()) GTEST_SKIP() << "no SVG files in /usr/share (Debian's adwaita-icon-theme has some)";
  ExpectAgreement(files, "Debian's files");
}

// Plots as matplotlib and gnuplot write them: markers and ticks through use
// and symbols, clips, CSS, text.
TEST(VdplotSvgAgainstLibrsvg, PlotsOfMatplotlibAndGnuplot) {
  if (!Exists(kRsvg)) GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is not installed";
  ScratchDir dir;
  std::vector<std::string> files;
  const char kMatplotlib[] =
      "import matplotlib\nmatplotlib.use('svg')\nimport matplotlib.pyplot as plt\n"
      "fig, ax = plt.subplots(figsize=(4, 3))\n"
      "ax.plot([0, 1, 2, 3], [1, 3, 2, 4], 'o-', label='a')\n"
      "ax.plot([0, 1, 2, 3], [2, 1, 3, 1], 's--', label='b')\n"
      "ax.scatter([0.5, 1.5, 2.5], [2, 2.5, 3], marker='^')\n"
      "ax.bar([0.5, 1.5], [1, 0.5], width=0.3)\n"
      "ax.legend()\nax.grid(True)\nax.set_title('t')\nfig.savefig('matplotlib.svg')\n"
      "fig, ax = plt.subplots(subplot_kw={'projection': 'polar'})\n"
      "ax.plot([0, 1, 2, 3], [1, 2, 1, 2], 'x-')\nfig.savefig('polar.svg')\n";
  WriteFile(dir / "plot.py", kMatplotlib);
  // The script saves under relative names, so it has to run in the scratch directory for the paths
  // pushed below to exist. Any failure of the script, not just a missing package, leaves its plots
  // out.
  if (testing_support::Run({"/usr/bin/python3", "plot.py"}, dir.path()).status == 0) {
    files.push_back(dir / "matplotlib.svg");
    files.push_back(dir / "polar.svg");
  } else {
    std::printf("matplotlib (Debian's python3-matplotlib) is not installed: its plots are not compared\n");
  }
  const char kGnuplot[] =
      "set terminal svg size 400,300\nset output 'gnuplot.svg'\nset grid\n"
      "plot sin(x) with linespoints, cos(x) with points pt 7, x / 5 with lines dt 2\n"
      "set output 'surface.svg'\nsplot x * y with lines\n";
  WriteFile(dir / "plot.gp", kGnuplot);
  if (testing_support::Run({"/usr/bin/gnuplot", "plot.gp"}, dir.path()).status == 0) {
    files.push_back(dir / "gnuplot.svg");
    files.push_back(dir / "surface.svg");
  } else {
    std::printf("gnuplot (Debian's gnuplot-nox) is not installed: its plots are not compared\n");
  }
  if (files.empty()) GTEST_SKIP() << "neither matplotlib nor gnuplot is installed";
  ExpectAgreement(files, "plots");
}

// Where librsvg 2.54 is the one that is wrong, each file tells why; they
// are compared to show the figures, and our side is tested below.
TEST(VdplotSvgAgainstLibrsvg, WhereLibrsvgDiffers) {
  if (!Exists(kRsvg)) GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is not installed";
  ScratchDir dir;
  for (const std::string& f : SvgFiles(kCases + "/differs")) {
    Comparison c = Compare(f, dir);
    std::printf("%s: %d of %d ours agree, %d librsvg's\n", f.c_str(), c.agreeing, c.ours, c.theirs);
    // The check is turned round: a file here fails once it agrees, so the directory keeps only
    // real differences.
    EXPECT_FALSE(c.differences.empty()) << f << " agrees now: move it among the cases";
  }
}

// ---- faults, as renderers handle them ----

const char kRoot[] = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                     "width='96' height='96'>\n";

// Length in millimetres of what is drawn with the pen down, from commands in thousandths of a
// millimetre. Moves change the position without adding length, and pen changes do neither.
double DrawnLength(const Drawing& d) {
  double length = 0;
  int32_t x = 0, y = 0;
  for (const PlotCommand& c : d.commands) {
    // Has to come before the position is updated, or every line would measure 0.
    if (c.op == PlotOp::kDraw) length += std::hypot(c.x - x, c.y - y) / 1000.0;
    if (c.op == PlotOp::kMove || c.op == PlotOp::kDraw) x = c.x, y = c.y;
  }
  return length;
}

// Each fault is one warning at its element, the rest is drawn, status 0.
TEST(VdplotSvgFaults, WarnedAtTheirPlaceAndTheRestDrawn) {
  // One px is 1/96 inch, about 0.2646 mm, so the 10 px that most cases draw are 2.646 mm.
  const double kPx = 25.4 / 96;
  const struct {
    const char* body;
    const char* warning;  // what the one warning holds
    double length_px;     // what is drawn, in px
  } cases[] = {
      {"<path d='M 0 0 L 10 0 L 5' stroke='red'/>", "s:2:1: bad path data at offset 13: drawn up to there", 10},
      {"<path d='M 0 0 H 10 Q 5' stroke='red'/>", "s:2:1: bad path data at offset 11", 10},
      {"<polyline points='0,0 10,0 20' stroke='red' fill='none'/>", "s:2:1: an odd number of coordinates", 10},
      {"<g transform='turn(3)'><path d='M 0 0 H 10' stroke='red'/></g>", "s:2:1: invalid transform \"turn(3)\" ignored", 10},
      {"<rect width='-5' height='10' stroke='red'/><path d='M 0 0 H 10' stroke='red'/>",
       "s:2:1: a negative width or height: the rect is left out", 10},
      {"<circle r='-1' stroke='red'/><path d='M 0 0 H 10' stroke='red'/>", "s:2:1: a negative radius", 10},
      {"<g stroke='red'><path d='M 0 0 H 10' stroke='nocolour'/></g>", "s:2:17: invalid stroke: nocolour ignored", 10},
      {"<rect width='10%' height='1em' stroke='red' fill='none'/>", "", 2 * (9.6 + 16)},
      {"<rect width='abc' height='10' stroke='red'/><path d='M 0 0 H 10' stroke='red'/>",
       "s:2:1: invalid width \"abc\" ignored", 10},
      {"<use xlink:href='#nowhere'/><path d='M 0 0 H 10' stroke='red'/>", "s:2:1: use of \"#nowhere\"", 10},
      {"<g id='a'><path d='M 0 0 H 10' stroke='red'/><use xlink:href='#a'/></g>", "s:2:46: a use inside what it uses", 10},
      {"<path d='M 0 0 H 10' stroke='red' clip-path='url(#none)'/>", "s:2:1: clip-path of \"none\"", 10},
      {"<text>a</text><text>b</text><path d='M 0 0 H 10' stroke='red'/>", "s: 2 text elements are not drawn", 10},
      {"<path d='M 0 0 H 10' stroke='red' stroke-width='-1'/>", "s:2:1: invalid stroke-width: -1 ignored", 10},
      {"<path id='p' d='M 0 0 H 10 L' stroke='red'/><use xlink:href='#p'/>", "s:2:1: bad path data at offset 11", 20},
      {"<path d='M 0 0 H 10' stroke='red' mask='url(#m)'/><path d='M 0 9 H 10' stroke='red' mask='url(#m)'/>",
       "s:2:1: masks are not lines for the pen", 20},
      {"<path d='M 0 0 H 10' stroke='red' filter='url(#f)'/><path d='M 0 9 H 10' stroke='red'/>",
       "s:2:1: filtered elements are not drawn", 10},
  };
  for (const auto& c : cases) {
    Drawing d;
    std::string error;
    ASSERT_TRUE(ReadSvg("s", std::string(kRoot) + c.body + "</svg>", 0.05, &d, &error)) << c.body << ": " << error;
    // An empty string in the table means that no warning at all may be given.
    if (c.warning[0] != 0) {
      ASSERT_EQ(d.warnings.size(), 1u) << c.body;
      // Position 0 asks for a prefix, so the table may leave out the end of a message but not its
      // place.
      EXPECT_EQ(d.warnings[0].find(c.warning), 0u) << d.warnings[0];
    } else {
      // The message is evaluated on failure only, when there is a first warning to print.
      EXPECT_TRUE(d.warnings.empty()) << c.body << ": " << d.warnings[0];
    }
    EXPECT_NEAR(DrawnLength(d), c.length_px * kPx, 0.01) << c.body;
  }
}

// Many faults: the first twenty told, then the count.
TEST(VdplotSvgFaults, ManyWarningsAreCounted) {
  std::string text = kRoot;
  for (int k = 0; k < 25; ++k) text += "<path d='M 0 0 H 10 X' stroke='red'/>\n";
  Drawing d;
  std::string error;
  ASSERT_TRUE(ReadSvg("s", text + "</svg>", 0.05, &d, &error)) << error;
  // Twenty warnings and one line with the count, which tells of 25 in all and 5 not shown.
  ASSERT_EQ(d.warnings.size(), 21u);
  EXPECT_EQ(d.warnings[19], "s:21:1: bad path data at offset 11: drawn up to there");
  EXPECT_EQ(d.warnings[20], "s: 25 warnings (5 not shown)");
}

// Where librsvg 2.54 differs (tests/svg/differs), what the reader draws.
TEST(VdplotSvgFaults, WhereLibrsvgDiffersOurSide) {
  // Worked in px. The rect turns about its own centre (30, 25), so 20 by 10 becomes 10 by 20. The
  // use's size of 40 replaces the nested svg's 20, which scales its viewBox by 4. The symbol
  // doubles its line and cuts it to x 50 to 90. In the last case the circle leaves 70 px of each
  // line through the centre, and removes the one at y = 12, which the rect alone would keep.
  const struct {
    const char* body;
    double length_px, x0, y0, x1, y1;  // the box in px
  } cases[] = {
      {"<rect x='20' y='20' width='20' height='10' transform='rotate(90)' transform-origin='30 25' stroke='red' "
       "fill='none'/>",
       60, 25, 15, 35, 35},
      {"<defs><svg id='s' width='20' height='20' viewBox='0 0 10 10'><path d='M0 0 L 10 10' stroke='red'/></svg></defs>"
       "<use xlink:href='#s' x='50' width='40' height='40'/>",
       40 * std::sqrt(2.0), 50, 0, 90, 40},
      {"<rect width='2em' height='3ex' stroke='red' fill='none'/>", 112, 0, 0, 32, 24},
      {"<path d='M 0 0 H 10' stroke='red' systemLanguage='ja'/><path d='M 0 5 H 20' stroke='red'/>", 20, 0, 5, 20, 5},
      {"<symbol id='s' viewBox='0 0 20 20'><path d='M -10 10 H 30' stroke='red'/></symbol>"
       "<use xlink:href='#s' x='50' y='50' width='40' height='40'/>",
       40, 50, 70, 90, 70},
      {"<clipPath id='a' clip-path='url(#b)'><rect x='10' y='10' width='80' height='80'/></clipPath>"
       "<clipPath id='b'><circle cx='50' cy='50' r='35'/></clipPath>"
       "<path d='M 0 50 H 96 M 50 0 V 96 M 0 12 H 96' stroke='red' clip-path='url(#a)'/>",
       140, 15, 15, 85, 85},
  };
  const double kPx = 25.4 / 96;
  for (const auto& c : cases) {
    std::vector<SvgDrawnShape> shapes;
    std::string error;
    ASSERT_TRUE(ReadSvgShapes("s", std::string(kRoot) + c.body + "</svg>", SvgOptions(), &shapes, &error)) << error;
    // One shape also means that the path for systemLanguage 'ja' is gone without leaving an empty
    // shape.
    ASSERT_EQ(shapes.size(), 1u) << c.body;
    Measure m = MeasureOf(shapes[0]);
    EXPECT_NEAR(m.length, c.length_px * kPx, 0.01) << c.body;
    EXPECT_NEAR(m.x0, c.x0 * kPx, 0.01) << c.body;
    EXPECT_NEAR(m.y0, c.y0 * kPx, 0.01) << c.body;
    EXPECT_NEAR(m.x1, c.x1 * kPx, 0.01) << c.body;
    EXPECT_NEAR(m.y1, c.y1 * kPx, 0.01) << c.body;
  }
}

// Only XML that is not well-formed, a document that draws nothing, or one
// that expands past its bounds is refused.
TEST(VdplotSvgFaults, RefusedDocuments) {
  // Each level uses the one below ten times, so a8 stands for 100,000,000 paths in a document of
  // some 80 use elements. The reader has to count while it expands, not afterwards.
  std::string bomb = std::string(kRoot) + "<defs><path id='a0' d='M 0 0 H 1' stroke='red'/>";
  for (int level = 1; level <= 8; ++level) {
    bomb += "<g id='a" + std::to_string(level) + "'>";
    for (int k = 0; k < 10; ++k) bomb += "<use xlink:href='#a" + std::to_string(level - 1) + "'/>";
    bomb += "</g>";
  }
  bomb += "</defs><use xlink:href='#a8'/></svg>";
  // 100,000 segments used 60 times make 6,000,000, past the limit on segments, while the number of
  // elements stays far below its own limit.
  std::string long_path = std::string(kRoot) + "<defs><path id='p' stroke='red' d='M 0 0";
  for (int k = 0; k < 100000; ++k) long_path += " h 1";
  long_path += "'/></defs>";
  for (int k = 0; k < 60; ++k) long_path += "<use xlink:href='#p'/>";
  long_path += "</svg>";
  // The error is placed at the 513th g: 512 tags of three characters come before column 1537. The
  // tags are never closed, but the depth is refused before the end of the document is reached.
  std::string deep = std::string(kRoot);
  for (int k = 0; k < 1000; ++k) deep += "<g>";
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"<svg><path></svg>", "s:1:14: mismatched tag"},
      {std::string(kRoot) + "<path d='M 0 0 H 10' stroke='red'>", "s:2:35: no element found"},
      {std::string(kRoot) + "<path d='M 0 0 H 10' stroke='none' fill='none'/></svg>", "s: nothing to draw"},
      {std::string(kRoot) + "<path d='M 0 0 H 10' stroke='red' visibility='hidden'/></svg>", "s: nothing to draw"},
      {std::string(kRoot) + "<text>only words</text></svg>", "s: nothing to draw"},
      {"<html/>", "s: the root element is not svg"},
      {bomb, "s: more than 1000000 elements to draw"},
      {long_path, "s: more than 5000000 path segments to draw"},
      {deep, "s:2:1537: elements nested too deep"},
  };
  for (const auto& c : cases) {
    Drawing d;
    std::string error;
    // Cut to 200 characters, as some of these documents are very long.
    EXPECT_FALSE(ReadSvg("s", c.text, 0.05, &d, &error)) << c.text.substr(0, 200);
    EXPECT_EQ(error.find(c.error), 0u) << error;
  }
  // The points made count against the budget.
  SvgOptions options;
  // A finer tolerance needs more points for the same circle, which brings a small document over
  // the budget.
  options.tolerance_mm = 0.0001;
  Drawing d;
  // The caller sets the budget in the drawing before reading, so the reader must respect the value
  // it finds there.
  d.max_points = 1000;
  std::string error;
  EXPECT_FALSE(ReadSvg("s", std::string(kRoot) + "<circle r='40' cx='48' cy='48' stroke='red'/></svg>", options,
                       &d, &error));
  EXPECT_EQ(error, "s: the drawing would exceed 1000 points");
}

// ---- what the pen draws ----

struct PenPath {
  int32_t pen;
  std::vector<std::pair<int32_t, int32_t>> points;
};

// Splits the commands into one path per move, each with the pen in force at that move. Pen 0
// stands for no pen chosen yet, and a draw before the first move is left out.
std::vector<PenPath> PenPaths(const Drawing& d) {
  std::vector<PenPath> out;
  int32_t pen = 0;
  for (const PlotCommand& c : d.commands) {
    if (c.op == PlotOp::kPen) pen = c.pen;
    if (c.op == PlotOp::kMove) out.push_back({pen, {{c.x, c.y}}});
    if (c.op == PlotOp::kDraw && !out.empty()) out.back().points.emplace_back(c.x, c.y);
  }
  return out;
}

// The fill of a stroked shape takes its pen after every stroke has taken
// its own: the strokes' pens are those they had before regions were kept.
TEST(VdplotSvgPaint, AStrokedShapesFillPenComesAfterTheStrokes) {
  const std::string text = std::string(kRoot) +
                           "<rect x='0' y='0' width='20' height='20' fill='#123456' stroke='#654321'/>"
                           "<path d='M 0 50 H 90' stroke='#abcdef'/></svg>";
  Drawing d;
  std::string error;
  ASSERT_TRUE(ReadSvg("s", text, 0.05, &d, &error)) << error;
  std::vector<PenPath> paths = PenPaths(d);
  // The filled and stroked rect gives one path, not two; its fill shows up in the regions alone.
  ASSERT_EQ(paths.size(), 2u);
  ASSERT_EQ(d.regions.size(), 1u);
  EXPECT_NE(paths[0].pen, paths[1].pen);
  EXPECT_EQ(paths[1].pen, paths[0].pen + 1) << "the second stroke colour takes the next pen";
  EXPECT_NE(d.regions[0].pen, paths[0].pen);
  EXPECT_NE(d.regions[0].pen, paths[1].pen);
}

// A stroke in its stroke colour's pen, a fill alone as its closed outline in
// its fill colour's pen, both as the stroke; the filled regions stay with
// their fill rule; --strokes-only keeps the strokes.
TEST(VdplotSvgPaint, StrokesFillsAndRegions) {
  const std::string text = std::string(kRoot) +
                           "<path d='M 0 0 H 96' stroke='#0000aa'/>"
                           "<path d='M 0 10 H 20 V 20 M 40 10 H 60 V 20 H 40 Z' fill='#aa0000'/>"
                           "<rect x='0' y='48' width='96' height='48' fill='#aa0000' stroke='#0000aa'/>"
                           "<path d='M 0 0 H 9 V 9 H 0 Z M 3 3 H 6 V 6 H 3 Z' fill='url(#g)' fill-rule='evenodd'/>"
                           "<rect width='5' height='5' fill='url(#none)'/><linearGradient id='none'/>"
                           "<linearGradient id='g' xlink:href='#stops'/>"
                           "<linearGradient id='stops'><stop offset='0' style='stop-color:#00aa00'/></linearGradient>"
                           "</svg>";
  Drawing d;
  std::string error;
  ASSERT_TRUE(ReadSvg("s", text, 0.05, &d, &error)) << error;
  std::vector<PenPath> paths = PenPaths(d);
  // One for the line, two for the subpaths of the red fill, one for the stroked rect and two for
  // the gradient fill. The rect whose gradient has no stops adds none.
  ASSERT_EQ(paths.size(), 6u);
  EXPECT_EQ(paths[0].pen, 1);  // the palette's blue
  EXPECT_EQ(paths[0].points.size(), 2u);
  EXPECT_EQ(paths[1].pen, 4);  // the palette's red: each subpath closed
  // Three corners and the closing point, though the path data has no Z there.
  EXPECT_EQ(paths[1].points.size(), 4u);
  EXPECT_EQ(paths[1].points.front(), paths[1].points.back());
  EXPECT_EQ(paths[2].points.size(), 5u);
  EXPECT_EQ(paths[3].pen, 1);  // filled and stroked: once, as its stroke
  EXPECT_EQ(paths[4].pen, 2);  // the gradient: its first stop's pen, green; one of no stop paints nothing
  ASSERT_EQ(d.regions.size(), 3u);
  EXPECT_EQ(d.regions[0].pen, 4);
  EXPECT_EQ(d.regions[0].rings.size(), 2u);
  EXPECT_EQ(d.regions[0].rule, FillRule::kNonZero);
  EXPECT_EQ(d.regions[1].pen, 4);  // filled and stroked: its region in the fill colour's pen, for hatching
  EXPECT_EQ(d.regions[2].rule, FillRule::kEvenOdd);
  EXPECT_EQ(d.regions[2].rings.size(), 2u);
  // y up on the 96 px (25.4 mm) page
  EXPECT_EQ(d.regions[1].rings[0][0].y, 12700);

  // The same document again: the blue line with 2 points and the outline of the stroked rect with
  // 5 are left, and both fills without a stroke are gone.
  SvgOptions strokes;
  strokes.strokes_only = true;
  Drawing only;
  ASSERT_TRUE(ReadSvg("s", text, strokes, &only, &error)) << error;
  std::vector<PenPath> kept = PenPaths(only);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].points.size(), 2u);
  EXPECT_EQ(kept[1].points.size(), 5u);
  // This rect has the default fill and no stroke, so nothing is left and the message differs from
  // the usual "nothing to draw".
  EXPECT_FALSE(ReadSvg("s", std::string(kRoot) + "<rect width='9' height='9'/></svg>", strokes, &only, &error));
  EXPECT_EQ(error, "s: nothing stroked to draw");
}

// The command line: warnings on the standard error, status 0, and
// --strokes-only for every command that reads a drawing.
TEST(VdplotSvgPaint, CommandLine) {
  ScratchDir dir;
  WriteFile(dir / "f.svg", std::string(kRoot) + "<rect width='10' height='10'/>\n<path d='M 0 0 L 10' stroke='red'/></svg>");
  const std::string vdplot = testing_support::BuiltProgram("vdplot/vdplot");
  auto r = testing_support::Run({vdplot, "stats", "f.svg"}, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("vdplot: f.svg:3:1: bad path data at offset 6: drawn up to there"), std::string::npos) << r.err;
  r = testing_support::Run({vdplot, "svg", "--strokes-only", "f.svg", "out.svg"}, dir.path(),
                           {"XDG_CONFIG_HOME=" + dir.path()});
  // With the fill left out and the stroked path empty, no line remains: the same file that gave a
  // warning and status 0 now ends in status 2.
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("f.svg: nothing stroked to draw"), std::string::npos) << r.err;
}

}  // namespace
