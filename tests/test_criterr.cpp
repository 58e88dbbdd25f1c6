// Device errors met by the DOS file services: the handler's dialog and its
// answers (retry, ignore, leave), the remembered choice, the one-button form
// in a graphics mode, message 16 for a device that is no disk; and the ends
// that Ctrl+Break takes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/settings.h"
#include "converter/criterr.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "dosgraphics/keyabort.h"
#include "dosgraphics/video.h"
#include "pc/base/codepage.h"
#include "pc/host/program.h"
#include "pc/machine/ctrlbreak.h"
#include "pc/machine/dos.h"
#include "pc/machine/frontend.h"
#include "pc/machine/interrupts.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/video.h"
#include "tests/kit_harness.h"
#include "tests/support.h"

namespace {

using kit_harness::AttrAt;
using kit_harness::CharAt;
using kit_harness::FillScreen;
using kit_harness::hand;
using kit_harness::Screen;
using kit_harness::TextAt;
using kit_harness::Type;
using kit_harness::WholeScreen;
using pc::DosOperation;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

using kit_harness::Cp866;

// The labels as the dialog writes them, with the Latin p (70h) inside.
const std::string kLeave = Cp866("Выйти в DOS");
const std::string kRetry = Cp866("Повтоpить");
// The spaces belong to the label and bring it to 15 characters.
const std::string kIgnore = Cp866("  Игноpиpовать ");

// Screen positions count from 1, which leaves x = 0 free to mean that nothing was found.
struct Place {
  int x = 0, y = 0;
};
// Where a text stands on the screen; x 0 when nowhere.
Place Find(const Screen& s, const std::string& text) {
  const int n = static_cast<int>(text.size());
  // The scan goes row by row and returns the first match; the bound on x keeps the text from
  // running past column 80.
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x + n - 1 <= 80; ++x)
      if (TextAt(s, x, y, n) == text) return {x, y};
  return {};
}

// The label of the button shown selected.
std::string Selected(const Screen& s) {
  for (const std::string* label : {&kLeave, &kRetry, &kIgnore}) {
    const Place p = Find(s, *label);
    // Attribute 0x30 marks the selected button. A label that is missing from the screen is
    // skipped, since its x is 0.
    if (p.x && AttrAt(s, p.x, p.y) == 0x30) return *label;
  }
  return "";
}

// The drive is a plain letter, so it is added after the conversion.
std::string DialogLine(int code, char drive) {
  return Cp866("Ошибка аппаpатуpы: код=" + std::to_string(code) + ", диск=") + drive;
}

// Gives each test an installed critical error handler, a file of 100 known bytes and a picture of
// the filled screen. A test injects an error, scripts the keys that answer the dialog and then
// calls a DOS service; the pictures taken meanwhile show what the user saw, and comparing with the
// first picture shows that the screen was restored.
class CriticalErrors : public kit_harness::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ConverterSettings.BatchMode = 0;
    // The remembered answer outlives a dialog and decides which button is selected first, so each
    // test starts from 0, which selects Ignore.
    LastCriticalAction = 0;
    pc::ClearDosFaults();
    InstallCriticalErrorHandler();
    // The letters a to z repeat, so the text returned by a read shows from which file position it
    // came.
    for (int i = 0; i < 100; ++i) data += static_cast<char>('a' + i % 26);
    WriteFile(file, data);
    FillScreen();
    before = WholeScreen();
  }
  void TearDown() override {
    // The handler and the leftover errors go first, so that closing the handles below cannot open
    // a dialog.
    pc::SetCriticalErrorHandler(nullptr);
    pc::ClearDosFaults();
    for (int16_t h : open_handles) pc::DosClose(h);
    KitTest::TearDown();
  }
  int16_t Open(const std::string& name) {
    int16_t h = -1;
    EXPECT_EQ(pc::DosOpen(name, &h), pc::kDosOk) << name;
    open_handles.push_back(h);
    return h;
  }
  int16_t Create(const std::string& name) {
    int16_t h = -1;
    EXPECT_EQ(pc::DosCreate(name, &h), pc::kDosOk) << name;
    open_handles.push_back(h);
    return h;
  }
  std::string Read(int16_t h, uint16_t n, uint16_t expected_result = pc::kDosOk) {
    std::string buffer(n, '?');
    // The buffer is cut to the count the service reports; a byte counted but not stored would show
    // as a question mark.
    uint16_t done = 0;
    EXPECT_EQ(pc::DosRead(h, buffer.data(), n, &done), expected_result);
    buffer.resize(done);
    return buffer;
  }

  ScratchDir scratch;
  const std::string file = scratch / "house.vd";
  std::string data;
  std::vector<int16_t> open_handles;
  Screen before;
};

