/*
 * Checks how lengths in millimetres are read and written as tenths, and how the command line
 * becomes settings. ParseCommandLine returns a CommandLine and fills the global ConverterSettings,
 * so Parse resets that global, runs the parser, derives the plot name where needed and hands back
 * copies of both. Tests can therefore call Parse repeatedly without one call affecting the next.
 */
#include <gtest/gtest.h>

#include "converter/settings.h"
#include "kit/tenths.h"

namespace {

TEST(Tenths, ParsesDecimalMillimetres) {
  // Digits past the first decimal are cut, not rounded: 160.57 gives 1605. The result must fit 16
  // bits: 3276.7 gives 32767, but 3276.8 would be 32768 and gives 0.
  struct { const char* text; int16_t tenths; } cases[] = {
      {"160", 1600}, {"160.5", 1605}, {"160.57", 1605}, {"160.", 1600}, {".5", 5},
      {"12abc", 120}, {"", 0},        {"abc", 0},       {"5000", 0},    {"1..5", 15},
      {"1.2.3", 12},  {"3276.7", 32767}, {"3276.8", 0}, {"700", 7000},  {"99999999999", 0},
      {"250.5", 2505}, {"0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTenths(c.text), c.tenths) << '"' << c.text << '"';
}

TEST(Tenths, FormatsMillimetres) {
  struct { int16_t tenths; const char* text; } cases[] = {
      {0, "0"}, {5, ".5"}, {10, "1"}, {1200, "120"}, {1234, "123.4"}, {1600, "160"}, {1605, "160.5"}, {32767, "3276.7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTenths(c.tenths), c.text) << c.tenths;
}

// Runs the command line and gives the settings it made.
struct Parsed {
  CommandLine line;
  ConverterSettingsRecord settings;
};

Parsed Parse(std::vector<std::string> words) {
  ConverterSettings = ConverterSettingsRecord{};
  Parsed p;
  p.line = ParseCommandLine(words);
  // A negative usage_status means that the run goes on. Only then, and without a plot name from
  // the user, is one made from the source name.
  if (p.line.usage_status < 0 && !p.line.plot_given) DerivePlotName();
  p.settings = ConverterSettings;
  return p;
}

TEST(CommandLine, NamesAndTheirPlotFiles) {
  // A point anywhere in the source name, even in a folder, keeps .vd from being added. In the plot
  // name only the part after the last separator turns to small letters.
  struct { std::vector<std::string> words; const char* source; const char* plot; } cases[] = {
      {{}, ".vd", ".plt"},
      {{"house"}, "house.vd", "house.plt"},
      {{"HOUSE.VD", "OUT"}, "HOUSE.VD", "out.plt"},
      {{"a.vd", "b.plt", "c.plt"}, "a.vd", "c.plt"},
      {{"c:\\pics.old\\house"}, "c:\\pics.old\\house", "c:\\pics.old\\house.plt"},
      {{"c:\\draw\\house.vd"}, "c:\\draw\\house.vd", "c:\\draw\\house.plt"},
      {{"\\house.vd", "-x", "?", "tree"}, "tree.vd", "tree.plt"},
      {{"/home/Ann/Drawings/House.VD"}, "/home/Ann/Drawings/House.VD", "/home/Ann/Drawings/house.plt"},
      {{"a.vd", "Out/New.PLT"}, "a.vd", "Out/new.plt"},
      {{"/tmp/pics.old/house"}, "/tmp/pics.old/house", "/tmp/pics.old/house.plt"},
      {{"x.abcdefg"}, "x.abcdefg", "x.abcdefg.plt"},  // the point lies beyond the last six
      {{"a.b\\c"}, "a.b\\c", "a.b\\c.plt"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.words);
    EXPECT_EQ(p.settings.SourceName, c.source);
    EXPECT_EQ(p.settings.PlotName, c.plot);
    EXPECT_EQ(p.line.source_given, !c.words.empty() && std::string(c.source) != ".vd");
  }
}

TEST(CommandLine, LongNamesAreTakenWhole) {
  const std::string name = std::string(300, 'N') + "/" + std::string(200, 'n');
  Parsed p = Parse({name, name + "-Final"});
  EXPECT_EQ(p.settings.SourceName, name + ".vd");
  // The capitals before the slash stay, while -Final after it becomes small.
  EXPECT_EQ(p.settings.PlotName, std::string(300, 'N') + "/" + std::string(200, 'n') + "-final.plt");
}

TEST(CommandLine, Options) {
  // Each plus adds one to the thickness, and r asks for the square pen.
  Parsed p = Parse({"/D++r"});
  EXPECT_EQ(p.settings.BatchMode, 3);
  EXPECT_EQ(p.settings.PenThickness, 2);
  EXPECT_TRUE(p.settings.SquarePen);
  p = Parse({"/D", "/B"});
  EXPECT_EQ(p.settings.BatchMode, 1);
  EXPECT_EQ(p.settings.PenThickness, 0);
  // The pluses add up over several options: 3 + 1 = 4.
  p = Parse({"/D+++", "/d+", "/DR"});
  EXPECT_EQ(p.settings.PenThickness, 4);
  EXPECT_TRUE(p.settings.SquarePen);
  p = Parse({"/l:250.5"});
  EXPECT_EQ(p.settings.ScreenWidth, 2505);
  // Three quarters of the width, rounded down: 2505 * 3 / 4 = 1878.75 gives 1878.
  EXPECT_EQ(p.settings.ScreenHeight, 1878);
  p = Parse({"/L:200"});
  EXPECT_EQ(p.settings.ScreenWidth, 2000);
  EXPECT_EQ(p.settings.ScreenHeight, 1500);
  p = Parse({"/L:"});
  EXPECT_EQ(p.settings.ScreenWidth, 0);
  EXPECT_EQ(p.settings.ScreenHeight, 0);
  p = Parse({"/Oxyz", "/p"});
  EXPECT_EQ(p.settings.BatchMode, 2);
  EXPECT_TRUE(p.settings.NoPause);
  EXPECT_EQ(p.line.usage_status, -1);
}

TEST(CommandLine, UnknownOptionsAskForTheUsage) {
  // The option that brought the usage is kept to be named, unless the usage
  // was asked for; a known letter written wrongly is told apart.
  struct { std::vector<std::string> words; int status; std::string refused; bool known; } cases[] = {
      {{"/?"}, 0, "", false},    {{"/X"}, 1, "/X", false},     {{"/"}, 1, "/", false},
      {{"/L250"}, 1, "/L250", true}, {{"/B", "house", "/Q", "/O"}, 1, "/Q", false},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.words).line;
    EXPECT_EQ(line.usage_status, c.status) << c.words[0];
    // The first refused option is the one kept: /Q stays although /O follows it.
    EXPECT_EQ(line.refused_option, c.refused) << c.words[0];
    EXPECT_EQ(line.option_known, c.known) << c.words[0];
  }
  EXPECT_NE(UsageText().find("VDPEN [filename[.vd]] [plotname[.plt]]"), std::string::npos);
}

}  // namespace
