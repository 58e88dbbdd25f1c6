#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "drawing/check.h"
#include "plot/convert.h"
#include "plot/plotfile.h"
#include "plot/screen.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::ScratchDir;
using vdwrite::Drawing;

TEST(PlotNumber, WritesThousandthsAsMillimetres) {
  struct { int32_t v; const char* text; } cases[] = {
      {0, "0"},         {5, ".005"},       {50, ".05"},         {100, ".1"},        {999, ".999"},
      {1000, "1"},      {12345, "12.345"}, {160000, "160"},     {-266, "-.266"},    {-4800, "-4.8"},
      {-12, "-.012"},   {1001, "1.001"},   {10010, "10.01"},    {2147483647, "2147483.647"},
      {-2147483647 - 1, "-2147483.648"},
  };
  for (const auto& c : cases) {
    char text[16];
    int len = plot_number(c.v, text);
    EXPECT_STREQ(text, c.text) << c.v;
    EXPECT_EQ(len, static_cast<int>(std::string(c.text).size()));
  }
}

// What a conversion tells: each failure, and its course in order (progress
// reports counted, not listed).
struct ConversionLog : PlotReport {
  std::vector<PlotFailure> failures;
  std::vector<std::string> events;
  int progress_reports = 0;
  void creating() override { events.push_back("creating"); }
  void started() override { events.push_back("started"); }
  void progress(int32_t, int32_t) override { ++progress_reports; }
  void finished() override { events.push_back("finished"); }
  void failed(PlotFailure failure) override {
    failures.push_back(failure);
    events.push_back("failed");
  }
};

using Conversion = PlotFailure (*)(const PlotJob& job, PlotReport& report);
const Conversion kConversions[] = {convert_direct, convert_optimised};

// A drawing converted in this process: checked, then written by one conversion.
class Convert : public ::testing::Test {
 protected:
  void CheckFile(const Drawing& d) {
    vdwrite::WriteFile(d, dir / "d.vd");
    WorkReport quiet;
    ASSERT_EQ(check_drawing(dir / "d.vd", &info, quiet), kDrawingOk);
  }
  PlotJob Job() const { return PlotJob{info, plot_name, width, height}; }
  std::vector<std::string> Lines(const Drawing& d, Conversion conversion) {
    CheckFile(d);
    ConversionLog log;
    EXPECT_EQ(conversion(Job(), log), kPlotOk);
    EXPECT_TRUE(log.failures.empty());
    std::string text = testing_support::ReadFile(dir / "d.plt");
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  std::vector<std::string> Direct(const Drawing& d) { return Lines(d, convert_direct); }
  std::vector<std::string> Optimised(const Drawing& d) { return Lines(d, convert_optimised); }
  ScratchDir dir;
  DrawingInfoRecord info;
  std::string plot_name = dir / "d.plt";
  int16_t width = kDefaultScreenWidth;
  int16_t height = static_cast<int16_t>(ScreenHeightFor(kDefaultScreenWidth));
};

using Plot = std::vector<std::string>;

Drawing Header(int ymax = 479) {
  Drawing d;
  vdwrite::NewHeader(d, ymax, 0, "T", "");
  return d;
}

Drawing FourCommands() {
  Drawing d = Header();
  vdwrite::Colour(d, 2);
  vdwrite::Move(d, 8000, 6000);
  vdwrite::Line(d, 16000, 6000);
  vdwrite::Line(d, 16000, 18000);
  return d;
}

TEST_F(Convert, DirectWritesTheFileInItsOrder) {
  EXPECT_EQ(Direct(FourCommands()), (Plot{"SC .03937,.03937", "SP 2", "MA 40,90", "PA 80,90", "PA 80,30"}));
  Drawing d = Header();
  vdwrite::Colour(d, 1);
  vdwrite::Move(d, 0, 24000);
  vdwrite::Move(d, 32000, 0);
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 0, 0);
  vdwrite::Line(d, 0, 0);
  EXPECT_EQ(Direct(d), (Plot{"SC .03937,.03937", "SP 1", "MA 0,0", "MA 160,120", "SP 1", "PA 0,120", "PA 0,120"}));
}

TEST_F(Convert, DirectDrawsCharactersWithTheStrokeFont) {
  Drawing d = Header(479);
  vdwrite::Colour(d, 7);
  vdwrite::Character(d, 1000, 500, '!');
  vdwrite::Character(d, 2000, 500, ' ');
  Plot plot = Direct(d);
  ASSERT_EQ(plot.size(), 2u + 10u);  // SC, SP and the ten bytes of "!"; the space writes nothing
  EXPECT_EQ(plot[2], "MA 6,114.3");
  EXPECT_EQ(plot[3], "PA 6,114.567");
  // The bar's last point, column 4 and row 6, lies 9 rows of 2400 / 9 below the top.
  EXPECT_EQ(plot[11], "PA 6,115.1");
}