TEST_F(CriticalErrors, TheDialogFirstOffersIgnore) {
  const int16_t h = Open(file);
  pc::InjectDosFault(DosOperation::kRead, EIO, 1);
  // An empty first entry is followed by one group of keys for each expected dialog, so here one
  // picture should be taken.
  Type({"", "Enter"});
  Read(h, 10);
  ASSERT_EQ(hand.pictures.size(), 1u);
  const Screen& shown = hand.pictures[0].screen;
  // Three labels, the longest 15: a window 56 wide from column 13, rows 9 to 18.
  EXPECT_EQ(TextAt(shown, 34, 11, 16), "Hardware ERROR !");
  EXPECT_EQ(TextAt(shown, 41, 12, 1), " ");
  EXPECT_EQ(Find(shown, DialogLine(11, 'C')).y, 13) << "a read fault on drive C";
  EXPECT_EQ(AttrAt(shown, 34, 11), 0x4F);
  // 218 and 217 are the upper left and lower right corners of a single-line frame.
  EXPECT_EQ(CharAt(shown, 13, 9), 218);
  EXPECT_EQ(CharAt(shown, 69, 18), 217);
  for (const std::string* label : {&kLeave, &kRetry, &kIgnore}) EXPECT_EQ(Find(shown, *label).y, 16);
  EXPECT_LT(Find(shown, kLeave).x, Find(shown, kRetry).x);
  EXPECT_LT(Find(shown, kRetry).x, Find(shown, kIgnore).x);
  EXPECT_EQ(Selected(shown), kIgnore);
  // The sixth character of the label is the Latin p, not the Russian letter that looks the same.
  EXPECT_EQ(kRetry[5], 0x70);
  EXPECT_EQ(WholeScreen(), before) << "the dialog gives the screen back";
  EXPECT_EQ(LastCriticalAction, 0);
}

TEST_F(CriticalErrors, RetryRepeatsTheOperationAndIsOfferedFirstNextTime) {
  const int16_t h = Open(file);
  // Two errors: the first attempt and the first retry fail, and the second retry gets through.
  // Left moves from Ignore to Retry in the first dialog; in the second, Enter alone is enough
  // because Retry is already selected.
  pc::InjectDosFault(DosOperation::kRead, EIO, 2);
  Type({"", "Left Enter", "Enter"});
  EXPECT_EQ(Read(h, 30), data.substr(0, 30));
  ASSERT_EQ(hand.pictures.size(), 2u) << "the retry met the fault again";
  EXPECT_EQ(Selected(hand.pictures[0].screen), kIgnore);
  EXPECT_EQ(Selected(hand.pictures[1].screen), kRetry);
  EXPECT_EQ(LastCriticalAction, 1);
  // The failed attempts did not move the file position: after the 30 bytes of the retried read,
  // this one begins at 30.
  EXPECT_EQ(Read(h, 10), data.substr(30, 10));
  // The next error starts from the remembered choice too.
  pc::InjectDosFault(DosOperation::kRead, EIO, 1);
  Type({"", "Enter"});
  EXPECT_EQ(Read(h, 10), data.substr(40, 10));
  ASSERT_EQ(hand.pictures.size(), 1u);
  EXPECT_EQ(Selected(hand.pictures[0].screen), kRetry);
  EXPECT_EQ(WholeScreen(), before);
}

