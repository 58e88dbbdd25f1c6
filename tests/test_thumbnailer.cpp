// vdthumbnailer: the file manager's preview of a drawing, as run.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using testing_support::Picture;
using testing_support::RunResult;
using testing_support::ScratchDir;

// Runs the built vdthumbnailer as a separate process and judges it from outside, by its exit
// status, its two output streams and the files it leaves. Thumbnail() starts it with the scratch
// folder as working directory, so a bare "out.png" on the command line is dir / "out.png" in the
// checks. GoogleTest builds a new fixture for each test, so tests share no ScratchDir object.
class Thumbnailer : public ::testing::Test {
 protected:
  // `args` is taken by value because the program's path is inserted in front; the callers' case
  // tables stay as they are. `env` holds whole "NAME=value" strings.
  RunResult Thumbnail(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), testing_support::BuiltProgram("thumbnailer/vdthumbnailer"));
    return testing_support::Run(args, dir.path(), env);
  }
  // Built on VD_SOURCE_DIR because the program runs in the scratch folder, where a plain
  // "samples/..." would not be found.
  static std::string Sample(const char* name) { return std::string(VD_SOURCE_DIR) + "/samples/" + name; }
  bool Exists(const std::string& name) {
    struct stat st;
    return stat((dir / name).c_str(), &st) == 0;
  }
  ScratchDir dir;
};

// Nonzero means not black. As a lower bound the first test asks for more than a fiftieth of the
// area: 256 x 192 / 50 gives 983, while 3 x 2 / 50 rounds down to 0, so there one pixel is enough.
int ColouredPixels(const Picture& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += p.At(x, y) != 0;
  return n;
}

