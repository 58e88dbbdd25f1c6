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
  testing_support::WriteFile(dir / "Draw/House.VD", "upper");
  testing_support::WriteFile(dir / "Draw/house.vd", "exact");
  testing_support::WriteFile(dir / "Draw/Tree.vd", "tree");
  EXPECT_EQ(pc::HostPath(dir.path() + "/draw/house.vd"), dir.path() + "/Draw/house.vd");
  EXPECT_EQ(pc::HostPath(dir.path() + "\\draw\\TREE.VD"), dir.path() + "/Draw/Tree.vd");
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
  EXPECT_GE(h, 5);
  uint16_t done;
  EXPECT_EQ(pc::DosWrite(h, "hello", 5, &done), pc::kDosOk);
  EXPECT_EQ(done, 5);
  EXPECT_EQ(pc::DosClose(h), pc::kDosOk);
  EXPECT_EQ(pc::DosClose(h), pc::kDosInvalidHandle);

  ASSERT_EQ(pc::DosOpen(dir / "A.PLT", &h), pc::kDosOk);
  int32_t length;
  EXPECT_EQ(pc::DosFileLength(h, &length), pc::kDosOk);
  EXPECT_EQ(length, 5);
  char buf[8];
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
  EXPECT_EQ(pc::DosCreate(dir / "no/such/dir/x.plt", &h), pc::kDosPathNotFound);
  uint16_t done;
  char b;
  EXPECT_EQ(pc::DosRead(42, &b, 1, &done), pc::kDosInvalidHandle);
}

TEST(DosFiles, HandlesRunOutAndComeBack) {
  ScratchDir dir;
  testing_support::WriteFile(dir / "f", "x");
  std::vector<int16_t> open;
  int16_t h;
  while (pc::DosOpen(dir / "f", &h) == pc::kDosOk) open.push_back(h);
  EXPECT_EQ(open.size(), 15u);  // handles 5 to 19
  EXPECT_EQ(pc::DosOpen(dir / "f", &h), pc::kDosTooManyOpenFiles);
  for (int16_t each : open) pc::DosClose(each);
  ASSERT_EQ(pc::DosOpen(dir / "f", &h), pc::kDosOk);
  pc::DosClose(h);
}

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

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
  std::thread reader([&] { got = testing_support::ReadFile(dir / "fifo.plt"); });
  ASSERT_EQ(pc::DosCreateReplacing(dir / "fifo.plt", &h), pc::kDosOk);
  pc::DosWrite(h, "piped", 5, &done);
  EXPECT_EQ(pc::DosClose(h), pc::kDosOk);
  reader.join();
  EXPECT_EQ(got, "piped");
  ASSERT_EQ(lstat((dir / "fifo.plt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(pc::DosCreateReplacing(dir / "no/such/x.plt", &h), pc::kDosPathNotFound);
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"fifo.plt", "new.plt"}));
}

TEST(DosFiles, SameFileAfterLinksAndCase) {
  ScratchDir dir;
  testing_support::WriteFile(dir / "a.vd", "a");
  testing_support::WriteFile(dir / "b.vd", "b");
  ASSERT_EQ(link((dir / "a.vd").c_str(), (dir / "hard").c_str()), 0);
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
  t.tm_isdst = -1;
  struct utimbuf times = {mktime(&t), mktime(&t)};
  ASSERT_EQ(utime((dir / "t.vd").c_str(), &times), 0);
  int16_t h;
  ASSERT_EQ(pc::DosOpen(dir / "t.vd", &h), pc::kDosOk);
  uint16_t date, time;
  ASSERT_EQ(pc::DosGetFileTime(h, &date, &time), pc::kDosOk);
  pc::DosClose(h);
  EXPECT_EQ(date, (44 << 9) | (4 << 5) | 17);
  EXPECT_EQ(time, (13 << 11) | (45 << 5) | 15);
}

TEST(FarHeap, KeepsToItsLimit) {
  uint32_t before = pc::FarHeapInUse();
  pc::FarHeapSetLimit(before + 100);
  void* a = pc::FarAlloc(60);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pc::FarAlloc(41), nullptr);
  void* b = pc::FarAlloc(40);
  EXPECT_NE(b, nullptr);
  pc::FarFree(a);
  EXPECT_EQ(pc::FarHeapInUse(), before + 40);
  EXPECT_EQ(pc::FarAlloc(0xFFFFFFFFu), nullptr);
  pc::FarFree(b);
  EXPECT_EQ(pc::FarHeapInUse(), before);
  pc::FarHeapSetLimit(512 * 1024);
}

}  // namespace