TEST_F(CriticalErrors, RetryOfAWriteWritesEverything) {
  const std::string out = scratch / "house.plt";
  const int16_t h = Create(out);
  pc::InjectDosFault(DosOperation::kWrite, ENOSPC, 1);
  Type({"", "Left Enter"});
  uint16_t done = 0;
  EXPECT_EQ(pc::DosWrite(h, "SC .03937", 9, &done), pc::kDosOk);
  // The count covers the whole request, as if the write had succeeded the first time.
  EXPECT_EQ(done, 9);
  ASSERT_EQ(hand.pictures.size(), 1u);
  EXPECT_EQ(Find(hand.pictures[0].screen, DialogLine(10, 'C')).y, 13) << "a write fault";
  EXPECT_EQ(pc::DosClose(h), pc::kDosOk);
  // The handle is already closed here, so TearDown must not close that number again.
  open_handles.clear();
  EXPECT_EQ(ReadFile(out), "SC .03937");
}

// Ignore: the operation counts as done and the file position moves past it.
TEST_F(CriticalErrors, IgnoreGoesOnAsIfItHadSucceeded) {
  const int16_t h = Open(file);
  EXPECT_EQ(Read(h, 10), data.substr(0, 10));
  pc::InjectDosFault(DosOperation::kRead, EIO, 1);
  Type({"", "Enter"});
  // The ignored read reports all 20 bytes, filled with zeros, and moves the position from 10 to
  // 30, where the next read goes on.
  EXPECT_EQ(Read(h, 20), std::string(20, '\0'));
  EXPECT_EQ(Read(h, 5), data.substr(30, 5));

  const std::string out = scratch / "house.plt";
  const int16_t w = Create(out);
  uint16_t done = 0;
  EXPECT_EQ(pc::DosWrite(w, "abc", 3, &done), pc::kDosOk);
  pc::InjectDosFault(DosOperation::kWrite, EIO, 1);
  Type({"", "Enter"});
  EXPECT_EQ(pc::DosWrite(w, "defg", 4, &done), pc::kDosOk);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(pc::DosWrite(w, "hi", 2, &done), pc::kDosOk);
  // The ignored write leaves a gap of its own length: 3 bytes written, 4 skipped that read back as
  // zeros, then 2 more.
  EXPECT_EQ(ReadFile(out), std::string("abc") + std::string(4, '\0') + "hi");
  EXPECT_EQ(LastCriticalAction, 0);
}

TEST_F(CriticalErrors, EscIsNoAnswer) {
  const int16_t h = Open(file);
  pc::InjectDosFault(DosOperation::kRead, EIO, 1);
  // Neither Esc counts as a choice or moves the selection, so Left still goes from Ignore to Retry
  // in the third dialog.
  Type({"", "Esc", "Esc", "Left Enter"});
  EXPECT_EQ(Read(h, 10), data.substr(0, 10));
  EXPECT_EQ(hand.pictures.size(), 3u) << "the dialog came back after each Esc";
  EXPECT_EQ(LastCriticalAction, 1);
}

// An open or create the user lets go cannot give a handle: it fails.
TEST_F(CriticalErrors, OpeningAndCreating) {
  // The drive in the dialog comes from the letter in the name, shown in upper case, while a host
  // path counts as drive C. In the last row three steps to the right lead round all three buttons
  // back to Ignore, and the create then fails.
  const struct {
    DosOperation operation;
    int error;
    std::string name;
    const char* keys;
    int code;
    char drive;
    uint16_t result;
  } cases[] = {
      {DosOperation::kOpen, ENOMEDIUM, "A:\\HOUSE.VD", "Enter", 2, 'A', pc::kDosFailOnCriticalError},
      {DosOperation::kOpen, ENXIO, "b:house.vd", "Enter", 2, 'B', pc::kDosFailOnCriticalError},
      {DosOperation::kOpen, EIO, file, "Left Enter", 12, 'C', pc::kDosOk},
      {DosOperation::kCreate, EROFS, scratch / "new.plt", "Left Enter", 0, 'C', pc::kDosOk},
      {DosOperation::kCreate, EROFS, scratch / "new.plt", "Right Right Right Enter", 0, 'C',
       pc::kDosFailOnCriticalError},
  };
  for (const auto& c : cases) {
    // A retry in an earlier case would be remembered and change the button from which the scripted
    // keys start.
    LastCriticalAction = 0;
    pc::InjectDosFault(c.operation, c.error, 1);
    Type({"", c.keys});
    int16_t h = -1;
    const uint16_t result =
        c.operation == DosOperation::kOpen ? pc::DosOpen(c.name, &h) : pc::DosCreate(c.name, &h);
    EXPECT_EQ(result, c.result) << c.name;
    if (result == pc::kDosOk) pc::DosClose(h);
    ASSERT_EQ(hand.pictures.size(), 1u) << c.name;
    EXPECT_NE(Find(hand.pictures[0].screen, DialogLine(c.code, c.drive)).x, 0) << c.name;
    EXPECT_EQ(WholeScreen(), before) << c.name;
  }
}

