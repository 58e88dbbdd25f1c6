// vdthumbnailer: the file manager's preview of a drawing, as run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::Picture;
using testing_support::RunResult;
using testing_support::ScratchDir;

class Thumbnailer : public ::testing::Test {
 protected:
  RunResult Thumbnail(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), testing_support::BuiltProgram("thumbnailer/vdthumbnailer"));
    return testing_support::Run(args, dir.path(), env);
  }
  static std::string Sample(const char* name) { return std::string(VD_SOURCE_DIR) + "/samples/" + name; }
  bool Exists(const std::string& name) {
    struct stat st;
    return stat((dir / name).c_str(), &st) == 0;
  }
  ScratchDir dir;
};

int ColouredPixels(const Picture& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += p.At(x, y) != 0;
  return n;
}

TEST_F(Thumbnailer, FitsTheSizeOnTheLongerSideInTheScreensShape) {
  struct { const char* sample; const char* size; int width, height; } cases[] = {
      {"house.vd", "256", 256, 192},   // VGA, shrunk
      {"colours.vd", "128", 128, 96},  // EGA
      {"cga.vd", "100", 100, 75},      // CGA: narrower, taller
      {"teko.vd", "1000", 1000, 750},  // old header form, grown
      {"house.vd", "3", 3, 2},
  };
  for (const auto& c : cases) {
    RunResult r = Thumbnail({"-s", c.size, Sample(c.sample), "out.png"});
    ASSERT_EQ(r.status, 0) << c.sample << ": " << r.err;
    EXPECT_EQ(r.out + r.err, "") << c.sample;
    Picture p;
    ASSERT_TRUE(testing_support::ReadPng(dir / "out.png", &p)) << c.sample;
    EXPECT_EQ(p.width, c.width) << c.sample;
    EXPECT_EQ(p.height, c.height) << c.sample;
    // Thin lines survive the shrinking: not a black picture.
    EXPECT_GT(ColouredPixels(p), p.width * p.height / 50) << c.sample;
  }
  RunResult r = Thumbnail({Sample("house.vd"), "default.png"});
  Picture p;
  ASSERT_TRUE(testing_support::ReadPng(dir / "default.png", &p)) << r.err;
  EXPECT_EQ(p.width, 128);
  EXPECT_EQ(p.height, 96);
}

TEST_F(Thumbnailer, AtTheScreensOwnSizeItIsVdshowsPicture) {
  // Also where the user's settings would give vdshow another screen.
  RunResult r = Thumbnail({"--size", "640", Sample("house.vd"), "thumb.png"}, {"VD_ADAPTER=cga"});
  ASSERT_EQ(r.status, 0) << r.err;
  RunResult shown = testing_support::Run(
      {testing_support::BuiltProgram("vdshow/vdshow"), Sample("house.vd"), "/P", "/S"}, dir.path(),
      {"VD_SCREEN=none", "VD_SNAPSHOT=" + dir / "shown.png"});
  ASSERT_EQ(shown.status, 0) << shown.out;
  Picture thumb, screen;
  ASSERT_TRUE(testing_support::ReadPng(dir / "thumb.png", &thumb));
  ASSERT_TRUE(testing_support::ReadPng(dir / "shown.png", &screen));
  EXPECT_EQ(thumb.width, screen.width);
  EXPECT_EQ(thumb.height, screen.height);
  EXPECT_TRUE(thumb.rgb == screen.rgb);
}

TEST_F(Thumbnailer, ABadDrawingGivesAMessageAStatusAndNoPicture) {
  testing_support::WriteFile(dir / "empty.vd", "");
  testing_support::WriteFile(dir / "text.vd", "SC .03937,.03937\r\nSP 1\r\n");
  mkdir((dir / "folder.vd").c_str(), 0755);
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 2, "SYS", "PIC");
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 100, 100);
  vdwrite::Word(d, 32017);  // no such colour, after a line already drawn
  vdwrite::WriteFile(d, dir / "broken.vd");
  struct { const char* name; const char* message; } cases[] = {
      {"missing.vd", "No such file or directory"},
      {"empty.vd", "not a VD drawing, or a damaged one"},
      {"text.vd", "not a VD drawing, or a damaged one"},
      {"broken.vd", "not a VD drawing, or a damaged one"},
      {"folder.vd", "Is a directory"},
      {"/dev/null", "not a plain file"},
  };
  for (const auto& c : cases) {
    RunResult r = Thumbnail({"-s", "128", c.name, "out.png"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, std::string("vdthumbnailer: ") + c.name + ": " + c.message + "\n");
    EXPECT_FALSE(Exists("out.png")) << c.name;
  }
}

TEST_F(Thumbnailer, AWrongCommandLineWritesNothing) {
  const std::string house = Sample("house.vd");
  struct { std::vector<std::string> args; const char* message; } cases[] = {
      {{"-s", "0", house, "out.png"}, "the size must be a number from 1 to 4096, not \"0\""},
      {{"-s", "4097", house, "out.png"}, "the size must be a number from 1 to 4096, not \"4097\""},
      {{"-s", "12px", house, "out.png"}, "the size must be a number from 1 to 4096, not \"12px\""},
      {{"-s", "-5", house, "out.png"}, "the size must be a number from 1 to 4096, not \"-5\""},
      {{house, "out.png", "-s"}, "-s needs a size"},
      {{"--large", house, "out.png"}, "unknown option --large"},
      {{house}, "give the drawing and the PNG to write"},
      {{house, "out.png", "more.png"}, "give the drawing and the PNG to write"},
  };
  for (const auto& c : cases) {
    RunResult r = Thumbnail(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, std::string("vdthumbnailer: ") + c.message + " (vdthumbnailer --help tells more)\n");
    EXPECT_FALSE(Exists("out.png")) << c.message;
  }
  RunResult r = Thumbnail({house, dir / "no such folder/out.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vdthumbnailer: " + dir / "no such folder/out.png" + ": cannot write the picture\n");
}

TEST_F(Thumbnailer, HelpAndVersion) {
  RunResult help = Thumbnail({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: vdthumbnailer [-s SIZE] DRAWING.vd OUTPUT.png\n", 0), 0u) << help.out;
  RunResult version = Thumbnail({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vdthumbnailer (VD tools) ", 0), 0u) << version.out;
}

}  // namespace
