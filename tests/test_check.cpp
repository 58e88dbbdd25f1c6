/*
 * Builds drawings byte by byte with the vdwrite helpers, writes them to a scratch folder and
 * compares what check_drawing returns and records. The result code tells whether the format was
 * accepted, the DrawingInfoRecord receives header fields and statistics, and the WorkReport hears
 * about the course of the work. Because the record is passed in and may keep earlier values, the
 * tests that loop over unlike drawings reset it before each check. The limits of the format are
 * probed in pairs, the last accepted value beside the first refused one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "drawing/check.h"
#include "drawing/records.h"
#include "drawing/report.h"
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

// What the check tells its caller, in order; progress reports are kept apart.
struct RecordingReport : WorkReport {
  std::vector<std::string> events;
  std::vector<std::pair<int32_t, int32_t>> progress_reports;  // total, done
  void begin(const std::string& name) override { events.push_back("begin " + name); }
  void started() override { events.push_back("started"); }
  void progress(int32_t total, int32_t done) override {
    // Progress calls in a row collapse into a single event, so the expected list does not depend
    // on how often the check reports. The numbers of every call are still kept for separate tests.
    if (events.empty() || events.back() != "progress") events.push_back("progress");
    progress_reports.emplace_back(total, done);
  }
  void finished() override { events.push_back("finished"); }
  void end() override { events.push_back("end"); }
};

class Check : public ::testing::Test {
 protected:
  DrawingFailure CheckBytes(const Drawing& d) {
    // Each call overwrites the same d.vd, while info is left as it stands from the previous call.
    vdwrite::WriteFile(d, dir / "d.vd");
    return check_drawing(dir / "d.vd", &info, report);
  }
  DrawingInfoRecord info;
  WorkReport report;  // tells nothing
  ScratchDir dir;
};

TEST_F(Check, WorkedExampleGivesItsStatistics) {
  Drawing d = WorkedExample();
  ASSERT_EQ(d.bytes.size(), 30u);
  ASSERT_EQ(CheckBytes(d), kDrawingOk);
  EXPECT_EQ(info.f_file, dir / "d.vd");
  EXPECT_EQ(info.f_format, 0);
  EXPECT_EQ(info.f_ymax, 479);
  EXPECT_EQ(info.f_nsym, 0);
  EXPECT_EQ(info.f_program, "DEMO");
  EXPECT_EQ(info.f_name_r, "PLAN");
  EXPECT_EQ(info.FileSize, 30);
  EXPECT_EQ(info.f_numcom, 4);
  EXPECT_EQ(info.f_num_color, 1);
  EXPECT_EQ(info.f_colors[0], 4);
  // The move and the line set the extent: 3199 - 100 = 3099 and 2399 - 200 = 2199. The character
  // cell at (1000, 500) lies inside it.
  EXPECT_EQ(info.f_size_x, 3099);
  EXPECT_EQ(info.f_size_y, 2199);
}

// One row of the format table: a label for the failure message, the bytes to check and the
// expected outcome.
struct BrokenCase {
  const char* what;
  Drawing drawing;
  DrawingFailure result;
};

// The drawing is taken by value, so a shared start such as a coloured header stays unchanged from
// one case to the next.
Drawing With(Drawing d, void (*add)(Drawing&)) {
  add(d);
  return d;
}

TEST_F(Check, EveryRuleOfTheFormat) {
  using namespace vdwrite;
  // A move before any colour is refused, so the command cases start from a header that already has
  // one; otherwise they would fail for that reason instead of their own.
  Drawing coloured = NewForm();
  Colour(coloured, 1);
  // A first word of 0 marks the new form; otherwise that word is ymax itself and the header is 3
  // bytes long. In commands a coordinate is stored plus one, so zero stays invalid: W = 32000 is a
  // line to x 31999 and W = -32001 a move to x 32000. After a negative W, a positive Y means a
  // move and a negative Y a character with one more byte. Colour words lie above the line range,
  // 32016 being colour 15.
  const BrokenCase cases[] = {
      {"2 bytes", With({}, [](Drawing& d) { Word(d, 0); }), kDrawingBadFormat},
      {"new form of 3 bytes", With({}, [](Drawing& d) { Word(d, 0); Byte(d, 0xDF); }), kDrawingIoError},
      {"old form of 3 bytes", With({}, [](Drawing& d) { OldHeader(d, 349, 1); }), kDrawingOk},
      {"new form of 7 bytes", NewForm(479, 0, "", ""), kDrawingOk},
      {"ymax 200", With({}, [](Drawing& d) { Word(d, 200); Byte(d, 0); }), kDrawingBadFormat},
      {"nsym 3", With({}, [](Drawing& d) { Word(d, 199); Byte(d, 3); }), kDrawingBadFormat},
      {"program of 9", NewForm(479, 0, "123456789", ""), kDrawingOk},
      {"program of 10", With({}, [](Drawing& d) { Word(d, 0); Word(d, 479); Byte(d, 0);
                                 // Ten letters before the zero byte, one more than the nine
                                 // accepted in the case above.
                                 for (int i = 0; i < 10; ++i) Byte(d, 'a');
                                 Byte(d, 0); Byte(d, 0); }), kDrawingBadFormat},
      {"name of 63", NewForm(479, 0, "P", std::string(63, 'n')), kDrawingOk},
      {"name of 64", With(NewForm(479, 0, "P", std::string(63, 'n')),
                          [](Drawing& d) { d.bytes.back() = 'n'; Byte(d, 0); }), kDrawingBadFormat},
      {"end inside the name", With({}, [](Drawing& d) { Word(d, 0); Word(d, 479); Byte(d, 0); Byte(d, 'a'); }), kDrawingIoError},
      {"colour 15", With(coloured, [](Drawing& d) { Word(d, 32016); }), kDrawingOk},
      {"colour word 32017", With(coloured, [](Drawing& d) { Word(d, 32017); }), kDrawingBadFormat},
      {"move before any colour", With(NewForm(), [](Drawing& d) { Move(d, 1, 1); }), kDrawingBadFormat},
      {"W = 0", With(coloured, [](Drawing& d) { Word(d, 0); Word(d, 5); }), kDrawingBadFormat},
      {"line to x 31999", With(coloured, [](Drawing& d) { Word(d, 32000); Word(d, 1); }), kDrawingOk},
      {"move to x 32000", With(coloured, [](Drawing& d) { Word(d, -32001); Word(d, 1); }), kDrawingOk},
      {"W = -32002", With(coloured, [](Drawing& d) { Word(d, -32002); Word(d, 1); }), kDrawingBadFormat},
      {"W = -32768", With(coloured, [](Drawing& d) { Word(d, -32768); Word(d, 1); }), kDrawingBadFormat},
      {"y 24000", With(coloured, [](Drawing& d) { Word(d, 5); Word(d, 24001); Word(d, -5); Word(d, -24001); Byte(d, 65); }), kDrawingOk},
      {"Y = 24002", With(coloured, [](Drawing& d) { Word(d, 5); Word(d, 24002); }), kDrawingBadFormat},
      {"Y = -24002", With(coloured, [](Drawing& d) { Word(d, -5); Word(d, -24002); Byte(d, 65); }), kDrawingBadFormat},
      {"Y = 0", With(coloured, [](Drawing& d) { Word(d, -5); Word(d, 0); }), kDrawingBadFormat},
      {"line with negative Y", With(coloured, [](Drawing& d) { Word(d, 5); Word(d, -5); }), kDrawingBadFormat},
      {"one byte left over", With(coloured, [](Drawing& d) { Byte(d, 1); }), kDrawingBadFormat},
      {"command cut short", With(coloured, [](Drawing& d) { Word(d, 5); Byte(d, 1); }), kDrawingBadFormat},
      {"character cut short", With(coloured, [](Drawing& d) { Word(d, -5); Word(d, -5); }), kDrawingBadFormat},
      {"character 31", With(coloured, [](Drawing& d) { Character(d, 5, 5, 32); d.bytes.back() = 31; }), kDrawingBadFormat},
      {"characters 32 and 255", With(coloured, [](Drawing& d) { Character(d, 5, 5, 32); Character(d, 5, 5, 255); }), kDrawingOk},
  };
  for (const auto& c : cases) {
    // Without the reset, values left by one case could still be in the record during the next.
    info = DrawingInfoRecord{};
    EXPECT_EQ(CheckBytes(c.drawing), c.result) << c.what;
  }
}

TEST_F(Check, ColoursInTheOrderOfFirstUse) {
  Drawing d = NewForm();
  // Five commands but three distinct colours: the repeats of 4 and 1 count as commands and do not
  // enter the colour list again.
  for (int c : {4, 1, 4, 1, 15}) vdwrite::Colour(d, c);
  ASSERT_EQ(CheckBytes(d), kDrawingOk);
  EXPECT_EQ(info.f_numcom, 5);
  EXPECT_EQ(info.f_num_color, 3);
  EXPECT_EQ(info.f_colors[0], 4);
  EXPECT_EQ(info.f_colors[1], 1);
  EXPECT_EQ(info.f_colors[2], 15);
  // Only colour commands: no extent.
  EXPECT_EQ(info.f_size_x, 0);
  EXPECT_EQ(info.f_size_y, 0);
}

TEST_F(Check, CharacterCellsWidenTheExtent) {
  // The cell height depends on the ymax of the header. With ymax 479 the character at y 100
  // reaches 900, and the move at y 50 makes the extent 850.
  struct { int ymax; int height; } heights[] = {{199, 960}, {349, 1097}, {479, 800}};
  for (auto h : heights) {
    Drawing d = NewForm(h.ymax);
    vdwrite::Colour(d, 1);
    vdwrite::Character(d, 32000, 100, 'A');
    vdwrite::Move(d, 31000, 50);
    ASSERT_EQ(CheckBytes(d), kDrawingOk);
    // The cell is 400 wide, so a character at x 32000 reaches 32400, beyond the largest x a move
    // can name; less 31000 that gives 1400.
    EXPECT_EQ(info.f_size_x, 32400 - 31000) << h.ymax;
    EXPECT_EQ(info.f_size_y, 100 + h.height - 50) << h.ymax;
    EXPECT_EQ(CharacterHeight(static_cast<int16_t>(h.ymax)), h.height);
  }
}

TEST_F(Check, TheOldFormKeepsTheNamesItHadAndTheFileTime) {
  // The old header carries no names, so the check must leave this earlier value in place.
  info.f_program = "KEPT";
  Drawing d;
  vdwrite::OldHeader(d, 199, 2);
  vdwrite::Colour(d, 3);
  vdwrite::Line(d, 10, 10);
  vdwrite::WriteFile(d, dir / "old.vd");
  struct stat st;
  ASSERT_EQ(stat((dir / "old.vd").c_str(), &st), 0);
  struct tm t;
  // The file's modification time is expected as local time. The struct tm counts years from 1900
  // and months from 0, hence the additions below.
  localtime_r(&st.st_mtime, &t);
  ASSERT_EQ(check_drawing(dir / "old.vd", &info, report), kDrawingOk);
  EXPECT_EQ(info.f_format, -1);
  EXPECT_EQ(info.f_ymax, 199);
  EXPECT_EQ(info.f_nsym, 2);
  EXPECT_EQ(info.f_program, "KEPT");
  EXPECT_EQ(info.f_year, t.tm_year + 1900);
  EXPECT_EQ(info.f_month, t.tm_mon + 1);
  EXPECT_EQ(info.f_day, t.tm_mday);
  EXPECT_EQ(info.f_hour, t.tm_hour);
  EXPECT_EQ(info.f_minute, t.tm_min);
}

TEST_F(Check, FilesThatCannotBeRead) {
  EXPECT_EQ(check_drawing(dir / "missing.vd", &info, report), kDrawingCannotOpen);
  EXPECT_EQ(check_drawing(dir.path(), &info, report), kDrawingCannotOpen);
  vdwrite::WriteFile(WorkedExample(), dir / "d.vd");
  // Far too little for the file buffer, so the check fails although the file can be opened.
  pc::FarHeapSetLimit(1000);
  EXPECT_EQ(check_drawing(dir / "d.vd", &info, report), kDrawingNoBuffer);
  // This fixture does not set the limit itself, so it is raised again here before anything else
  // needs a buffer.
  pc::FarHeapSetLimit(512 * 1024);
  EXPECT_EQ(pc::FarHeapInUse(), 0u);
  // Root may read a file whatever its mode bits say, so the permission case is meaningful only for
  // other users.
  if (geteuid() != 0) {
    chmod((dir / "d.vd").c_str(), 0);
    EXPECT_EQ(check_drawing(dir / "d.vd", &info, report), kDrawingCannotOpen);
  }
}


// The check stands alone: no window, no program-wide record. Its course and
// its outcome reach the caller through the report and the named result, and
// the text screen is left as it was.
TEST_F(Check, TellsItsCourseThroughTheReportAlone) {
  // A copy of the text screen taken before any check runs; the last line of the test compares it
  // with the memory as it is then.
  std::vector<uint8_t> screen(pc::TextMemory(), pc::TextMemory() + pc::kTextMemorySize);
  const std::string name = dir / "d.vd";
  struct Case {
    const char* what;
    Drawing drawing;
    DrawingFailure result;
    std::vector<std::string> events;
  };
  Drawing broken = WorkedExample();
  // The refused command adds 4 bytes, so this drawing is 34 bytes long and its bad part begins at
  // offset 30.
  vdwrite::Word(broken, 0);  // W = 0 after the four commands
  vdwrite::Word(broken, 5);
  // A refused drawing goes through the same steps as an accepted one: finished and end are
  // reported in both cases.
  const std::vector<std::string> whole = {"begin " + name, "started", "progress", "finished", "end"};
  const Case cases[] = {
      {"accepted", WorkedExample(), kDrawingOk, whole},
      {"broken", broken, kDrawingBadFormat, whole},
  };
  for (const Case& c : cases) {
    RecordingReport recorded;
    info = DrawingInfoRecord{};
    vdwrite::WriteFile(c.drawing, name);
    EXPECT_EQ(check_drawing(name, &info, recorded), c.result) << c.what;
    EXPECT_EQ(recorded.events, c.events) << c.what;
    EXPECT_EQ(info.f_file, name) << c.what;
    const int32_t size = static_cast<int32_t>(c.drawing.bytes.size());
    ASSERT_FALSE(recorded.progress_reports.empty()) << c.what;
    int32_t last = 0;
    // The total is the file size every time; the done values may repeat but not go back, and they
    // stay below the size even in the last report.
    for (auto [total, done] : recorded.progress_reports) {
      EXPECT_EQ(total, size) << c.what;
      EXPECT_GE(done, last) << c.what;
      EXPECT_LT(done, size) << c.what;
      last = done;
    }
    // The broken command is read: the reports go past the good ones.
    if (c.result == kDrawingBadFormat) {
      // Offset 30 is where the bad command starts, so the last report must lie from 30 to 33.
      EXPECT_GE(last, 30) << c.what;
    }
  }
  RecordingReport missing;
  EXPECT_EQ(check_drawing(dir / "missing.vd", &info, missing), kDrawingCannotOpen);
  // When the open fails, started and finished are left out, but begin is still matched by end, so
  // a caller can rely on that pair.
  EXPECT_EQ(missing.events, (std::vector<std::string>{"begin " + (dir / "missing.vd"), "end"}));
  EXPECT_EQ(std::memcmp(screen.data(), pc::TextMemory(), screen.size()), 0);
}

}  // namespace