TEST_F(Convert, CharactersAtTheBottomGoBelowZero) {
  width = 100;
  height = 75;
  Drawing d = Header(199);
  vdwrite::Colour(d, 1);
  vdwrite::Character(d, 0, 24000, '-');  // row 7: 8 rows below the top at 4/15 a row step
  EXPECT_EQ(Direct(d), (Plot{"SC .03937,.03937", "SP 1", "MA 0,-.16", "PA .093,-.16"}));
}

TEST_F(Convert, TheOldFormConvertsTheSameWay) {
  Drawing old;
  vdwrite::OldHeader(old, 479, 0);
  Drawing fresh = FourCommands();
  const size_t header = Header().bytes.size();
  old.bytes.insert(old.bytes.end(), fresh.bytes.begin() + static_cast<long>(header), fresh.bytes.end());
  EXPECT_EQ(Direct(old), Direct(fresh));
}

TEST_F(Convert, OptimisedDrawsAPathFromItsNearerEnd) {
  EXPECT_EQ(Optimised(FourCommands()), (Plot{"SC .03937,.03937", "SP 2", "MA 80,30", "PA 80,90", "PA 40,90"}));
}

TEST_F(Convert, OptimisedJoinsColoursAndMakesDots) {
  Drawing d = Header();
  vdwrite::Colour(d, 1);
  vdwrite::Move(d, 0, 24000);
  vdwrite::Line(d, 3200, 24000);
  vdwrite::Colour(d, 4);
  vdwrite::Move(d, 16000, 12000);
  vdwrite::Line(d, 16000, 12000);
  vdwrite::Colour(d, 1);
  vdwrite::Move(d, 6400, 24000);
  vdwrite::Line(d, 3200, 24000);
  EXPECT_EQ(Optimised(d), (Plot{"SC .03937,.03937", "SP 1", "PA 16,0", "PA 32,0", "SP 4", "MA 80,60", "PA 80,60"}));
}

TEST_F(Convert, OptimisedMovesWhereThePlotterPenReallyIs) {
  Drawing d = Header();
  vdwrite::Colour(d, 1);
  vdwrite::Move(d, 3200, 24000);
  vdwrite::Line(d, 6400, 24000);
  vdwrite::Colour(d, 4);
  vdwrite::Move(d, 0, 24000);
  vdwrite::Line(d, 0, 0);
  EXPECT_EQ(Optimised(d),
            (Plot{"SC .03937,.03937", "SP 1", "MA 16,0", "PA 32,0", "SP 4", "MA 0,0", "PA 0,120"}));
}

TEST_F(Convert, OptimisedDropsDotsOnOtherPoints) {
  Drawing d = Header();
  vdwrite::Colour(d, 3);
  vdwrite::Move(d, 6400, 12000);
  vdwrite::Line(d, 12800, 12000);
  vdwrite::Move(d, 12800, 12000);  // a dot on the line's end
  vdwrite::Line(d, 12800, 12000);
  vdwrite::Move(d, 19200, 12000);  // two dots on each other: one stays
  vdwrite::Line(d, 19200, 12000);
  vdwrite::Move(d, 19200, 12000);
  vdwrite::Line(d, 19200, 12000);
  EXPECT_EQ(Optimised(d), (Plot{"SC .03937,.03937", "SP 3", "MA 32,60", "PA 64,60", "MA 96,60", "PA 96,60"}));
}

TEST_F(Convert, OptimisedOneSpPerColourInOrderOfFirstUse) {
  Drawing d = Header();
  for (int i = 0; i < 6; ++i) {
    vdwrite::Colour(d, i % 2 ? 9 : 5);
    vdwrite::Move(d, 100 * i, 1000);
    vdwrite::Line(d, 100 * i, 2000);
  }
  vdwrite::Colour(d, 12);  // draws nothing, yet its pass meets moves and lines: an SP all the same
  Plot plot = Optimised(d);
  Plot pens;
  for (const auto& line : plot)
    if (line.rfind("SP ", 0) == 0) pens.push_back(line);
  EXPECT_EQ(pens, (Plot{"SP 5", "SP 9", "SP 12"}));
  EXPECT_EQ(plot.size(), 1u + 3u + 6u * 2u);
}

