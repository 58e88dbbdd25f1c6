// Hostile drawings: each ends soon with its message and status, within a
// bounded address space, whatever it asks vdplot to make.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::ScratchDir;
using testing_support::WriteFile;

// Goes into the shell command between single quotes, as the words of each case do, so neither may
// hold a single quote.
const std::string kVdplot = testing_support::BuiltProgram("vdplot/vdplot");

// AddressSanitizer cannot start in a bounded address space: its builds run unbounded.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBounded = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in an #if of its own because a compiler without __has_feature could not
// parse the call, even behind a defined() on the same line.
constexpr bool kBounded = false;
#else
constexpr bool kBounded = true;
#endif
#else
constexpr bool kBounded = true;
#endif

// The size is reserved up front, so the text grows without reallocation: a head of 16 bytes and
// 100000 pieces of 10 make 1000016 bytes. A closing tag is the caller's to add.
std::string Repeated(const std::string& head, const std::string& piece, std::size_t times) {
  std::string out = head;
  out.reserve(head.size() + piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Left open on purpose: a case appends "</svg>" itself, or leaves it out to test elements never
// closed.
const std::string kSvgRoot = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";

// Six million characters: their glyphs' strokes pass the budget.
void ManyCharacters(const std::string& path) {
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 0, "T", "");
  vdwrite::Colour(d, 2);
  // The limit of 50000000 points over 6000000 characters is passed once they average more than 8.3
  // points each.
  for (int i = 0; i < 6000000; ++i) vdwrite::Character(d, 16000, 12000, 0x96);
  // A failed ASSERT returns from this function only; the test's loop still goes on to run vdplot.
  ASSERT_TRUE(vdwrite::WriteFile(d, path));
}

// Whether `text` is `pattern`, each # in it standing for a number.
bool Matches(const std::string& text, const std::string& pattern) {
  // `t` is the next unread character of `text`; it moves forward only, with no backtracking.
  std::size_t t = 0;
  for (char p : pattern) {
    if (p != '#') {
      if (t >= text.size() || text[t++] != p) return false;
      continue;
    }
    // A # takes the whole run of digits, so a digit straight after # in a pattern could never
    // match.
    std::size_t digits = t;
    while (t < text.size() && text[t] >= '0' && text[t] <= '9') ++t;
    // At least one digit is required: "1:#:" matches "1:52:" but not "1::".
    if (t == digits) return false;
  }
  // Nothing may be left over, so an empty pattern demands an empty standard error.
  return t == text.size();
}

// One run of vdplot: `make` writes the input at its full path, while `words` name it bare,
// relative to the scratch directory. `memory_mb` stands last so that a case can omit it.
struct HostileCase {
  const char* name;
  const char* file;
  std::function<void(const std::string& path)> make;
  std::vector<std::string> words;  // after "vdplot"
  int status;
  const char* message;  // the standard error, each # a number
  int memory_mb = 4096;  // the address space it runs in
};

TEST(VdplotHostile, EndsWithItsMessageInBoundedMemory) {
  const HostileCase cases[] = {
      {"a million bytes of full-turn arcs", "arcs.hpgl",
       [](const std::string& p) { WriteFile(p, Repeated("IN;PU0,0;PD40,0;", "AA0,0,1e9;", 100000)); },
       {"stats", "arcs.hpgl"}, 2, "vdplot: arcs.hpgl:1:#: the drawing would exceed 50000000 points\n"},
      {"arcs of no radius", "dots.hpgl",
       [](const std::string& p) { WriteFile(p, Repeated("IN;PU0,0;PD;", "AA0,0,1e9;", 100000)); },
       {"stats", "dots.hpgl"}, 0, ""},
      {"a megabyte of arcs a kilometre wide", "arcs.svg",
       [](const std::string& p) {
         // Each piece is two large arcs, to 1,1 and back to 0,0, so the path stays put while each
         // arc goes almost all the way round.
         WriteFile(p, Repeated(kSvgRoot + "<path stroke='black' d='M0 0", " A1e6 1e6 0 1 0 1 1 A1e6 1e6 0 1 0 0 0", 30000) +
                          "'/></svg>");
       },
       {"stats", "arcs.svg"}, 2, "vdplot: arcs.svg: the drawing would exceed 50000000 points\n"},
      {"a megabyte of cubics", "cubics.svg",
       [](const std::string& p) {
         // From the second piece on, each cubic starts and ends at 1,1, a loop pulled out by
         // control points 1e7 away.
         WriteFile(p, Repeated(kSvgRoot + "<path stroke='black' d='M0 0", " C1e7 1e7 -1e7 1e7 1 1", 45000) + "'/></svg>");
       },
       {"stats", "cubics.svg", "--curve-tolerance", "0.001"}, 2,
       "vdplot: cubics.svg: the drawing would exceed 50000000 points\n"},
      {"circles at the finest curve tolerance", "circles.svg",
       [](const std::string& p) {
         // The limit is on the whole drawing: 30000 circles pass it at about 1667 points each.
         WriteFile(p, Repeated(kSvgRoot, "<circle r='2000' cx='0' cy='0' stroke='red'/>", 30000) + "</svg>");
       },
       {"svg", "circles.svg", "out.svg", "--curve-tolerance", "0.001"}, 2,
       "vdplot: circles.svg: the drawing would exceed 50000000 points\n"},
      {"two million groups never closed", "deep.svg",
       [](const std::string& p) { WriteFile(p, Repeated(kSvgRoot, "<g>", 2000000)); },
       {"stats", "deep.svg"}, 2, "vdplot: deep.svg:1:#: elements nested too deep\n"},
      {"a pen speed for a pen past any number", "speed.hpgl",
       [](const std::string& p) { WriteFile(p, "IN;VS10,1e12;VS10,-3;VS10,2.5;PU0,0;PD40,40;"); },
       {"stats", "speed.hpgl"}, 0, ""},
      {"a polygon mode past any number", "modes.hpgl",
       [](const std::string& p) { WriteFile(p, "IN;PA10,10;PM9999999999;PD20,20;PM0;PD30,10,10,10;PM1e12;FP;"); },
       {"stats", "modes.hpgl"}, 0, ""},
      {"a PDF page past what readers take", "small.plt",
       [](const std::string& p) { WriteFile(p, "SP 1\r\nMA 0,0\r\nPA 10,10\r\n"); },
       {"pdf", "small.plt", "big.pdf", "--sheet", "100000x100000"}, 2,
       "vdplot: big.pdf: the page would be 100000 by 100000 mm: a PDF page is at most 5080 mm (200 inches) a side\n"},
      {"six million characters", "text.vd", ManyCharacters, {"svg", "text.vd", "text.svg"}, 2,
       "vdplot: text.vd: the drawing would exceed 50000000 points\n"},
      {"more than memory holds: the last defence", "text.vd", ManyCharacters,
       {"svg", "text.vd", "text.svg"}, 2, "vdplot: out of memory\n", 300},
      {"six million characters, measured as they are read", "text.vd", ManyCharacters,
       {"stats", "text.vd"}, 2, "vdplot: text.vd: the drawing would exceed 50000000 points\n"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!kBounded && c.memory_mb < 4096) continue;  // only a bounded address space runs out
    ScratchDir dir;
    c.make(dir / c.file);
    // ulimit -v counts in units of 1024 bytes, so 300 MB becomes 307200. It binds the shell and
    // what it execs, not the test itself; exec makes the status vdplot's own.
    std::string command = (kBounded ? "ulimit -v " + std::to_string(c.memory_mb * 1024) + "; " : std::string()) +
                          "exec '" + kVdplot + "'";
    for (const std::string& w : c.words) command += " '" + w + "'";
    // The settings directory is the scratch one, so a user's own settings cannot change the
    // outcome.
    auto r = testing_support::Run({"/bin/sh", "-c", command}, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Matches(r.err, c.message)) << r.err;
    // For an export the third word is its output file, which a refused drawing must not leave
    // behind.
    if (c.status != 0 && c.words.size() > 2) {
      EXPECT_FALSE(std::filesystem::exists(dir / c.words[2])) << "nothing written";
    }
  }
}

}  // namespace
