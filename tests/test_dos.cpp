/*
 * Checks DOS-style file calls and a far heap with a size limit, mostly on real files in a scratch
 * folder. The calls return a DOS result code and hand back handles, counts and times through
 * pointers, so the tests look at both. The later tests share a fixture with a 100000-byte file and
 * compare what they read with the same bytes kept in memory, while the file is changed, removed or
 * made to fail. The umask, the heap limit, the critical-error handler and the injected faults
 * belong to the whole process, so whatever changes one has to reset it for the next test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <thread>

#include "pc/machine/dos.h"
#include "pc/machine/farheap.h"
#include "tests/support.h"

namespace {

using testing_support::ScratchDir;

TEST(DosNames, FindFilesWhateverTheCaseExactMatchFirst) {
  ScratchDir dir;
  mkdir((dir / "Draw").c_str(), 0755);
  // These two names differ only in case, so the test needs a file system that keeps them apart.
  testing_support::WriteFile(dir / "Draw/House.VD", "upper");
  testing_support::WriteFile(dir / "Draw/house.vd", "exact");
  testing_support::WriteFile(dir / "Draw/Tree.vd", "tree");
  EXPECT_EQ(pc::HostPath(dir.path() + "/draw/house.vd"), dir.path() + "/Draw/house.vd");
  // Backslashes count as separators, and each part of the path takes the spelling it has on the
  // disk.
  EXPECT_EQ(pc::HostPath(dir.path() + "\\draw\\TREE.VD"), dir.path() + "/Draw/Tree.vd");
  // Only the existing folder is respelled; a last part that matches nothing keeps the case it was
  // given, ready for a create.
  EXPECT_EQ(pc::HostPath(dir.path() + "/draw/new.plt"), dir.path() + "/Draw/new.plt");
  // CP866 names reach the file system in UTF-8.
  EXPECT_EQ(pc::HostPath("\x84\xAE\xAC.vd"), "Дом.vd");
  // A name that came unchanged because CP866 lacks one of its characters stays as it is.
  EXPECT_EQ(pc::HostPath("日本.vd"), "日本.vd");
}

TEST(DosFiles, CreateWriteReadLengthClose) {
  ScratchDir dir;
  int16_t h;
  ASSERT_EQ(pc::DosCreate(dir / "a.plt", &h), pc::kDosOk);
  // DOS keeps handles 0 to 4 for the standard devices, so a program's own files start at 5.
  EXPECT_GE(h, 5);
  uint16_t done;
  EXPECT_EQ(pc::DosWrite(h, "hello", 5, &done), pc::kDosOk);
  EXPECT_EQ(done, 5);
  EXPECT_EQ(pc::DosClose(h), pc::kDosOk);
  // The first close gave the handle back, so the second finds nothing behind it.
  EXPECT_EQ(pc::DosClose(h), pc::kDosInvalidHandle);

  ASSERT_EQ(pc::DosOpen(dir / "A.PLT", &h), pc::kDosOk);
  int32_t length;
  EXPECT_EQ(pc::DosFileLength(h, &length), pc::kDosOk);
  EXPECT_EQ(length, 5);
  char buf[8];
  // Asking for 8 bytes of a 5-byte file is no error: the result is still kDosOk, and only the
  // count tells that the end was met.
  EXPECT_EQ(pc::DosRead(h, buf, 8, &done), pc::kDosOk);
  EXPECT_EQ(done, 5);
  EXPECT_EQ(pc::DosClose(h), pc::kDosOk);

  // Creating again truncates, and finds the file whatever the case.
  ASSERT_EQ(pc::DosCreate(dir / "A.plt", &h), pc::kDosOk);
  pc::DosClose(h);
  EXPECT_EQ(testing_support::ReadFile(dir / "a.plt"), "");
}

TEST(DosFiles, RefusesWhatCannotBeOpened) {
  ScratchDir dir;
  int16_t h;
  EXPECT_EQ(pc::DosOpen(dir / "missing.vd", &h), pc::kDosFileNotFound);
  EXPECT_EQ(pc::DosOpen(dir.path(), &h), pc::kDosAccessDenied);  // a directory
  // A missing folder has its own code, apart from the one for a missing file in a folder that
  // exists.
  EXPECT_EQ(pc::DosCreate(dir / "no/such/dir/x.plt", &h), pc::kDosPathNotFound);
  uint16_t done;
  char b;
  // 42 lies above 19, the highest handle there is.
  EXPECT_EQ(pc::DosRead(42, &b, 1, &done), pc::kDosInvalidHandle);
}

TEST(DosFiles, HandlesRunOutAndComeBack) {
  ScratchDir dir;
  testing_support::WriteFile(dir / "f", "x");
  std::vector<int16_t> open;
  int16_t h;
  while (pc::DosOpen(dir / "f", &h) == pc::kDosOk) open.push_back(h);
  // The table has 20 places and 5 are taken from the start, which leaves 15. A handle leaked by an
  // earlier test would make this count too small.
  EXPECT_EQ(open.size(), 15u);  // handles 5 to 19
  EXPECT_EQ(pc::DosOpen(dir / "f", &h), pc::kDosTooManyOpenFiles);
  for (int16_t each : open) pc::DosClose(each);
  ASSERT_EQ(pc::DosOpen(dir / "f", &h), pc::kDosOk);
  pc::DosClose(h);
}

// Lists a folder's names in sorted order, as directory_iterator promises none. Comparing the whole
// list also shows whether a helper file was left behind.
std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Each replacing writer gathers its bytes out of sight, and its close puts them in the target's
// place as a whole. The last close wins, not the last create: `second` closes first and gives 6
// bytes, then `first` replaces them with its 12.
TEST(DosFiles, TwoReplacingWritersNeverInterleave) {
  ScratchDir dir;
  testing_support::WriteFile(dir / "p.plt", "old");
  int16_t first, second;
  ASSERT_EQ(pc::DosCreateReplacing(dir / "p.plt", &first), pc::kDosOk);
  ASSERT_EQ(pc::DosCreateReplacing(dir / "P.PLT", &second), pc::kDosOk);
  uint16_t done;
  for (int i = 0; i < 3; ++i) {
    pc::DosWrite(first, "aaaa", 4, &done);
    pc::DosWrite(second, "bb", 2, &done);
  }
  EXPECT_EQ(testing_support::ReadFile(dir / "p.plt"), "old");  // nothing seen while they write
  EXPECT_EQ(pc::DosClose(second), pc::kDosOk);
  EXPECT_EQ(testing_support::ReadFile(dir / "p.plt"), "bbbbbb");
  EXPECT_EQ(pc::DosClose(first), pc::kDosOk);
  EXPECT_EQ(testing_support::ReadFile(dir / "p.plt"), "aaaaaaaaaaaa");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"p.plt"});
}

TEST(DosFiles, ReplacingWritesNewFilesAndFifosDirectly) {
  ScratchDir dir;
  // A new file should get the usual mode under the umask: 0666 without the bits of 027 is 0640.
  // The mask stays in force until after the close, so it covers the whole life of the handle.
  mode_t mask = umask(027);
  int16_t h;
  uint16_t done;
  ASSERT_EQ(pc::DosCreateReplacing(dir / "new.plt", &h), pc::kDosOk);
  pc::DosWrite(h, "new", 3, &done);
  EXPECT_EQ(pc::DosClose(h), pc::kDosOk);
  umask(mask);
  EXPECT_EQ(testing_support::ReadFile(dir / "new.plt"), "new");
  struct stat st;
  ASSERT_EQ(stat((dir / "new.plt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A FIFO stays a FIFO: its reader gets the bytes as they are written.
  ASSERT_EQ(mkfifo((dir / "fifo.plt").c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs its
  // own thread; without it the create below would hang.
  std::thread reader([&] { got = testing_support::ReadFile(dir / "fifo.plt"); });
  ASSERT_EQ(pc::DosCreateReplacing(dir / "fifo.plt", &h), pc::kDosOk);
  pc::DosWrite(h, "piped", 5, &done);
  EXPECT_EQ(pc::DosClose(h), pc::kDosOk);
  // The join has to come before `got` is looked at, since the reader thread writes it.
  reader.join();
  EXPECT_EQ(got, "piped");
  ASSERT_EQ(lstat((dir / "fifo.plt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(pc::DosCreateReplacing(dir / "no/such/x.plt", &h), pc::kDosPathNotFound);
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"fifo.plt", "new.plt"}));
}

// A replacing file that its program does not close itself never takes the
// old file's place: discarded, or ended by the program's end.
TEST(DosFiles, AReplacingFileNotClosedIsNotKept) {
  ScratchDir dir;
  testing_support::WriteFile(dir / "p.plt", "old");
  int16_t discarded, left_open, plain;
  ASSERT_EQ(pc::DosCreateReplacing(dir / "p.plt", &discarded), pc::kDosOk);
  // Both replacing handles aim at the same file, one for each way of ending without a close of its
  // own.
  ASSERT_EQ(pc::DosCreateReplacing(dir / "p.plt", &left_open), pc::kDosOk);
  ASSERT_EQ(pc::DosCreate(dir / "plain.plt", &plain), pc::kDosOk);
  uint16_t done;
  for (int16_t h : {discarded, left_open, plain}) pc::DosWrite(h, "new", 3, &done);
  EXPECT_EQ(pc::DosCloseDiscarding(discarded), pc::kDosOk);
  // Ends `left_open` and `plain` together. The first loses its bytes, while the second keeps them
  // because they went straight into the file.
  pc::DosCloseAll();
  EXPECT_EQ(testing_support::ReadFile(dir / "p.plt"), "old");
  EXPECT_EQ(testing_support::ReadFile(dir / "plain.plt"), "new");  // written in place
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"p.plt", "plain.plt"}));
}

TEST(DosFiles, SameFileAfterLinksAndCase) {
  ScratchDir dir;
  testing_support::WriteFile(dir / "a.vd", "a");
  testing_support::WriteFile(dir / "b.vd", "b");
  ASSERT_EQ(link((dir / "a.vd").c_str(), (dir / "hard").c_str()), 0);
  // A relative link target is looked up from the link's own folder, so the bare name is enough.
  ASSERT_EQ(symlink("a.vd", (dir / "soft").c_str()), 0);
  EXPECT_TRUE(pc::DosSameFile(dir / "a.vd", dir / "A.VD"));
  EXPECT_TRUE(pc::DosSameFile(dir / "a.vd", dir / "hard"));
  EXPECT_TRUE(pc::DosSameFile(dir / "soft", dir / "a.vd"));
  EXPECT_FALSE(pc::DosSameFile(dir / "a.vd", dir / "b.vd"));
  EXPECT_FALSE(pc::DosSameFile(dir / "a.vd", dir / "missing"));
}

TEST(DosFiles, FullDiskGivesAShortWrite) {
  int16_t h;
  ASSERT_EQ(pc::DosCreate("/dev/full", &h), pc::kDosOk);
  // /dev/full refuses each write for lack of space. DOS reports a full disk as success with a
  // short count, so callers must compare `done` with what they asked for; starting at 99 proves
  // that the call itself stored the 0.
  uint16_t done = 99;
  EXPECT_EQ(pc::DosWrite(h, "abc", 3, &done), pc::kDosOk);
  EXPECT_EQ(done, 0);
  pc::DosClose(h);
}

TEST(DosFiles, LastWriteTimeInLocalTime) {
  ScratchDir dir;
  testing_support::WriteFile(dir / "t.vd", "x");
  struct tm t = {};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 3;  // April
  t.tm_mday = 17;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 31;
  // Lets mktime work out whether summer time applies on that day; a fixed 0 could shift the hour
  // in some time zones.
  t.tm_isdst = -1;
  struct utimbuf times = {mktime(&t), mktime(&t)};
  ASSERT_EQ(utime((dir / "t.vd").c_str(), &times), 0);
  int16_t h;
  ASSERT_EQ(pc::DosOpen(dir / "t.vd", &h), pc::kDosOk);
  uint16_t date, time;
  ASSERT_EQ(pc::DosGetFileTime(h, &date, &time), pc::kDosOk);
  pc::DosClose(h);
  // A DOS date packs the years since 1980, the month from 1 and the day: 2024 gives 44, and April
  // is 4 here although tm_mon is 3.
  EXPECT_EQ(date, (44 << 9) | (4 << 5) | 17);
  // DOS keeps seconds in steps of two, so 31 becomes 15 and the odd second is lost.
  EXPECT_EQ(time, (13 << 11) | (45 << 5) | 15);
}

TEST(FarHeap, KeepsToItsLimit) {
  // Other code in the process may hold far memory already, so the limit and the checks are
  // relative to this figure.
  uint32_t before = pc::FarHeapInUse();
  pc::FarHeapSetLimit(before + 100);
  void* a = pc::FarAlloc(60);
  ASSERT_NE(a, nullptr);
  // 60 + 41 is one byte over the 100 allowed, while 60 + 40 below fills it exactly and must pass.
  EXPECT_EQ(pc::FarAlloc(41), nullptr);
  void* b = pc::FarAlloc(40);
  EXPECT_NE(b, nullptr);
  pc::FarFree(a);
  EXPECT_EQ(pc::FarHeapInUse(), before + 40);
  // With 40 bytes held, adding this size in 32 bits wraps round to 39, which would seem to fit.
  // The limit check must not be fooled by that.
  EXPECT_EQ(pc::FarAlloc(0xFFFFFFFFu), nullptr);
  pc::FarFree(b);
  EXPECT_EQ(pc::FarHeapInUse(), before);
  pc::FarHeapSetLimit(512 * 1024);
}

}  // namespace

// ---- Reads served from the read-ahead buffer ----

class DosReads : public testing::Test {
 protected:
  void SetUp() override {
    // The pattern repeats every 251 bytes, a prime, so data taken from a place that is wrong by a
    // power of two, such as a buffer's length, does not match by chance.
    for (int i = 0; i < 100000; ++i) content += static_cast<char>(i * 7 % 251);
    testing_support::WriteFile(file, content);
  }
  // Runs after a failed test too, so no handler or fault reaches the next one. A handle the test
  // has closed itself only gives kDosInvalidHandle here, which is ignored.
  void TearDown() override {
    pc::SetCriticalErrorHandler(nullptr);
    pc::ClearDosFaults();
    for (int16_t h : open_handles) pc::DosClose(h);
  }
  int16_t Open() {
    int16_t h = -1;
    EXPECT_EQ(pc::DosOpen(file, &h), pc::kDosOk);
    open_handles.push_back(h);
    return h;
  }
  // Reads up to `n` bytes and returns just those the call counted, so a short read shows as a
  // shorter string. Bytes counted but never stored would show as '?'.
  std::string Read(int16_t h, uint16_t n, uint16_t expected_result = pc::kDosOk) {
    std::string buffer(n, '?');
    uint16_t done = 0;
    EXPECT_EQ(pc::DosRead(h, buffer.data(), n, &done), expected_result);
    buffer.resize(done);
    return buffer;
  }

  ScratchDir dir;
  // Built from `dir`, so it must be declared after it: members are initialised in the order of
  // their declaration.
  const std::string file = dir / "d.vd";
  std::string content;
  std::vector<int16_t> open_handles;
};

TEST_F(DosReads, GiveTheFilesBytesInOrderWhateverTheSizesUpToItsEnd) {
  const std::vector<std::vector<uint16_t>> cases = {
      {2, 2, 2, 1, 3},
      {32767, 1, 2, 32768, 40000},   // across the buffer's ends, and past them at once
      {32768, 32768, 32768, 32768},  // the last read meets the end of the file short
      {1, 65535, 65535},             // the second read longer than what is left
      {40000, 3, 40000, 30000, 5, 0, 7},
  };
  for (const auto& sizes : cases) {
    const int16_t h = Open();
    std::size_t at = 0;
    for (uint16_t n : sizes) {
      // substr cuts the expected bytes at the end of the file. In the third case the fourth read
      // starts at 98304 and gets 1696 bytes instead of 32768.
      const std::string expected = content.substr(std::min(at, content.size()), n);
      EXPECT_EQ(Read(h, n), expected) << "a read of " << n << " at " << at;
      at += expected.size();
    }
    std::string rest;
    while (at + rest.size() < content.size()) rest += Read(h, 1000);
    EXPECT_EQ(rest, content.substr(at));
    EXPECT_EQ(Read(h, 10), "") << "at the end of the file";
  }
}

// Reading ahead moves the system's file position beyond the program's own, so asking for the
// length or the time must not disturb where the next read goes on.
TEST_F(DosReads, TheLengthLeavesThePositionWhereItWas) {
  const int16_t h = Open();
  EXPECT_EQ(Read(h, 10), content.substr(0, 10));
  int32_t length = 0;
  EXPECT_EQ(pc::DosFileLength(h, &length), pc::kDosOk);
  EXPECT_EQ(length, 100000);
  EXPECT_EQ(Read(h, 10), content.substr(10, 10));
  uint16_t date, time;
  EXPECT_EQ(pc::DosGetFileTime(h, &date, &time), pc::kDosOk);
  EXPECT_EQ(Read(h, 40000), content.substr(20, 40000));
}

TEST_F(DosReads, TwoReadersOfOneFileEachKeepTheirPlace) {
  const int16_t a = Open(), b = Open();
  EXPECT_EQ(Read(a, 3), content.substr(0, 3));
  EXPECT_EQ(Read(b, 5), content.substr(0, 5));
  EXPECT_EQ(Read(a, 4), content.substr(3, 4));
  pc::DosClose(a);
  EXPECT_EQ(Read(b, 2), content.substr(5, 2));
}

TEST_F(DosReads, SeeWhatIsWrittenToTheFileThroughAnotherHandle) {
  const int16_t h = Open();
  EXPECT_EQ(Read(h, 10), content.substr(0, 10));
  int16_t w = -1;
  ASSERT_EQ(pc::DosCreate(file, &w), pc::kDosOk);  // truncates the file
  // Bytes read ahead before the truncation must not be served any more. The reader's position
  // stays at 10, beyond the new end.
  EXPECT_EQ(Read(h, 4), "") << "the file is empty now";
  uint16_t done = 0;
  ASSERT_EQ(pc::DosWrite(w, "ABCDEFGHIJKLMNOPQRST", 20, &done), pc::kDosOk);
  EXPECT_EQ(Read(h, 5), "KLMNO") << "read on from position 10";
  // These land at 20 to 22. The reader is at 15 and asks for 10 bytes, but gets the 8 that are
  // there.
  ASSERT_EQ(pc::DosWrite(w, "UVW", 3, &done), pc::kDosOk);
  EXPECT_EQ(Read(h, 10), "PQRSTUVW");
  pc::DosClose(w);
}

TEST_F(DosReads, SeeBytesWrittenOverWhatTheyHaveReadAhead) {
  int16_t first = -1, second = -1;
  ASSERT_EQ(pc::DosCreate(file, &first), pc::kDosOk);
  ASSERT_EQ(pc::DosCreate(file, &second), pc::kDosOk);
  uint16_t done = 0;
  ASSERT_EQ(pc::DosWrite(second, "ABCDEFGHIJKLMNOPQRST", 20, &done), pc::kDosOk);
  const int16_t h = Open();
  EXPECT_EQ(Read(h, 5), "ABCDE");
  // `first` has written nothing yet, so its position is still 0 although `second` has made the
  // file 20 bytes long.
  ASSERT_EQ(pc::DosWrite(first, "0123456789", 10, &done), pc::kDosOk);  // over bytes 0 to 9
  EXPECT_EQ(Read(h, 10), "56789KLMNO");
  pc::DosClose(first);
  pc::DosClose(second);
}

TEST_F(DosReads, SeeWhatAProgramRunMeanwhileChanged) {
  const int16_t h = Open();
  EXPECT_EQ(Read(h, 10), content.substr(0, 10));
  // With bs=1 the seek counts in bytes, so XYZ lands on bytes 12 to 14, and notrunc keeps the rest
  // of the file.
  const std::string script = "printf XYZ | dd of='" + file + "' bs=1 seek=12 conv=notrunc 2>/dev/null";
  ASSERT_EQ(pc::DosRunProgram("sh", {"-c", script}), 0);
  EXPECT_EQ(Read(h, 6), content.substr(10, 2) + "XYZ" + content.substr(15, 1));
}

TEST_F(DosReads, GoOnWhenTheFileVanishesOrIsReplaced) {
  const int16_t h = Open();
  EXPECT_EQ(Read(h, 10), content.substr(0, 10));
  // An unlinked file lives on until its last handle is closed, so the reader goes on through the
  // old bytes. The file written below under the same name is a different one.
  ASSERT_EQ(unlink(file.c_str()), 0);
  EXPECT_EQ(Read(h, 40000), content.substr(10, 40000));
  testing_support::WriteFile(file, "another file");
  EXPECT_EQ(Read(h, 40000), content.substr(40010, 40000)) << "the open file is the old one";
  EXPECT_EQ(Read(h, 40000), content.substr(80010));
}

// Handlers with a fixed answer. Ignoring turns the failed read into a successful one of zero
// bytes; failing gives the program kDosFailOnCriticalError.
int IgnoreErrors(uint8_t, uint16_t) { return pc::kCriticalIgnore; }
int FailErrors(uint8_t, uint16_t) { return pc::kCriticalFail; }
int critical_calls = 0;
int CountAndIgnore(uint8_t, uint16_t) {
  ++critical_calls;
  return pc::kCriticalIgnore;
}

TEST_F(DosReads, AnErrorMetMidFileComesAtTheReadThatMeetsIt) {
  // The fault stands for the part of the disk the next read reaches.
  struct Case {
    pc::CriticalErrorHook handler;
    uint16_t result;
    std::string bytes;  // of the read of 5 that meets the error
  } cases[] = {
      {nullptr, pc::kDosGeneralFailure, ""},
      {FailErrors, pc::kDosFailOnCriticalError, ""},
      {IgnoreErrors, pc::kDosOk, std::string(5, '\0')},
  };
  for (const Case& c : cases) {
    pc::SetCriticalErrorHandler(c.handler);
    const int16_t h = Open();
    EXPECT_EQ(Read(h, 10), content.substr(0, 10));
    // Injected after the first read, so the error must neither spoil the 10 bytes already given
    // nor outlast the one read it is meant for.
    pc::InjectDosFault(pc::DosOperation::kRead, EIO, 1);
    EXPECT_EQ(Read(h, 5, c.result), c.bytes);
    // An ignored read moved past its bytes; a failed one moved nothing.
    const std::size_t at = c.result == pc::kDosOk ? 15 : 10;
    EXPECT_EQ(Read(h, 40000), content.substr(at, 40000));
  }
}

TEST_F(DosReads, TheHandlerIsAskedOnceForEachFailingRead) {
  pc::SetCriticalErrorHandler(CountAndIgnore);
  critical_calls = 0;
  const int16_t h = Open();
  for (int i = 0; i < 100; ++i) Read(h, 2);
  EXPECT_EQ(critical_calls, 0);
  pc::InjectDosFault(pc::DosOperation::kRead, EIO, 2);
  Read(h, 2);
  Read(h, 2);
  Read(h, 2);
  EXPECT_EQ(critical_calls, 2);
  // 100 reads of 2 come to 200, and the three after them add 6. The two ignored errors count as
  // well, since an ignored read moves on.
  EXPECT_EQ(Read(h, 2), content.substr(206, 2));
}