TEST_F(Thumbnailer, FitsTheSizeOnTheLongerSideInTheScreensShape) {
  // The size goes to the width and the height follows at 3/4 of it, for CGA as well as for the
  // others: 100 gives 75. Fractions are dropped in the smallest case, where 3 x 3/4 = 2.25 becomes
  // 2.
  struct { const char* sample; const char* size; int width, height; } cases[] = {
      {"house.vd", "256", 256, 192},   // VGA, shrunk
      {"colours.vd", "128", 128, 96},  // EGA
      {"cga.vd", "100", 100, 75},      // CGA: narrower, taller
      {"teko.vd", "1000", 1000, 750},  // old header form, grown
      {"house.vd", "3", 3, 2},
  };
  for (const auto& c : cases) {
    // Each round writes over the out.png of the round before. Neighbouring cases differ in width,
    // so a picture that was not replaced fails the size checks.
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
  // Without -s the longer side is 128.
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
  // Only the thumbnailer was given VD_ADAPTER=cga; this run goes without it, so equal pictures
  // show that the setting did not reach the thumbnail. In the last string `/` binds tighter than
  // `+`, so the path is joined before "VD_SNAPSHOT=" is put in front.
  RunResult shown = testing_support::Run(
      {testing_support::BuiltProgram("vdshow/vdshow"), Sample("house.vd"), "/P", "/S"}, dir.path(),
      {"VD_SCREEN=none", "VD_SNAPSHOT=" + dir / "shown.png"});
  ASSERT_EQ(shown.status, 0) << shown.out;
  Picture thumb, screen;
  ASSERT_TRUE(testing_support::ReadPng(dir / "thumb.png", &thumb));
  ASSERT_TRUE(testing_support::ReadPng(dir / "shown.png", &screen));
  EXPECT_EQ(thumb.width, screen.width);
  EXPECT_EQ(thumb.height, screen.height);
  // Compared inside EXPECT_TRUE, so a mismatch prints a short failure and not two whole pixel
  // buffers.
  EXPECT_TRUE(thumb.rgb == screen.rgb);
}

TEST_F(Thumbnailer, ABadDrawingGivesAMessageAStatusAndNoPicture) {
  testing_support::WriteFile(dir / "empty.vd", "");
  testing_support::WriteFile(dir / "text.vd", "SC .03937,.03937\r\nSP 1\r\n");
  mkdir((dir / "folder.vd").c_str(), 0755);
  // The header, colour and line are there so that the fault is met only when part of the picture
  // exists. That part must be thrown away, unlike the part left by the time limit, which is kept.
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 2, "SYS", "PIC");
  vdwrite::Colour(d, 1);
  vdwrite::Line(d, 100, 100);
  vdwrite::Word(d, 32017);  // no such colour, after a line already drawn
  vdwrite::WriteFile(d, dir / "broken.vd");
  // The texts for missing.vd and folder.vd are the system's own error strings; the others are the
  // program's. "/dev/null" is absolute, so it is the real device and not a name in the scratch
  // folder.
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
  // 0 and 4097 lie just outside the allowed sizes. "-5" and "-1" must be taken as the values of -s
  // and -t, not as unknown options. "nan" needs its own case because it compares false with both
  // limits, so a test for too small or too large does not catch it. The -t and -s at the end show
  // that options are also seen after the file names.
  struct { std::vector<std::string> args; const char* message; } cases[] = {
      {{"-s", "0", house, "out.png"}, "the size must be a number from 1 to 4096, not \"0\""},
      {{"-s", "4097", house, "out.png"}, "the size must be a number from 1 to 4096, not \"4097\""},
      {{"-s", "12px", house, "out.png"}, "the size must be a number from 1 to 4096, not \"12px\""},
      {{"-s", "-5", house, "out.png"}, "the size must be a number from 1 to 4096, not \"-5\""},
      {{"-t", "-1", house, "out.png"}, "the time must be a number of seconds from 0 to 3600, not \"-1\""},
      {{"-t", "nan", house, "out.png"}, "the time must be a number of seconds from 0 to 3600, not \"nan\""},
      {{"--time", "1e9", house, "out.png"}, "the time must be a number of seconds from 0 to 3600, not \"1e9\""},
      {{house, "out.png", "-t"}, "-t needs a number of seconds"},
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
  // A well-formed command line whose target folder does not exist: the message names the target
  // and the system's reason, without the hint at --help that the cases above end in.
  RunResult r = Thumbnail({house, dir / "no such folder/out.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vdthumbnailer: " + dir / "no such folder/out.png" +
                       ": cannot write the picture: No such file or directory\n");
}

// ---- As a file manager runs it: on anything, at anything ----

struct FileKind {
  // When false, the other fields keep their defaults, so two absent paths compare equal.
  bool exists = false;
  mode_t type = 0;
  std::string bytes;  // of a plain file
};

// Uses lstat so that a symbolic link is seen as a link and not as the file it points to. Only
// plain files are read: opening a FIFO could wait for a writer, and /dev/zero has no end.
FileKind KindOf(const std::string& path) {
  FileKind k;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return k;
  k.exists = true;
  // Keeps the file type and drops the permission bits, so a change of mode alone goes unnoticed by
  // SameKind().
  k.type = st.st_mode & S_IFMT;
  if (S_ISREG(st.st_mode)) k.bytes = testing_support::ReadFile(path);
  return k;
}

bool SameKind(const FileKind& a, const FileKind& b) {
  return a.exists == b.exists && a.type == b.type && a.bytes == b.bytes;
}

// Sorted because directory_iterator promises no order. Names starting with a dot are listed too,
// so a hidden temporary file left behind also makes a comparison fail.
std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A tmpfs of its own at `path` where the test may mount one (as root, and
// where the machine lets it); unmounted at the end.
class Tmpfs {
 public:
  // A failed mkdir is not reported, and after a failed mount `path` is an ordinary folder without
  // the size limit. Callers must therefore ask mounted() before relying on it.
  Tmpfs(const std::string& path, const char* options) : path_(path) {
    mkdir(path.c_str(), 0755);
    mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
  }
  // MNT_DETACH takes the mount out of the tree even while something still uses it. The objects are
  // locals of a test body, so this runs before the fixture's `dir` is destroyed.
  ~Tmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // A remount looks only at the target and the flags, hence the null source and type. Files needed
  // in the folder must be written before this call.
  bool MakeReadOnly() { return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// A target that is no plain file stays as it is, and neither a FIFO to read
// nor one to write keeps the program waiting.
TEST_F(Thumbnailer, OnlyPlainFilesAreReadOrWritten) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  testing_support::WriteFile(dir / "file.png", "not yours");
  ASSERT_EQ(symlink("file.png", (dir / "link.png").c_str()), 0);
  const std::string house = Sample("house.vd");
  // `named` is the path the message must blame: the output in the first five cases, the input in
  // the last two.
  struct { std::string input, output, named, message; } cases[] = {
      {house, "/dev/null", "/dev/null", "not a plain file"},
      {house, "/dev/full", "/dev/full", "not a plain file"},
      {house, dir / "fifo", dir / "fifo", "not a plain file"},
      {house, dir / "folder", dir / "folder", "Is a directory"},
      {house, dir / "link.png", dir / "link.png", "not a plain file"},
      {dir / "fifo", dir / "out.png", dir / "fifo", "not a plain file"},
      {"/dev/zero", dir / "out.png", "/dev/zero", "not a plain file"},
  };
  for (const auto& c : cases) {
    const FileKind before = KindOf(c.output);
    // If the program hangs, timeout ends it after 10 seconds and exits with 124, so the check for
    // status 1 fails instead of the test run standing still.
    RunResult r = testing_support::Run(
        {"/usr/bin/timeout", "10", testing_support::BuiltProgram("thumbnailer/vdthumbnailer"), c.input, c.output}, dir.path());
    EXPECT_EQ(r.status, 1) << c.output;
    EXPECT_EQ(r.err, "vdthumbnailer: " + c.named + ": " + c.message + "\n");
    // Catches a device or FIFO replaced by a plain file, which a rename onto it would do. For the
    // cases writing out.png it means that the file is still absent.
    EXPECT_TRUE(SameKind(KindOf(c.output), before)) << c.output;
  }
  // SameKind() does not look behind a link, so the file that link.png points to is checked here.
  EXPECT_EQ(testing_support::ReadFile(dir / "file.png"), "not yours");
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"fifo", "file.png", "folder", "link.png"}));
}

// The picture is made beside the target and put in its place once whole:
// a folder it may not write in, a full file system or a kill in the middle
// of the write leave the old picture, and no half one.
TEST_F(Thumbnailer, AFailedOrKilledWriteLeavesTheOldPicture) {
  const std::string house = Sample("house.vd");
  const std::string kOld = "the old picture";
  // Killed: the file-size limit's signal ends it after its first 1024 bytes.
  testing_support::WriteFile(dir / "old.png", kOld);
  // `exec` puts the program in the shell's place, so the signal ends the very process whose status
  // is reported. The paths come in as $0 and $1, which spares quoting them in the script. `ulimit
  // -c 0` keeps the signal from leaving a core file, which could upset the folder listing below.
  RunResult killed = testing_support::Run(
      {"/bin/sh", "-c", "ulimit -c 0; ulimit -f 1; exec \"$0\" \"$1\" old.png",
       testing_support::BuiltProgram("thumbnailer/vdthumbnailer"), house},
      dir.path());
  EXPECT_EQ(killed.status, -1) << killed.err;
  EXPECT_EQ(testing_support::ReadFile(dir / "old.png"), kOld);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"old.png"});

  // A folder that may not be written in.
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir((dir / "ro").c_str(), 0755), 0);
    testing_support::WriteFile(dir / "ro/old.png", kOld);
    // Done only after the old picture is in place. The mode is set back right after the run,
    // before any check, so that the folder can be emptied again.
    chmod((dir / "ro").c_str(), 0555);
    RunResult r = Thumbnail({house, dir / "ro/old.png"});
    chmod((dir / "ro").c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vdthumbnailer: " + dir / "ro/old.png" + ": cannot write the picture: Permission denied\n");
    EXPECT_EQ(testing_support::ReadFile(dir / "ro/old.png"), kOld);
    EXPECT_EQ(FolderEntries(dir / "ro"), std::vector<std::string>{"old.png"});
  } else {
    // Root is not held back by permission bits, so chmod would prove nothing here; a read-only
    // mount refuses root as well.
    Tmpfs ro(dir / "ro", "size=1m");
    if (ro.mounted()) {
      testing_support::WriteFile(dir / "ro/old.png", kOld);
      ASSERT_TRUE(ro.MakeReadOnly());
      RunResult r = Thumbnail({house, dir / "ro/old.png"});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "vdthumbnailer: " + dir / "ro/old.png" + ": cannot write the picture: Read-only file system\n");
      EXPECT_EQ(testing_support::ReadFile(dir / "ro/old.png"), kOld);
      EXPECT_EQ(FolderEntries(dir / "ro"), std::vector<std::string>{"old.png"});
    } else {
      std::printf("no tmpfs may be mounted here: the read-only folder is not tried\n");
    }
  }

  // A full file system, filled up to its last block.
  Tmpfs full(dir / "full", "size=64k");
  // A plain return and not a skip, so the checks already made above still count as a passed test.
  if (!full.mounted()) {
    std::printf("no tmpfs may be mounted here: the full file system is not tried\n");
    return;
  }
  // Must come before the filler, which leaves no room for it.
  testing_support::WriteFile(dir / "full/old.png", kOld);
  {
    std::FILE* filler = std::fopen((dir / "full/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::string block(4096, 'x');
    // Flushing after each block makes a full disk show at once instead of staying hidden in the
    // buffer. The loop is short: 64k holds at most 65536 / 4096 = 16 such blocks.
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  RunResult r = Thumbnail({house, dir / "full/old.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vdthumbnailer: " + dir / "full/old.png" + ": cannot write the picture: No space left on device\n");
  EXPECT_EQ(testing_support::ReadFile(dir / "full/old.png"), kOld);
  EXPECT_EQ(FolderEntries(dir / "full"), (std::vector<std::string>{"filler", "old.png"}));
}

// A drawing that takes longer than the time given: what was drawn by then,
// or, with nothing drawn yet, no picture.
TEST_F(Thumbnailer, TheTimeLimitStopsTheDrawing) {
  vdwrite::Drawing lines;  // drawn for seconds: long lines across the screen
  vdwrite::NewHeader(lines, 479, 0, "T", "");
  vdwrite::Colour(lines, 14);
  vdwrite::Move(lines, 0, 100);
  // Even steps go to x 31999 and odd ones to x 1, so each line after the first crosses nearly the
  // full width, while y climbs from 100 to 23899 and starts again.
  for (int i = 0; i < 3000000; ++i) vdwrite::Line(lines, i % 2 ? 1 : 31999, 100 + i % 23800);
  vdwrite::WriteFile(lines, dir / "lines.vd");
  vdwrite::Drawing moves;  // nothing drawn for far longer than a millisecond
  vdwrite::NewHeader(moves, 479, 0, "T", "");
  for (int i = 0; i < 2000000; ++i) vdwrite::Move(moves, i % 32000, 1 + i % 23999);
  // One line at the very end, so the drawing is not an empty one: that nothing was drawn is then
  // due to the time limit alone.
  vdwrite::Line(moves, 100, 100);
  vdwrite::WriteFile(moves, dir / "moves.vd");

  // A part picture counts as success, with status 0 and the PNG written, but the message still
  // goes to the error stream.
  RunResult part = Thumbnail({"-t", "0.2", "lines.vd", "part.png"});
  EXPECT_EQ(part.status, 0);
  EXPECT_EQ(part.err, "vdthumbnailer: lines.vd: drawn in part, the time limit of 0.2 s ran out\n");
  Picture p;
  ASSERT_TRUE(testing_support::ReadPng(dir / "part.png", &p));
  EXPECT_GT(ColouredPixels(p), 0);

  RunResult none = Thumbnail({"--time", "0.001", "moves.vd", "none.png"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "vdthumbnailer: moves.vd: nothing drawn within the time limit of 0.001 s\n");
  EXPECT_FALSE(Exists("none.png"));
}

// AddressSanitizer cannot start under a limit of the address space.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for __has_feature stands in an #if of its own because a compiler that lacks it could
// not parse the call, even behind a `defined` in the same condition.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Memory running out is a message and the failure status, not an abort.
TEST_F(Thumbnailer, RunningOutOfMemoryIsAFailure) {
  if (kSanitized) GTEST_SKIP() << "a sanitized build cannot run under ulimit -v";
  // The limit is in KiB: 10000 is 10,240,000 bytes. A 4096 x 3072 picture has 12,582,912 pixels,
  // too many even at one byte each, yet the program itself must still be able to start and print
  // its message.
  RunResult r = testing_support::Run(
      {"/bin/sh", "-c", "ulimit -v 10000; exec \"$0\" -s 4096 \"$1\" out.png",
       testing_support::BuiltProgram("thumbnailer/vdthumbnailer"), Sample("house.vd")},
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vdthumbnailer: out of memory\n");
  EXPECT_FALSE(Exists("out.png"));
}

TEST_F(Thumbnailer, HelpAndVersion) {
  RunResult help = Thumbnail({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the very start, so this is a prefix test; the help
  // text after the usage line may change freely.
  EXPECT_EQ(help.out.rfind("Usage: vdthumbnailer [-s SIZE] [-t SECONDS] DRAWING.vd OUTPUT.png\n", 0), 0u) << help.out;
  RunResult version = Thumbnail({"--version"});
  EXPECT_EQ(version.status, 0);
  // Stops before the version number, so a new version does not break the test.
  EXPECT_EQ(version.out.rfind("vdthumbnailer (VD tools) ", 0), 0u) << version.out;
}

}  // namespace