TEST_F(Convert, OptimisedWithoutStrokesGivesOnlyTheScale) {
  Drawing d = Header();
  vdwrite::Colour(d, 1);
  vdwrite::Colour(d, 2);
  EXPECT_EQ(Optimised(d), (Plot{"SC .03937,.03937"}));
}

TEST_F(Convert, OptimisedFirstLineStartsAtTheOrigin) {
  Drawing d = Header();
  vdwrite::Colour(d, 6);
  vdwrite::Line(d, 3200, 24000);
  EXPECT_EQ(Optimised(d), (Plot{"SC .03937,.03937", "SP 6", "PA 16,0"}));
}

TEST_F(Convert, OptimisedWritesBigColoursInChunks) {
  // One long zigzag of 9000 points: the first chunk ends when the last point
  // slot reaches the limit, the rest is a path of its own.
  Drawing d = Header();
  vdwrite::Colour(d, 2);
  vdwrite::Move(d, 0, 0);
  for (int i = 1; i < 9000; ++i) vdwrite::Line(d, i % 2 ? 320 : 0, i);
  Plot plot = Optimised(d);
  int moves = 0, draws = 0;
  for (const auto& line : plot) {
    moves += line.rfind("MA ", 0) == 0;
    draws += line.rfind("PA ", 0) == 0;
  }
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(draws, 8999);
  // Chunk one ends when the last point slot reaches 16244: 8123 points, drawn
  // backwards from the nearer end, point 8122 at y 8122.
  EXPECT_EQ(plot[2], "MA 0,79.39");
  EXPECT_EQ(plot[2 + 8122], "PA 0,120");
  // Chunk two goes on from the pen and starts at the same point again.
  EXPECT_EQ(plot[3 + 8122], "MA 0,79.39");
  EXPECT_EQ(plot.back(), "PA 1.6,75.005");
}

// A drawing of a few colours met again and again, on a coarse lattice so
// that dots, repeated points and equal distances are common; characters
// include spaces and glyphs without strokes, which hand in no point. Without
// `first_colour` the drawing begins with commands before any colour.
Drawing ManyStretches(uint32_t seed, int commands, bool first_colour = true) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  Drawing d = Header();
  if (first_colour) vdwrite::Colour(d, 3);
  for (int i = 0; i < commands; ++i) {
    const int choice = pick(0, 99), x = pick(0, 7) * 3200, y = pick(0, 8) * 2400;
    if (choice < 25)
      vdwrite::Colour(d, pick(1, 4));
    else if (choice < 45)
      vdwrite::Move(d, x, y);
    else if (choice < 85)
      vdwrite::Line(d, x, y);
    else
      vdwrite::Character(d, x, y, pick(0, 2) == 0 ? ' ' : pick(33, 255));
  }
  return d;
}

TEST_F(Convert, OptimisedReadingOnlyEachColoursStretchesGivesTheWholeFilesPlot) {
  // With no stretches noted every pass reads the whole file; with too few the
  // later passes read the rest of the file whole, from wherever the table ends.
  struct Case {
    uint32_t seed;
    int commands;
    bool first_colour;
  } cases[] = {{1, 40, true}, {2, 300, true}, {5, 300, false}, {3, 3000, true},
               {4, 30000, true}};  // the last one fills chunks
  for (const Case& c : cases) {
    const Drawing d = ManyStretches(c.seed, c.commands, c.first_colour);
    const size_t limit = optimised_set_run_limit(0);
    const Plot whole = Optimised(d);
    optimised_set_run_limit(limit);
    EXPECT_EQ(Optimised(d), whole) << "seed " << c.seed;
    for (size_t short_table : {1, 2, 3, 17, 400}) {
      optimised_set_run_limit(short_table);
      EXPECT_EQ(Optimised(d), whole) << "seed " << c.seed << ", a table of " << short_table;
    }
    optimised_set_run_limit(limit);
  }
}

TEST_F(Convert, OptimisedGlyphsStoredAtOnceGiveWhatTheirStrokesGive) {
  // Runs of characters of two colours among lines, enough to fill many
  // chunks, so that glyphs meet the end of a chunk at every offset; a small
  // screen makes some glyph points fall together.
  struct Case {
    uint32_t seed;
    int16_t width;
  } cases[] = {{1, 1600}, {2, 1600}, {3, 254}, {4, 3}};
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Drawing d = Header();
    vdwrite::Colour(d, 1);
    for (int i = 0; i < 6000; ++i) {
      if (pick(0, 9) == 0) vdwrite::Colour(d, pick(1, 2));
      if (pick(0, 4) == 0) vdwrite::Line(d, pick(0, 22400), pick(0, 19200));
      vdwrite::Character(d, pick(0, 22400), pick(0, 19200), pick(0, 5) == 0 ? ' ' : pick(33, 255));
    }
    width = c.width;
    height = static_cast<int16_t>(ScreenHeightFor(c.width));
    const bool at_once = optimised_set_glyph_paths(false);
    const Plot stroke_by_stroke = Optimised(d);
    optimised_set_glyph_paths(at_once);
    EXPECT_EQ(Optimised(d), stroke_by_stroke) << "seed " << c.seed;
  }
}

