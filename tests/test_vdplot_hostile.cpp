// Hostile drawings: each ends soon with its message and status, within a
// bounded address space, whatever it asks vdplot to make.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::ScratchDir;
using testing_support::WriteFile;

const std::string kVdplot = testing_support::BuiltProgram("vdplot/vdplot");

// AddressSanitizer cannot start in a bounded address space: its builds run unbounded.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kBound = "";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr const char* kBound = "";
#else
constexpr const char* kBound = "ulimit -v 4194304; ";
#endif
#else
constexpr const char* kBound = "ulimit -v 4194304; ";
#endif

std::string Repeated(const std::string& head, const std::string& piece, std::size_t times) {
  std::string out = head;
  out.reserve(head.size() + piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Six million characters: their glyphs' strokes pass the budget.
void ManyCharacters(const std::string& path) {
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 0, "T", "");
  vdwrite::Colour(d, 2);
  for (int i = 0; i < 6000000; ++i) vdwrite::Character(d, 16000, 12000, 0x96);
  ASSERT_TRUE(vdwrite::WriteFile(d, path));
}

struct HostileCase {
  const char* name;
  const char* file;
  std::function<void(const std::string& path)> make;
  std::vector<std::string> words;  // after "vdplot"
  int status;
  const char* message;  // the standard error's pattern; empty: nothing to say
};

TEST(VdplotHostile, EndsWithItsMessageInBoundedMemory) {
  const HostileCase cases[] = {
      {"a million bytes of full-turn arcs", "arcs.hpgl",
       [](const std::string& p) { WriteFile(p, Repeated("IN;PU0,0;PD40,0;", "AA0,0,1e9;", 100000)); },
       {"stats", "arcs.hpgl"}, 2, "arcs\\.hpgl:1:[0-9]+: the drawing would exceed 50000000 points\n"},
      {"arcs of no radius", "dots.hpgl",
       [](const std::string& p) { WriteFile(p, Repeated("IN;PU0,0;PD;", "AA0,0,1e9;", 100000)); },
       {"stats", "dots.hpgl"}, 0, ""},
      {"a pen speed for a pen past any number", "speed.hpgl",
       [](const std::string& p) { WriteFile(p, "IN;VS10,1e12;VS10,-3;VS10,2.5;PU0,0;PD40,40;"); },
       {"stats", "speed.hpgl"}, 0, ""},
      {"a PDF page past what readers take", "small.plt",
       [](const std::string& p) { WriteFile(p, "SP 1\r\nMA 0,0\r\nPA 10,10\r\n"); },
       {"pdf", "small.plt", "big.pdf", "--sheet", "100000x100000"}, 2,
       "the page would be 100000 by 100000 mm: a PDF page is at most 5080 mm \\(200 inches\\) a side\n"},
      {"six million characters", "text.vd", ManyCharacters, {"svg", "text.vd", "text.svg"}, 2,
       "text\\.vd: the drawing would exceed 50000000 points\n"},
      {"six million characters, measured as they are read", "text.vd", ManyCharacters,
       {"stats", "text.vd"}, 2, "text\\.vd: the drawing would exceed 50000000 points\n"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir / c.file);
    std::string command = std::string(kBound) + "exec '" + kVdplot + "'";
    for (const std::string& w : c.words) command += " '" + w + "'";
    auto r = testing_support::Run({"/bin/sh", "-c", command}, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(*c.message != 0 ? c.message : "^$"))) << r.err;
    if (c.status != 0 && c.words.size() > 2) {
      EXPECT_FALSE(std::filesystem::exists(dir / c.words[2])) << "nothing written";
    }
  }
}

}  // namespace
