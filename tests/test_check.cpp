#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kit/converter_settings.h"
#include "drawing/check.h"
#include "drawing/progress.h"
#include "drawing/records.h"
#include "pc/machine/farheap.h"
#include "pc/machine/memory.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::ScratchDir;
using vdwrite::Drawing;

Drawing NewForm(int ymax = 479, int nsym = 0, std::string_view program = "DEMO", std::string_view name = "PLAN") {
  Drawing d;
  vdwrite::NewHeader(d, ymax, nsym, program, name);
  return d;
}

// The 30-byte drawing with four commands in one colour.
Drawing WorkedExample() {
  Drawing d = NewForm();
  vdwrite::Colour(d, 4);
  vdwrite::Move(d, 100, 200);
  vdwrite::Line(d, 3199, 2399);
  vdwrite::Character(d, 1000, 500, 'A');
  return d;
}

class Check : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.BatchMode = 1;
    DrawingInfo = DrawingInfoRecord{};
  }
  int16_t CheckBytes(const Drawing& d) {
    vdwrite::WriteFile(d, dir / "d.vd");
    return check_drawing(dir / "d.vd", settings);
  }
  ConverterSettingsRecord settings;
  ScratchDir dir;
};

TEST_F(Check, WorkedExampleGivesItsStatistics) {
  Drawing d = WorkedExample();
  ASSERT_EQ(d.bytes.size(), 30u);
  ASSERT_EQ(CheckBytes(d), 1);
  EXPECT_EQ(DrawingInfo.f_file, dir / "d.vd");
  EXPECT_EQ(DrawingInfo.f_format, 0);
  EXPECT_EQ(DrawingInfo.f_ymax, 479);
  EXPECT_EQ(DrawingInfo.f_nsym, 0);
  EXPECT_EQ(DrawingInfo.f_program, "DEMO");
  EXPECT_EQ(DrawingInfo.f_name_r, "PLAN");
  EXPECT_EQ(DrawingInfo.FileSize, 30);
  EXPECT_EQ(DrawingInfo.f_numcom, 4);
  EXPECT_EQ(DrawingInfo.f_num_color, 1);
  EXPECT_EQ(DrawingInfo.f_colors[0], 4);
  EXPECT_EQ(DrawingInfo.f_size_x, 3099);
  EXPECT_EQ(DrawingInfo.f_size_y, 2199);
}

struct BrokenCase {
  const char* what;
  Drawing drawing;
  int16_t result;
};

Drawing With(Drawing d, void (*add)(Drawing&)) {
  add(d);
  return d;
}