TEST_F(Convert, OptimisedPathsGoOnAcrossStretchesOfTheirColour) {
  Drawing d = Header();
  vdwrite::Colour(d, 5);  // the first pass's colour: the others read stretches
  vdwrite::Move(d, 16000, 12000);
  vdwrite::Line(d, 16000, 12000);
  vdwrite::Colour(d, 1);
  vdwrite::Move(d, 0, 24000);
  vdwrite::Line(d, 3200, 24000);
  vdwrite::Colour(d, 2);
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 6400, 24000);  // goes on: no point between
  vdwrite::Colour(d, 3);
  vdwrite::Character(d, 9600, 12000, ' ');
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 9600, 24000);  // goes on: a space hands in no point
  vdwrite::Colour(d, 2);
  vdwrite::Move(d, 3200, 12000);
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 3200, 6000);  // starts at colour 2's point
  EXPECT_EQ(Optimised(d), (Plot{"SC .03937,.03937", "SP 5", "MA 80,60", "PA 80,60", "SP 1", "MA 0,0", "PA 16,0", "PA 32,0",
                                "PA 48,0", "MA 16,60", "PA 16,90", "SP 2", "SP 3"}));
}

TEST_F(Convert, OptimisedColoursWithoutPointsGetTheirPenWhenTheOnlyPointsComeLast) {
  Drawing d = Header();
  vdwrite::Colour(d, 1);
  vdwrite::Colour(d, 2);
  vdwrite::Colour(d, 3);
  vdwrite::Move(d, 3200, 24000);
  EXPECT_EQ(Optimised(d), (Plot{"SC .03937,.03937", "SP 1", "SP 2", "SP 3"}));
}

// A drawing that changes after its check is refused and reported, never
// converted as garbage.
TEST_F(Convert, ADrawingChangedAfterItsCheckIsRefused) {
  const std::vector<uint8_t> bytes = FourCommands().bytes;
  const std::string fresh(bytes.begin(), bytes.end());
  std::string longer = fresh + std::string("\x02\x7D", 2);
  std::string zero_word = fresh;
  zero_word[fresh.size() - 4] = zero_word[fresh.size() - 3] = 0;  // the last line's W becomes 0
  for (Conversion conversion : kConversions) {
    for (const std::string& changed : {longer, zero_word, fresh.substr(0, 20)}) {
      CheckFile(FourCommands());
      testing_support::WriteFile(dir / "d.vd", changed);
      ConversionLog log;
      EXPECT_EQ(conversion(Job(), log), kPlotChanged);
      ASSERT_FALSE(log.failures.empty());
      EXPECT_EQ(log.failures[0], kPlotChanged);
    }
  }
}

// The conversions stand alone: their course, each failure and the outcome
// reach the caller through the report and the named result.
TEST_F(Convert, TellTheirCourseAndFailuresThroughTheReport) {
  for (Conversion conversion : kConversions) {
    CheckFile(FourCommands());
    ConversionLog written;
    EXPECT_EQ(conversion(Job(), written), kPlotOk);
    EXPECT_EQ(written.events, (std::vector<std::string>{"creating", "started", "finished"}));
    EXPECT_GT(written.progress_reports, 0);

    plot_name = dir / "nowhere/d.plt";
    ConversionLog refused;
    EXPECT_EQ(conversion(Job(), refused), kPlotCannotCreate);
    EXPECT_EQ(refused.failures, (std::vector<PlotFailure>{kPlotCannotCreate}));
    EXPECT_EQ(refused.events, (std::vector<std::string>{"creating", "failed"}));

    plot_name = dir / "d.vd";  // never over the drawing itself
    ConversionLog over;
    EXPECT_EQ(conversion(Job(), over), kPlotCannotCreate);
    EXPECT_EQ(over.failures, (std::vector<PlotFailure>{kPlotCannotCreate}));
    plot_name = dir / "d.plt";

    std::remove((dir / "d.vd").c_str());
    ConversionLog gone;
    EXPECT_EQ(conversion(Job(), gone), kPlotCannotOpen);
    EXPECT_EQ(gone.failures, (std::vector<PlotFailure>{kPlotCannotOpen}));
  }
}

}  // namespace
