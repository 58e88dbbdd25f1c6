/*
 * Runs the buffered file calls bfile_read and bfile_write, with their _n block forms, on real
 * files in a scratch folder. A single entry point takes an operation code (open, byte, close), a
 * handle and a data pointer, so a test opens, moves bytes and closes through the same function.
 * The cases pin down a buffer of 32768 bytes, the moment at which buffered bytes reach the file,
 * and the limit on open entries. Buffers come from the far heap, and the fixture checks after each
 * test that none is still held, so a successful open has to be followed by a close.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/bfile.h"
#include "pc/machine/dos.h"
#include "pc/machine/farheap.h"
#include "tests/support.h"

namespace {

using testing_support::ScratchDir;

// For an open the name travels in the data argument, which is not const on the read side, hence
// the cast. The result is either a handle, zero or more, or one of the kDrawing failure codes, so
// callers must test it before use.
int16_t OpenRead(const std::string& name) { return bfile_read(BF_OPEN, 0, const_cast<char*>(name.c_str())); }
int16_t OpenWrite(const std::string& name) { return bfile_write(BF_OPEN, 0, name.c_str()); }
int16_t CloseRead(int16_t h) { return bfile_read(BF_CLOSE, h, nullptr); }
int16_t CloseWrite(int16_t h) { return bfile_write(BF_CLOSE, h, nullptr); }

// The bytes that have reached the file of a handle.
long WrittenTo(int16_t handle) {
  // Starting from -1 keeps a failed length query apart from a file that has received 0 bytes.
  int32_t length = -1;
  return pc::DosFileLength(handle, &length) == pc::kDosOk ? length : -1;
}

class Bfile : public ::testing::Test {
 protected:
  // The limit is state outside the fixture and one test lowers it, so it is set again before each
  // test.
  void SetUp() override { pc::FarHeapSetLimit(512 * 1024); }
  void TearDown() override { EXPECT_EQ(pc::FarHeapInUse(), 0u) << "a buffer was not given back"; }
  ScratchDir dir;
};

TEST_F(Bfile, ReadsAFileOfExactlyOneBufferThenEnds) {
  std::string bytes(32768, '\0');
  // Since 7 is odd, i * 7 passes through all 256 byte values before repeating, so swapped or
  // shifted bytes show up in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  testing_support::WriteFile(dir / "a", bytes);
  int16_t h = OpenRead(dir / "a");
  ASSERT_GE(h, 0);
  std::string got(32768, '\0');
  ASSERT_EQ(bfile_read_n(h, &got[0], 32768), kDrawingOk);
  EXPECT_EQ(got, bytes);
  uint8_t b;
  // The file ends exactly where the buffer does, so the end is met only when a refill brings
  // nothing; that must be an error, not a stale byte.
  EXPECT_EQ(bfile_read(BF_BYTE, h, &b), kDrawingIoError);
  EXPECT_EQ(CloseRead(h), kDrawingOk);
}

TEST_F(Bfile, ReadsAcrossBuffersAndStopsAtTheEnd) {
  std::string bytes(70000, 'x');
  // The marks sit on both sides of the first buffer boundary and on the last byte: 70000 is two
  // buffers of 32768 plus 4464.
  bytes[32767] = 'a';
  bytes[32768] = 'b';
  bytes[69999] = 'z';
  testing_support::WriteFile(dir / "a", bytes);
  int16_t h = OpenRead(dir / "a");
  std::string got(70000, '\0');
  ASSERT_EQ(bfile_read_n(h, &got[0], 70000), kDrawingOk);
  EXPECT_EQ(got, bytes);
  char tail[2] = {'?', '?'};
  EXPECT_EQ(bfile_read_n(h, tail, 2), kDrawingIoError);
  // A request for zero bytes succeeds even at the end of the file.
  EXPECT_EQ(bfile_read_n(h, tail, 0), kDrawingOk);
  CloseRead(h);
}

TEST_F(Bfile, EmptyFileEndsAtOnce) {
  testing_support::WriteFile(dir / "empty", "");
  int16_t h = OpenRead(dir / "empty");
  uint8_t b;
  EXPECT_EQ(bfile_read(BF_BYTE, h, &b), kDrawingIoError);
  CloseRead(h);
}

TEST_F(Bfile, ThirdOpenIsRefusedAndTheOthersGoOn) {
  testing_support::WriteFile(dir / "one", "1111");
  testing_support::WriteFile(dir / "two", "2222");
  int16_t a = OpenRead(dir / "one"), b = OpenRead(dir / "two");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // Two read entries are in use, so this open finds no place, although the file itself could be
  // opened.
  EXPECT_EQ(OpenRead(dir / "one"), kDrawingNoBuffer);
  uint8_t c;
  ASSERT_EQ(bfile_read(BF_BYTE, a, &c), kDrawingOk);
  EXPECT_EQ(c, '1');
  // Closing the first keeps the second usable under its handle.
  EXPECT_EQ(CloseRead(a), kDrawingOk);
  ASSERT_EQ(bfile_read(BF_BYTE, b, &c), kDrawingOk);
  EXPECT_EQ(c, '2');
  // A closed handle is dead: reading from it or closing it again fails and does not disturb the
  // entry still open.
  EXPECT_EQ(bfile_read(BF_BYTE, a, &c), kDrawingIoError);
  EXPECT_EQ(CloseRead(a), kDrawingIoError);
  EXPECT_EQ(CloseRead(b), kDrawingOk);
}

TEST_F(Bfile, UnknownHandlesFail) {
  uint8_t c = 0;
  EXPECT_EQ(bfile_read(BF_BYTE, 7, &c), kDrawingIoError);
  EXPECT_EQ(bfile_write(BF_BYTE, 7, &c), kDrawingIoError);
  EXPECT_EQ(CloseRead(7), kDrawingIoError);
  EXPECT_EQ(CloseWrite(7), kDrawingIoError);
  EXPECT_EQ(OpenRead(dir / "missing"), kDrawingCannotOpen);
  // A folder is refused at the open, not at the first read.
  EXPECT_EQ(OpenRead(dir.path()), kDrawingCannotOpen);
}

TEST_F(Bfile, WritesWholeBuffersThenTheRestAtClose) {
  int16_t h = OpenWrite(dir / "out.plt");
  ASSERT_GE(h, 0);
  std::string data(32768, 'w');
  ASSERT_EQ(bfile_write_n(h, data.data(), 32768), kDrawingOk);
  // A buffer that is exactly full is still held back; the next byte forces the flush, and that
  // byte itself waits for the close.
  EXPECT_EQ(WrittenTo(h), 0);
  ASSERT_EQ(bfile_write(BF_BYTE, h, "!"), kDrawingOk);
  EXPECT_EQ(WrittenTo(h), 32768);
  EXPECT_EQ(CloseWrite(h), kDrawingOk);
  EXPECT_EQ(testing_support::ReadFile(dir / "out.plt"), data + "!");
}

TEST_F(Bfile, WritingToAFullDiskFailsAtTheFlushAndFreesTheEntry) {
  int16_t h = OpenWrite("/dev/full");
  ASSERT_GE(h, 0);
  // Three bytes fit in the buffer, so this succeeds and the device error appears first at the
  // close.
  ASSERT_EQ(bfile_write_n(h, "abc", 3), kDrawingOk);
  EXPECT_EQ(CloseWrite(h), kDrawingIoError);
  EXPECT_EQ(bfile_write(BF_BYTE, h, "x"), kDrawingIoError);
  // Both places of the table are free again.
  int16_t a = OpenWrite(dir / "a"), b = OpenWrite(dir / "b");
  EXPECT_GE(a, 0);
  EXPECT_GE(b, 0);
  CloseWrite(a);
  CloseWrite(b);
}

TEST_F(Bfile, FullDiskFailsTheByteThatFlushes) {
  int16_t h = OpenWrite("/dev/full");
  std::string data(32768, 'w');
  ASSERT_EQ(bfile_write_n(h, data.data(), 32768), kDrawingOk);
  EXPECT_EQ(bfile_write(BF_BYTE, h, "!"), kDrawingIoError);
  EXPECT_EQ(CloseWrite(h), kDrawingIoError);
}

// Directory iteration has no fixed order, so the names are sorted before being compared.
std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Whichever write fails, the one that flushes a full buffer or the last one
// at the close, the close keeps nothing of the new file.
TEST_F(Bfile, AFailedWriteKeepsTheOldFileAndNoNewOne) {
  for (bool full_buffer : {true, false}) {
    for (bool old_file : {true, false}) {
      if (old_file) testing_support::WriteFile(dir / "out.plt", "old");
      int16_t h = OpenWrite(dir / "out.plt");
      ASSERT_GE(h, 0);
      // 32769 is one byte more than a buffer, so the injected error strikes inside bfile_write_n;
      // with 10 bytes nothing is written before the close.
      std::string data(full_buffer ? 32769 : 10, 'w');
      pc::InjectDosFault(pc::DosOperation::kWrite, EIO, 1);
      EXPECT_EQ(bfile_write_n(h, data.data(), static_cast<int>(data.size())), full_buffer ? -1 : 0);
      EXPECT_EQ(CloseWrite(h), -1);  // later writes succeed: the failure is kept
      pc::ClearDosFaults();
      std::vector<std::string> expected;
      if (old_file) expected.push_back("out.plt");
      // Comparing the whole folder also catches a leftover under some other name, not just a
      // damaged out.plt.
      EXPECT_EQ(FolderEntries(dir.path()), expected) << full_buffer << old_file;
      if (old_file) {
        EXPECT_EQ(testing_support::ReadFile(dir / "out.plt"), "old");
      }
      std::filesystem::remove(dir / "out.plt");
    }
  }
}

TEST_F(Bfile, NoFarMemoryGivesMinusTwoAndClosesTheFile) {
  testing_support::WriteFile(dir / "a", "abc");
  // One byte less than a buffer needs.
  pc::FarHeapSetLimit(32767);
  EXPECT_EQ(OpenRead(dir / "a"), kDrawingNoBuffer);
  EXPECT_EQ(OpenWrite(dir / "b.plt"), kDrawingNoBuffer);
  pc::FarHeapSetLimit(512 * 1024);
  // The handles of the refused opens were given back.
  int16_t h = OpenRead(dir / "a");
  EXPECT_GE(h, 0);
  CloseRead(h);
}

}  // namespace