TEST_F(Check, EveryRuleOfTheFormat) {
  using namespace vdwrite;
  Drawing coloured = NewForm();
  Colour(coloured, 1);
  const BrokenCase cases[] = {
      {"2 bytes", With({}, [](Drawing& d) { Word(d, 0); }), -2},
      {"new form of 3 bytes", With({}, [](Drawing& d) { Word(d, 0); Byte(d, 0xDF); }), -1},
      {"old form of 3 bytes", With({}, [](Drawing& d) { OldHeader(d, 349, 1); }), 1},
      {"new form of 7 bytes", NewForm(479, 0, "", ""), 1},
      {"ymax 200", With({}, [](Drawing& d) { Word(d, 200); Byte(d, 0); }), -2},
      {"nsym 3", With({}, [](Drawing& d) { Word(d, 199); Byte(d, 3); }), -2},
      {"program of 9", NewForm(479, 0, "123456789", ""), 1},
      {"program of 10", With({}, [](Drawing& d) { Word(d, 0); Word(d, 479); Byte(d, 0);
                                 for (int i = 0; i < 10; ++i) Byte(d, 'a');
                                 Byte(d, 0); Byte(d, 0); }), -2},
      {"name of 63", NewForm(479, 0, "P", std::string(63, 'n')), 1},
      {"name of 64", With(NewForm(479, 0, "P", std::string(63, 'n')),
                          [](Drawing& d) { d.bytes.back() = 'n'; Byte(d, 0); }), -2},
      {"end inside the name", With({}, [](Drawing& d) { Word(d, 0); Word(d, 479); Byte(d, 0); Byte(d, 'a'); }), -1},
      {"colour 15", With(coloured, [](Drawing& d) { Word(d, 32016); }), 1},
      {"colour word 32017", With(coloured, [](Drawing& d) { Word(d, 32017); }), -2},
      {"move before any colour", With(NewForm(), [](Drawing& d) { Move(d, 1, 1); }), -2},
      {"W = 0", With(coloured, [](Drawing& d) { Word(d, 0); Word(d, 5); }), -2},
      {"line to x 31999", With(coloured, [](Drawing& d) { Word(d, 32000); Word(d, 1); }), 1},
      {"move to x 32000", With(coloured, [](Drawing& d) { Word(d, -32001); Word(d, 1); }), 1},
      {"W = -32002", With(coloured, [](Drawing& d) { Word(d, -32002); Word(d, 1); }), -2},
      {"W = -32768", With(coloured, [](Drawing& d) { Word(d, -32768); Word(d, 1); }), -2},
      {"y 24000", With(coloured, [](Drawing& d) { Word(d, 5); Word(d, 24001); Word(d, -5); Word(d, -24001); Byte(d, 65); }), 1},
      {"Y = 24002", With(coloured, [](Drawing& d) { Word(d, 5); Word(d, 24002); }), -2},
      {"Y = -24002", With(coloured, [](Drawing& d) { Word(d, -5); Word(d, -24002); Byte(d, 65); }), -2},
      {"Y = 0", With(coloured, [](Drawing& d) { Word(d, -5); Word(d, 0); }), -2},
      {"line with negative Y", With(coloured, [](Drawing& d) { Word(d, 5); Word(d, -5); }), -2},
      {"one byte left over", With(coloured, [](Drawing& d) { Byte(d, 1); }), -2},
      {"command cut short", With(coloured, [](Drawing& d) { Word(d, 5); Byte(d, 1); }), -2},
      {"character cut short", With(coloured, [](Drawing& d) { Word(d, -5); Word(d, -5); }), -2},
      {"character 31", With(coloured, [](Drawing& d) { Character(d, 5, 5, 32); d.bytes.back() = 31; }), -2},
      {"characters 32 and 255", With(coloured, [](Drawing& d) { Character(d, 5, 5, 32); Character(d, 5, 5, 255); }), 1},
  };
  for (const auto& c : cases) {
    DrawingInfo = DrawingInfoRecord{};
    EXPECT_EQ(CheckBytes(c.drawing), c.result) << c.what;
  }
}

TEST_F(Check, ColoursInTheOrderOfFirstUse) {
  Drawing d = NewForm();
  for (int c : {4, 1, 4, 1, 15}) vdwrite::Colour(d, c);
  ASSERT_EQ(CheckBytes(d), 1);
  EXPECT_EQ(DrawingInfo.f_numcom, 5);
  EXPECT_EQ(DrawingInfo.f_num_color, 3);
  EXPECT_EQ(DrawingInfo.f_colors[0], 4);
  EXPECT_EQ(DrawingInfo.f_colors[1], 1);
  EXPECT_EQ(DrawingInfo.f_colors[2], 15);
  // Only colour commands: no extent.
  EXPECT_EQ(DrawingInfo.f_size_x, 0);
  EXPECT_EQ(DrawingInfo.f_size_y, 0);
}

TEST_F(Check, CharacterCellsWidenTheExtent) {
  struct { int ymax; int height; } heights[] = {{199, 960}, {349, 1097}, {479, 800}};
  for (auto h : heights) {
    Drawing d = NewForm(h.ymax);
    vdwrite::Colour(d, 1);
    vdwrite::Character(d, 32000, 100, 'A');
    vdwrite::Move(d, 31000, 50);
    ASSERT_EQ(CheckBytes(d), 1);
    EXPECT_EQ(DrawingInfo.f_size_x, 32400 - 31000) << h.ymax;
    EXPECT_EQ(DrawingInfo.f_size_y, 100 + h.height - 50) << h.ymax;
    EXPECT_EQ(CharacterHeight(static_cast<int16_t>(h.ymax)), h.height);
  }
}

