/*
 * Checks how plot text becomes commands, with coordinates as whole micrometres and errors that
 * name file and line. The tables go through ReadAll, which loads a string with OpenText, drains
 * Next and flattens the commands to short strings, so a whole reading compares as one list. Next
 * returns 1 for a command and a negative value for an error, whose text comes from Error.
 * ParsePlotNumber is also tested alone and then serves as the reference for coordinates inside
 * lines. The last two tests use Open on real paths instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support.h"
#include "vdplot/model/plotfile.h"

namespace {

using testing_support::ScratchDir;
using vdplot::PlotCommand;
using vdplot::PlotOp;
using vdplot::PlotReader;

// The numbers are printed as stored, in micrometres: "MA 40,90" in the text comes out as "MA 40000
// 90000". A scale command shows no values.
std::string Describe(const PlotCommand& c) {
  switch (c.op) {
    case PlotOp::kScale: return "SC";
    case PlotOp::kPen: return "SP " + std::to_string(c.pen);
    case PlotOp::kMove: return "MA " + std::to_string(c.x) + " " + std::to_string(c.y);
    case PlotOp::kDraw: return "PA " + std::to_string(c.x) + " " + std::to_string(c.y);
  }
  return "?";
}

// Every command of `text`, or the error as the last element ("ERROR ...").
std::vector<std::string> ReadAll(const std::string& text) {
  PlotReader reader;
  // The name given here is the prefix of every expected message, as in "t.plt:2:".
  reader.OpenText("t.plt", text);
  std::vector<std::string> out;
  PlotCommand c;
  int r;
  while ((r = reader.Next(&c)) == 1) out.push_back(Describe(c));
  // Commands read before the error stay in the list, so tests look for the message with back().
  if (r < 0) out.push_back("ERROR " + reader.Error());
  EXPECT_EQ(reader.Next(&c), r) << "the end or the error stays";
  return out;
}

TEST(PlotReader, ReadsWhatVdpenWrites) {
  std::string text = "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 80,90\r\nPA 80,30\r\n"
                     "MA -.266,114.567\r\nPA 2147483.647,-2147483.647\r\nSP 15\r\n";
  // 2147483.647 mm is 2147483647 micrometres, the largest int32_t.
  std::vector<std::string> want = {"SC",        "SP 2",           "MA 40000 90000",
                                   "PA 80000 90000", "PA 80000 30000", "MA -266 114567",
                                   "PA 2147483647 -2147483647", "SP 15"};
  EXPECT_EQ(ReadAll(text), want);
}

TEST(PlotReader, LineEndsAndBlanks) {
  std::vector<std::string> want = {"SP 1", "MA 1000 2000", "PA 3000 4000"};
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF", "SP 1\r\nMA 1,2\r\nPA 3,4\r\n"},
      {"LF", "SP 1\nMA 1,2\nPA 3,4\n"},
      {"mixed, no last line end", "SP 1\nMA 1,2\r\nPA 3,4"},
      {"blank lines and blanks", "\r\nSP  1 \r\n\nMA 1 , 2\r\n  \r\nPA\t3,4\t\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.text), want) << c.name;
  // An empty list also rules out an error, since ReadAll would have added it as an element.
  EXPECT_TRUE(ReadAll("").empty());
}

TEST(PlotReader, NumbersAsWholeMicrometres) {
  // Digits past the third decimal round to the nearest micrometre, halves away from zero: 1.0004
  // gives 1000, 1.0005 gives 1001 and -1.0005 gives -1001. 2147483.648 is one micrometre too large
  // for int32_t and is refused.
  struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},          {".005", true, 5},           {"12.345", true, 12345},
      {"-4.8", true, -4800},   {"0.5", true, 500},          {"+3", true, 3000},
      {"7.", true, 7000},      {"1.0004", true, 1000},      {"1.0005", true, 1001},
      {"-1.0005", true, -1001}, {"1.23456789", true, 1235}, {"2147483.647", true, 2147483647},
      {"2147483.648", false, 0}, {"99999999999999", false, 0}, {"", false, 0},
      {"-", false, 0},         {".", false, 0},             {"1e3", false, 0},
      {"1.2.3", false, 0},     {"--1", false, 0},           {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = -1;
    std::string t = c.text;
    EXPECT_EQ(vdplot::ParsePlotNumber(t.data(), t.data() + t.size(), &v), c.ok) << t;
    // The value is compared only on success; what a refused number leaves in v is not part of the
    // test.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << t;
    }
  }
}

// Coordinates of the usual form and of every other form read alike: as the
// number alone reads, or as a bad line.
TEST(PlotReader, CoordinateLinesReadAsTheirNumbers) {
  const char* numbers[] = {
      "0",        "7",           "-0",       "-.5",        ".005",        "7.",
      "132.325",  "00012.100",   "999999.999", "-999999.999", "1000000",   "1234567.5", "9999999",
      "1.2345",   "1.0005",      "+3",       "2147483.647", "2147483.648", "1.",
      "-",        ".",           "-.",       "1.2.3",      "1e3",         "12345678901",
      "1..2",     "9a",          "",
  };
  for (const char* n : numbers) {
    int32_t want = 0;
    std::string t = n;
    bool ok = vdplot::ParsePlotNumber(t.data(), t.data() + t.size(), &want);
    for (const char* end : {"\r\n", "\n", ""}) {
      std::string line = "PA " + t + "," + t + end;
      std::vector<std::string> got = ReadAll("MA 1,2\n" + line);
      ASSERT_EQ(got.size(), 2u) << line;
      if (ok) {
        EXPECT_EQ(got[1], "PA " + std::to_string(want) + " " + std::to_string(want)) << line;
      } else {
        // 14 characters cover "ERROR t.plt:2:" and leave out the reason, which differs between
        // malformed and out-of-range numbers.
        EXPECT_EQ(got[1].substr(0, 14), "ERROR t.plt:2:") << line;
      }
    }
  }
  // One CR belongs to the line end; a second one counts as part of the number. A CR with no LF
  // after it does not end the line.
  EXPECT_EQ(ReadAll("PA 1,2\r\r\n").back(), "ERROR t.plt:1: bad number");
  EXPECT_EQ(ReadAll("PA 1,2\rPA 3,4\n").back(), "ERROR t.plt:1: unexpected text after x,y");
}

TEST(PlotReader, BadLinesNameFileAndLine) {
  // Blank lines count towards the line number, hence 3 for "\n\nMA 1\n". The text with a NUL byte
  // needs its length of 8 spelled out, or the string would stop at the NUL.
  struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"SP 1\r\nXY 1,2\r\n", "t.plt:2: unknown command (a plot file has SC, SP, MA and PA lines)"},
      {"M\r\n", "t.plt:1: unknown command (a plot file has SC, SP, MA and PA lines)"},
      {"MAX 1,2\n", "t.plt:1: unknown command (a plot file has SC, SP, MA and PA lines)"},
      {"ma 1,2\n", "t.plt:1: unknown command (a plot file has SC, SP, MA and PA lines)"},
      {"\n\nMA 1\n", "t.plt:3: MA needs x,y"},
      {"PA 1;2\n", "t.plt:1: PA needs x,y"},
      {"PA 1,2,3\n", "t.plt:1: unexpected text after x,y"},
      {"PA 1,2 3\n", "t.plt:1: unexpected text after x,y"},
      {"PA a,2\n", "t.plt:1: bad number"},
      {"PA 1,\n", "t.plt:1: bad number"},
      {"PA 1,99999999\n", "t.plt:1: coordinate out of range"},
      {"SP\n", "t.plt:1: SP needs a pen number from 0 to 255"},
      {"SP 256\n", "t.plt:1: SP needs a pen number from 0 to 255"},
      {"SP -1\n", "t.plt:1: SP needs a pen number from 0 to 255"},
      {"SP 1 2\n", "t.plt:1: SP takes one pen number"},
      {"SC 1,1\n", "t.plt:1: only the millimetre scale SC .03937,.03937 is supported"},
      {"SP 1\rMA 1,2\n", "t.plt:1: SP needs a pen number from 0 to 255"},
      {std::string("MA 1,2\0\n", 8), "t.plt:1: bad number"},
      {"PA 1,2\n" + std::string(5000, 'x') + "\n", "t.plt:2: line too long"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got = ReadAll(c.text);
    // Cut to 20 characters so that a failure does not print the 5000-character line.
    std::string label = c.text.substr(0, 20);
    ASSERT_FALSE(got.empty()) << label;
    EXPECT_EQ(got.back(), std::string("ERROR ") + c.error) << label;
  }
}

// A file much larger than the reader's buffer: lines cross every chunk
// boundary, and the last line has no line end.
TEST(PlotReader, LargeFileStreamsAcrossChunks) {
  ScratchDir dir;
  std::string text = "SC .03937,.03937\r\n";
  int64_t sum = 0;
  int lines = 0;
  for (int i = 0; text.size() < 3500000; ++i, ++lines) {
    int32_t x = i * 7 % 160000, y = i * 13 % 120000;
    text += (i % 3 == 0 ? "MA " : "PA ");
    // Adding 1000 and dropping the first digit keeps leading zeros: x = 7 gives 1007, then "007",
    // written as "0.007".
    text += std::to_string(x / 1000) + "." + std::to_string(1000 + x % 1000).substr(1) + "," +
            std::to_string(y / 1000) + "." + std::to_string(1000 + y % 1000).substr(1);
    text += i % 2 ? "\r\n" : "\n";
    // Weighting x by 3 makes the sum change if x and y are swapped, unless they are equal.
    sum += x * 3 + y;
  }
  // Drops the LF, then the CR if the last line had one, so the file ends right after a digit.
  text.resize(text.size() - 1);
  if (text.back() == '\r') text.pop_back();
  testing_support::WriteFile(dir / "big.plt", text);

  PlotReader reader;
  ASSERT_TRUE(reader.Open(dir / "big.plt"));
  EXPECT_EQ(reader.Size(), text.size());
  PlotCommand c;
  int64_t got_sum = 0;
  int got_lines = 0;
  while (reader.Next(&c) == 1) {
    // The scale line was not counted in `lines` and adds nothing to the sum.
    if (c.op == PlotOp::kScale) continue;
    got_sum += int64_t{c.x} * 3 + c.y;
    ++got_lines;
  }
  // The loop ends on an error as well as at the end, so the empty message shows which it was.
  EXPECT_EQ(reader.Error(), "");
  EXPECT_EQ(got_lines, lines);
  EXPECT_EQ(got_sum, sum);
  EXPECT_EQ(reader.Offset(), text.size());
}

TEST(PlotReader, FilesThatCannotBeRead) {
  ScratchDir dir;
  PlotReader reader;
  EXPECT_FALSE(reader.Open(dir / "missing.plt"));
  EXPECT_EQ(reader.Error(), dir / "missing.plt" + ": cannot open: No such file or directory");
  PlotCommand c;
  EXPECT_EQ(reader.Next(&c), -1);
  // The same reader is used again after a failed Open, and its message must now be about the
  // folder.
  EXPECT_FALSE(reader.Open(dir.path()));
  EXPECT_EQ(reader.Error(), dir.path() + ": is a folder, not a plot file");
}

}  // namespace
