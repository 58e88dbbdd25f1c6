// Whole interactive sessions of vdpen, run as a user runs it: scripted keys,
// no screen, and the screen as it last stood written as text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/drawings.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunResult;
using testing_support::ScratchDir;

const std::string kVdpen = testing_support::BuiltProgram("converter/vdpen");
const std::string kDirectPlot = "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 80,90\r\nPA 80,30\r\n";

using test_drawings::FourCommands;

// The 25 lines of a text snapshot.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override { vdwrite::WriteFile(FourCommands(), dir / "house.vd"); }
  // vdpen with `args`, typing `keys`; the snapshot is read into `screen`.
  RunResult Vd(std::vector<std::string> args, const std::string& keys, std::vector<std::string> env = {}) {
    args.insert(args.begin(), kVdpen);
    env.push_back("VD_SCREEN=none");
    env.push_back("VD_KEYS=" + keys);
    env.push_back("VD_SNAPSHOT=" + (dir / "shot.txt"));
    std::remove((dir / "shot.txt").c_str());
    RunResult r = testing_support::Run(args, dir.path(), env);
    screen = Lines(ReadFile(dir / "shot.txt"));
    return r;
  }
  bool Shows(const std::string& text) const {
    for (const std::string& line : screen)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Read(const std::string& name) { return ReadFile(dir / name); }
  ScratchDir dir;
  std::vector<std::string> screen;
};

TEST_F(Session, StartsOnTheDesktopWithTheMainMenu) {
  RunResult r = Vd({}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[23].find("└ VDPEN  Преобразование VD-рисунков в PLT-файлы"), 1u) << screen[23];
  EXPECT_EQ(screen[5].rfind(" │    ║   Проверить файл...", 0), 0u) << screen[5];
  EXPECT_EQ(screen[24].find(" F2 Info  F3 Display  F5 Make PLT  F8 VIEW  F9 PLOT  F10 Exit "), 1u);
}

TEST_F(Session, NeedsAGraphicsAdapterButBatchWorkDoesNot) {
  RunResult r = Vd({}, "", {"VD_ADAPTER=mono"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "\n *** This program required CGA, EGA or VGA! ***\n");
  EXPECT_EQ(r.err, "Abnormal program termination\r\n");
  r = Vd({"house", "/B"}, "", {"VD_ADAPTER=mono"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Read("house.plt"), kDirectPlot);
}

TEST_F(Session, ChooseADrawingWriteItsPlotFileAndLeave) {
  // The source dialog, the check, the plot-file submenu on its writing item.
  RunResult r = Vd({}, "Enter h o u s e . v d Enter Down Down Enter Enter Esc F10");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Read("house.plt"), kDirectPlot);
  // The screen found at start is back.
  ASSERT_EQ(screen.size(), 25u);
  for (const std::string& line : screen) EXPECT_EQ(line, std::string(80, ' '));
}

TEST_F(Session, AnOldPlotFileIsKeptOrRewritten) {
  testing_support::WriteFile(dir / "house.plt", std::string("old"));
  RunResult r = Vd({"house"}, "Enter Enter Esc Esc F10");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("house.plt"), "old");
  r = Vd({"house"}, "Enter Enter Enter Esc F10");
  EXPECT_EQ(Read("house.plt"), "old") << "Нет is offered first";
  r = Vd({"house"}, "Enter Enter Left Enter Esc F10");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("house.plt"), kDirectPlot);
  // Stopped at the question: the question is on the screen.
  r = Vd({"house"}, "Enter Enter");
  EXPECT_TRUE(Shows("уже существует.")) << ReadFile(dir / "shot.txt");
  EXPECT_TRUE(Shows("П Е Р Е П И С А Т Ь ?"));
}

TEST_F(Session, ANewScreenSizeScalesThePlotFile) {
  RunResult batch = Vd({"house", "big.plt", "/L:200", "/B"}, "");
  ASSERT_EQ(batch.status, 0);
  RunResult r = Vd({"house"}, "Enter Up Up Up Enter 2 0 0 Enter Down Down Down Enter Esc F10");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("house.plt"), Read("big.plt"));
  r = Vd({"house"}, "Enter Up Up Up Enter 2 0 0 Enter");
  EXPECT_TRUE(Shows("Изменить размеры экрана: 200 мм * 150 мм")) << ReadFile(dir / "shot.txt");
}

TEST_F(Session, ThePreviewIsShownInGraphicsAndTheMenuComesBack) {
  std::remove((dir / "shot.txt").c_str());
  RunResult r = testing_support::Run({kVdpen, "house"}, dir.path(),
                                     {"VD_SCREEN=none", "VD_KEYS=F3", "VD_SNAPSHOT=" + (dir / "shot.png")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string png = Read("shot.png");
  ASSERT_GT(png.size(), 24u);
  // Width and height in the PNG header: 640 by 480.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xE0", 8));
  r = Vd({"house"}, "F3 Space");
  EXPECT_TRUE(Shows("Преобразование в PLT файл...")) << ReadFile(dir / "shot.txt");
}

}  // namespace

// The columns of a line's frame bars.
std::vector<std::size_t> FrameColumns(const std::string& line) {
  std::vector<std::size_t> columns;
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size(); ++column) {
    if (line.compare(i, 3, "│") == 0) columns.push_back(column);
    const unsigned char c = static_cast<unsigned char>(line[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return columns;
}

// A name longer than a window line is shown by its end, marked with ◄, and
// the window keeps its frame: nothing spills into the rows around it.
TEST_F(Session, ALongNameKeepsItsWindowWhole) {
  const std::string folder = "a_rather_long_folder_name_to_hold_drawings";
  const std::string inner = folder + "/another_folder_of_some_length_inside_it";
  ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / inner).c_str(), 0755), 0);
  const std::string drawing = inner + "/house.vd";
  vdwrite::WriteFile(FourCommands(), dir / drawing);
  // The information screen, and the question over an old plot file.
  testing_support::WriteFile(dir / (inner + "/house.plt"), std::string("old"));
  const struct {
    std::string keys, shown;
  } cases[] = {
      {"F2", "Имя файла: ◄"},
      {"Enter Enter", "◄"},
  };
  for (const auto& c : cases) {
    Vd({drawing}, c.keys);
    std::size_t row = screen.size();
    for (std::size_t i = 0; i < screen.size(); ++i)
      if (screen[i].find(c.shown) != std::string::npos) row = i;
    ASSERT_LT(row + 1, screen.size()) << ReadFile(dir / "shot.txt");
    EXPECT_NE(screen[row].find("of_some_length_inside_it/house."), std::string::npos) << screen[row];
    const std::vector<std::size_t> frame = FrameColumns(screen[row]);
    EXPECT_EQ(frame.size(), 2u) << screen[row];
    EXPECT_EQ(frame, FrameColumns(screen[row + 1])) << screen[row] << "\n" << screen[row + 1];
  }
  EXPECT_EQ(Read(inner + "/house.plt"), "old");
}
