// The line that tells how long batch work goes on, on a terminal's standard error.
#include <gtest/gtest.h>

#include <string>

#include "pc/base/progressline.h"

namespace {

constexpr char kErase[] = "\r\x1B[K";

TEST(ProgressLine, TellsWhatHowFarAndTheTimeLeft) {
  const struct {
    const char* name;
    int64_t total, done, elapsed_ms;
    int columns;
    const char* text;
  } cases[] = {
      {"big.vd", 1000, 425, 4250, 80, "checking big.vd  42.5%  0:06 left"},
      {"big.vd", 1000, 1, 1000, 80, "checking big.vd  0.1%  16:39 left"},
      {"big.vd", 100, 1, 50000, 80, "checking big.vd  1.0%  1:22:30 left"},
      {"big.vd", 1000, 0, 1000, 80, "checking big.vd  0.0%"},
      {"big.vd", 1000, 1000, 1000, 80, "checking big.vd  100.0%"},
      {"big.vd", 1000, 2000, 1000, 80, "checking big.vd  100.0%"},  // kept within its total
      {"big.vd", 0, 0, 1000, 80, "checking big.vd  0.0%"},
      // A long name is cut from the left to fit the line.
      {"/a/very/long/folder/name/big.vd", 1000, 500, 1000, 40, "checking ...me/big.vd  50.0%  0:01 left"},
      {"каталог/рисунок.vd", 1000, 500, 1000, 44, "checking ...ог/рисунок.vd  50.0%  0:01 left"},
      {"big.vd", 1000, 500, 1000, 12, "  0:01 left"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::WorkProgressText("checking", c.name, c.total, c.done, c.elapsed_ms, c.columns), c.text)
        << c.name << " " << c.columns;
}

// Reports at given milliseconds; the bytes they send.
std::string Course(pc::WorkProgress& p, std::initializer_list<std::pair<int64_t, int64_t>> reports) {
  std::string sent;
  for (const auto& [ms, done] : reports) sent += pc::UpdateWorkProgress(p, ms, "writing", "a.plt", 1000, done, 80);
  return sent;
}

TEST(ProgressLine, ShownAfterASecondAtMostFourTimesASecond) {
  pc::WorkProgress p;
  // Nothing during the first second, however far the work gets.
  EXPECT_EQ(Course(p, {{0, 0}, {300, 100}, {999, 200}}), "");
  EXPECT_EQ(Course(p, {{1000, 250}}), std::string(kErase) + "writing a.plt  25.0%  0:03 left");
  // Within a quarter of a second no redraw; a report that changes nothing never draws.
  EXPECT_EQ(Course(p, {{1100, 260}, {1249, 270}}), "");
  EXPECT_EQ(Course(p, {{1300, 270}}), "");
  EXPECT_EQ(Course(p, {{1300, 300}}), std::string(kErase) + "writing a.plt  30.0%  0:04 left");
  // Another line printed meanwhile: the progress line goes and comes back.
  EXPECT_EQ(pc::EraseWorkProgressLine(p), kErase);
  EXPECT_EQ(pc::EraseWorkProgressLine(p), "");
  EXPECT_EQ(Course(p, {{1400, 310}}), std::string(kErase) + "writing a.plt  31.0%  0:04 left");
  // The end erases it; the next work starts its second anew.
  EXPECT_EQ(pc::EndWorkProgressLine(p), kErase);
  EXPECT_EQ(Course(p, {{5000, 100}, {5900, 900}}), "");
  EXPECT_EQ(pc::EndWorkProgressLine(p), "");
}

}  // namespace