// /dev/full is a character device: its full "disk" is no disk error.
TEST_F(CriticalErrors, ADeviceThatIsNoDiskGivesMessage16AndTheOperationFails) {
  const int16_t h = Create("/dev/full");
  // Installed so that its removal can be seen below: the message must be answered through the
  // ordinary keyboard, not the preview's handler.
  InstallKeyHandler();
  LastCriticalAction = 1;
  Type({"", "Esc"});
  // A value other than 0, so that the zero expected below must have been stored by the call.
  uint16_t done = 7;
  EXPECT_EQ(pc::DosWrite(h, "x", 1, &done), pc::kDosFailOnCriticalError);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(hand.pictures.size(), 1u);
  const std::string_view text = MessageText(16);
  EXPECT_EQ(Find(hand.pictures[0].screen, std::string(text)).y, 11);
  EXPECT_EQ(Find(hand.pictures[0].screen, kRetry).x, 0) << "no dialog";
  EXPECT_NE(pc::GetVector(9), PreviewKeyHandler) << "the keyboard vector is back";
  // The message offers no choice between actions, so the remembered one stays at retry.
  EXPECT_EQ(LastCriticalAction, 1);
  EXPECT_EQ(WholeScreen(), before);
}

// Without the handler (batch work) the errors are the operations' own.
TEST_F(CriticalErrors, WithoutAHandlerTheErrorStands) {
  pc::SetCriticalErrorHandler(nullptr);
  const int16_t h = Open(file);
  pc::InjectDosFault(DosOperation::kRead, EIO, 1);
  // With nobody to ask, the read returns the error code at once and no dialog touches the screen.
  Read(h, 10, pc::kDosGeneralFailure);
  const int16_t w = Create(scratch / "house.plt");
  pc::InjectDosFault(DosOperation::kWrite, ENOSPC, 1);
  uint16_t done = 9;
  EXPECT_EQ(pc::DosWrite(w, "abc", 3, &done), pc::kDosOk) << "a full disk gives a short count";
  EXPECT_EQ(done, 0);
  pc::InjectDosFault(DosOperation::kCreate, EROFS, 1);
  int16_t other = -1;
  EXPECT_EQ(pc::DosCreate(scratch / "other.plt", &other), pc::kDosAccessDenied);
  EXPECT_EQ(WholeScreen(), before);
}

// Faults count down: each call meets one until none is left.
TEST_F(CriticalErrors, InjectedFaultsCountDown) {
  pc::SetCriticalErrorHandler(nullptr);
  // Two errors are queued, so the third open of the same file succeeds.
  pc::InjectDosFault(DosOperation::kOpen, EIO, 2);
  int16_t h = -1;
  EXPECT_EQ(pc::DosOpen(file, &h), pc::kDosGeneralFailure);
  EXPECT_EQ(pc::DosOpen(file, &h), pc::kDosGeneralFailure);
  EXPECT_EQ(pc::DosOpen(file, &h), pc::kDosOk);
  open_handles.push_back(h);
  pc::InjectDosFault(DosOperation::kOpen, EIO, 1);
  // Clearing drops the error just queued before any open has met it.
  pc::ClearDosFaults();
  int16_t again = -1;
  EXPECT_EQ(pc::DosOpen(file, &again), pc::kDosOk);
  open_handles.push_back(again);
}