TEST_F(Check, TheOldFormKeepsTheNamesItHadAndTheFileTime) {
  DrawingInfo.f_program = "KEPT";
  Drawing d;
  vdwrite::OldHeader(d, 199, 2);
  vdwrite::Colour(d, 3);
  vdwrite::Line(d, 10, 10);
  vdwrite::WriteFile(d, dir / "old.vd");
  struct stat st;
  ASSERT_EQ(stat((dir / "old.vd").c_str(), &st), 0);
  struct tm t;
  localtime_r(&st.st_mtime, &t);
  ASSERT_EQ(check_drawing(dir / "old.vd", settings), 1);
  EXPECT_EQ(DrawingInfo.f_format, -1);
  EXPECT_EQ(DrawingInfo.f_ymax, 199);
  EXPECT_EQ(DrawingInfo.f_nsym, 2);
  EXPECT_EQ(DrawingInfo.f_program, "KEPT");
  EXPECT_EQ(DrawingInfo.f_year, t.tm_year + 1900);
  EXPECT_EQ(DrawingInfo.f_month, t.tm_mon + 1);
  EXPECT_EQ(DrawingInfo.f_day, t.tm_mday);
  EXPECT_EQ(DrawingInfo.f_hour, t.tm_hour);
  EXPECT_EQ(DrawingInfo.f_minute, t.tm_min);
}

TEST_F(Check, FilesThatCannotBeRead) {
  EXPECT_EQ(check_drawing(dir / "missing.vd", settings), -3);
  EXPECT_EQ(check_drawing(dir.path(), settings), -3);
  vdwrite::WriteFile(WorkedExample(), dir / "d.vd");
  pc::FarHeapSetLimit(1000);
  EXPECT_EQ(check_drawing(dir / "d.vd", settings), -15);
  pc::FarHeapSetLimit(512 * 1024);
  EXPECT_EQ(pc::FarHeapInUse(), 0u);
  if (geteuid() != 0) {
    chmod((dir / "d.vd").c_str(), 0);
    EXPECT_EQ(check_drawing(dir / "d.vd", settings), -3);
  }
}

// The bottom text row as characters and as attributes.
std::string RowText() {
  std::string s;
  for (int n = 0; n < 80; ++n) s += static_cast<char>(pc::TextMemory()[0xF00 + 2 * n]);
  return s;
}

int BarLength() {
  int n = 0;
  while (n < 80 && pc::TextMemory()[0xF00 + 2 * n + 1] == 0x30) ++n;
  for (int k = n; k < 80; ++k) EXPECT_EQ(pc::TextMemory()[0xF00 + 2 * k + 1], 0x07);
  return n;
}

TEST(Progress, ShowsWholePercentsBelow2000AndTenthsAbove) {
  struct { int32_t total, done; const char* figures; int bar; } cases[] = {
      {1000, 70, "  7 %  ", 5},     {1000, 420, "  42 % ", 33},  {1000, 1000, " 100 % ", 80},
      {1000, 0, "  0 %  ", 0},      {2000, 10, "  .5 % ", 0},    {20000, 840, "  4.2 %", 3},
      {2000, 850, " 42.5 %", 34},   {2000, 2000, "100.0 %", 80}, {3, 1, "  33 % ", 26},
  };
  for (const auto& c : cases) {
    show_progress(0, 0);
    show_progress(c.total, c.done);
    EXPECT_EQ(RowText().substr(36, 7), c.figures) << c.total << " " << c.done;
    EXPECT_EQ(BarLength(), c.bar) << c.total << " " << c.done;
  }
}

TEST(Progress, ClearsTheRowAndRedrawsOnlyOnChange) {
  show_progress(0, 0);
  EXPECT_EQ(RowText(), std::string(80, ' '));
  show_progress(1000, 500);
  pc::TextMemory()[0xF00 + 2 * 38] = 'X';  // painted over by someone else
  show_progress(1000, 501);                // same percentage: nothing written
  EXPECT_EQ(RowText()[38], 'X');
  show_progress(1000, 510);
  EXPECT_EQ(RowText().substr(36, 7), "  51 % ");
  // Files past 2 MiB: the products do not overflow.
  show_progress(50000000, 25000000);
  EXPECT_EQ(RowText().substr(36, 7), " 50.0 %");
  EXPECT_EQ(BarLength(), 40);
  show_progress(0, 0);
  EXPECT_EQ(RowText(), std::string(80, ' '));
  EXPECT_EQ(BarLength(), 0);
}

}  // namespace
