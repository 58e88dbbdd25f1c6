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

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> SvgFiles(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".svg") == 0) out.push_back(dir + "/" + n);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Measure {
  double length = 0, x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool fill_of_next = false;  // only filled, and the next shape its stroke
};

Measure MeasureOf(const SvgDrawnShape& s) {
  Measure m;
  for (const Polyline& l : s.lines)
    for (std::size_t i = 0; i < l.points.size(); ++i) {
      const Point& p = l.points[i];
      if (i > 0) m.length += std::hypot(p.x - l.points[i - 1].x, p.y - l.points[i - 1].y);
      m.x0 = std::min(m.x0, p.x), m.y0 = std::min(m.y0, p.y);
      m.x1 = std::max(m.x1, p.x), m.y1 = std::max(m.y1, p.y);
    }
  return m;
}

bool Agree(const Measure& a, const Measure& b) {
  bool length = std::fabs(a.length - b.length) <= 0.01 * std::max(a.length, b.length) + 1e-3;
  bool box = std::fabs(a.x0 - b.x0) <= 0.3 && std::fabs(a.y0 - b.y0) <= 0.3 && std::fabs(a.x1 - b.x1) <= 0.3 &&
             std::fabs(a.y1 - b.y1) <= 0.3;
  return length && box;
}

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
    if (m.length <= 1e-6) continue;
    m.fill_of_next = !shapes[k].stroked && k + 1 < shapes.size() && shapes[k + 1].stroked &&
                     SameBox(m, MeasureOf(shapes[k + 1]));
    out.push_back(m);
  }
  return out;
}

// The document without its text elements: librsvg draws text as paths, the
// reader draws none.
std::string WithoutText(std::string svg) {
  for (std::size_t at = 0; (at = svg.find("<text", at)) != std::string::npos;) {
    char next = at + 5 < svg.size() ? svg[at + 5] : 0;
    if (next != ' ' && next != '>' && next != '\n' && next != '\t' && next != '/') {
      ++at;
      continue;
    }
    std::size_t head = svg.find('>', at);
    if (head == std::string::npos) break;
    std::size_t end = svg[head - 1] == '/' ? head + 1 : svg.find("</text>", head);
    if (end == std::string::npos) break;
    svg.erase(at, (svg[head - 1] == '/' ? end : end + 7) - at);
  }
  return svg;
}

struct Comparison {
  int ours = 0, theirs = 0, agreeing = 0;
  std::string differences;
};

// Ours and librsvg's shapes in painting order, each of ours matched with the
// next of theirs that agrees.
Comparison Compare(const std::string& file, const ScratchDir& dir) {
  Comparison c;
  const std::string out = dir / "rsvg.svg", in = dir / "in.svg";
  WriteFile(in, WithoutText(ReadFile(file)));
  auto r = testing_support::Run({kRsvg, "-f", "svg", "-o", out, in}, dir.path(),
                                {"LANGUAGE=en", "LANG=en_GB.UTF-8"});
  if (r.status != 0) {
    c.differences = "rsvg-convert failed: " + r.err;
    return c;
  }
  std::vector<SvgDrawnShape> a, b;
  std::string error_a, error_b;
  bool read_a = ReadSvgShapes(file, ReadFile(file), SvgOptions(), &a, &error_a);
  bool read_b = ReadSvgShapes("rsvg.svg", ReadFile(out), SvgOptions(), &b, &error_b);
  if (read_a != read_b) {
    c.differences = "ours: " + (read_a ? std::string("read") : error_a) + "; librsvg's: " + (read_b ? "read" : error_b);
    c.ours = c.theirs = 1;
    return c;
  }
  std::vector<Measure> ours = Painted(a), theirs = Painted(b);
  c.ours = static_cast<int>(ours.size());
  c.theirs = static_cast<int>(theirs.size());
  std::size_t next = 0;
  for (std::size_t k = 0; k < ours.size(); ++k) {
    std::size_t j = next;
    while (j < theirs.size() && !Agree(ours[k], theirs[j])) ++j;
    if (j == theirs.size()) {
      c.differences += "  shape " + std::to_string(k) + " " + Describe(ours[k]) +
                       (next < theirs.size() ? ", librsvg's next " + Describe(theirs[next]) : ", librsvg none") + "\n";
      continue;
    }
    for (std::size_t s = next; s < j; ++s)
      if (!theirs[s].fill_of_next) c.differences += "  librsvg's " + Describe(theirs[s]) + " not ours\n";
    ++c.agreeing;
    next = j + 1;
  }
  for (std::size_t s = next; s < theirs.size(); ++s)
    if (!theirs[s].fill_of_next) c.differences += "  librsvg's " + Describe(theirs[s]) + " not ours\n";
  return c;
}

void ExpectAgreement(const std::vector<std::string>& files, const char* corpus) {
  ScratchDir dir;
  int shapes = 0, agreeing = 0, files_agreeing = 0;
  for (const std::string& f : files) {
    Comparison c = Compare(f, dir);
    shapes += std::max(c.ours, c.theirs);
    agreeing += c.agreeing;
    bool all = c.differences.empty();
    files_agreeing += all;
    EXPECT_TRUE(all) << f << ": " << c.agreeing << " of " << c.ours << " ours, " << c.theirs << " librsvg's\n"
                     << c.differences;
  }
  std::printf("%s: %d of %zu files agree, %d of %d shapes\n", corpus, files_agreeing, files.size(), agreeing, shapes);
}

TEST(VdplotSvgAgainstLibrsvg, OwnCases) {
  if (!Exists(kRsvg)) GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is not installed";
  std::vector<std::string> files = SvgFiles(kCases);
  ASSERT_GT(files.size(), 10u);
  ExpectAgreement(files, "own cases");
}

void FindSvg(const std::string& dir, int depth, std::vector<std::string>* out) {
  std::vector<std::string> here = SvgFiles(dir);
  out->insert(out->end(), here.begin(), here.end());
  DIR* d = depth > 0 ? ::opendir(dir.c_str()) : nullptr;
  if (d == nullptr) return;
  std::vector<std::string> subdirs;
  while (dirent* e = ::readdir(d))
    if (e->d_type == DT_DIR && e->d_name[0] != '.') subdirs.push_back(dir + "/" + e->d_name);
  ::closedir(d);
  std::sort(subdirs.begin(), subdirs.end());
  for (const std::string& s : subdirs) FindSvg(s, depth - 1, out);
}

// The icon themes that Debian packages install here (adwaita-icon-theme).
TEST(VdplotSvgAgainstLibrsvg, DebianIconThemes) {
  if (!Exists(kRsvg)) GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is not installed";
  std::vector<std::string> files;
  FindSvg("/usr/share/icons", 4, &files);
  if (files.empty()) GTEST_SKIP() << "no SVG icons in /usr/share/icons (Debian's adwaita-icon-theme)";
  ExpectAgreement(files, "icon themes");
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
    EXPECT_FALSE(c.differences.empty()) << f << " agrees now: move it among the cases";
  }
}

}  // namespace