// ---- Leaving ----

using CriticalErrorsDeathTest = CriticalErrors;

// The program ends at once, its start screen not put back.
TEST_F(CriticalErrorsDeathTest, LeaveEndsTheProgram) {
  // The death test body runs in a child process, so its last screen reaches this process through
  // the snapshot file.
  const std::string snapshot = scratch / "end.txt";
  // Two ways to the Leave button: Home goes there directly, and Right wraps round from Ignore.
  // Both Enter and Space press it. Leaving ends with code 3; the exit with 1 would mean that the
  // read had returned.
  for (const char* keys : {"Home Enter", "Right Space"}) {
    EXPECT_EXIT(
        {
          setenv("VD_SNAPSHOT", snapshot.c_str(), 1);
          pc::ConnectHost();
          StartScreen.saved = true;
          for (int i = 0; i < 2000; ++i) StartScreen.cells[i * 2] = 'Z';
          for (int i = 0; i < 2000; ++i) pc::TextMemory()[i * 2] = 'Q';
          const int16_t h = Open(file);
          pc::InjectDosFault(DosOperation::kRead, EIO, 1);
          Type({keys});
          Read(h, 10);
          std::exit(1);
        },
        ::testing::ExitedWithCode(3), "")
        << keys;
    const std::string end = ReadFile(snapshot);
    // Q fills the working screen and Z the saved start screen. Finding Q and no Z proves that the
    // saved screen was not written back.
    EXPECT_NE(end.find("QQQQ"), std::string::npos) << keys;
    EXPECT_EQ(end.find('Z'), std::string::npos) << keys;
  }
}

// In a graphics mode the error turns the screen to text with the one button.
bool OneButtonThenEnter(int) {
  // Called while the dialog waits for a key, still inside the child process. A wrong picture ends
  // the child with 9, which the death test tells apart from the expected 3; a right one scripts
  // the Enter that presses Leave.
  const Screen s = WholeScreen();
  const bool right = pc::VideoMode() == 3 && Selected(s) == kLeave && Find(s, kRetry).x == 0 &&
                     Find(s, kIgnore).x == 0 && Find(s, "Hardware ERROR !").x != 0;
  if (!right) std::_Exit(9);
  pc::SetScriptedKeys("Enter");
  return true;
}
void Nothing() {}
const pc::Frontend kOneButtonFrontend = {"one button", Nothing, OneButtonThenEnter, Nothing, false};

TEST_F(CriticalErrorsDeathTest, InAGraphicsModeOnlyLeaveIsOffered) {
  // Retry is remembered on purpose: the dialog must select Leave all the same, since that is the
  // only button shown.
  LastCriticalAction = 1;
  EXPECT_EXIT(
      {
        const int16_t h = Open(file);
        ASSERT_EQ(SetGraphicsMode(VGAHI), VGAHI);
        pc::SetFrontend(&kOneButtonFrontend);
        pc::InjectDosFault(DosOperation::kRead, EIO, 1);
        Read(h, 10);
        std::exit(1);
      },
      ::testing::ExitedWithCode(3), "");
}

// ---- Ctrl+Break ----

int GoOn() { return 1; }

// An exit code tells each path apart. With RestoreKeyVector as handler the break ends the program
// with 0, and without a handler with 3; the exit with 1 after it would mean that the break had
// returned. GoOn returns 1, which lets the program continue, so its own exit with 7 is reached.
TEST(CtrlBreakDeathTest, TheHandlerDecidesTheEnd) {
  EXPECT_EXIT(
      {
        pc::SetCtrlBreakHandler(RestoreKeyVector);
        InstallKeyHandler();
        pc::CtrlBreak();
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        pc::SetCtrlBreakHandler(nullptr);
        pc::CtrlBreak();
        std::exit(1);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(
      {
        pc::SetCtrlBreakHandler(GoOn);
        pc::CtrlBreak();
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
