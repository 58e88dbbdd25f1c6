#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/machine/bus.h"
#include "pc/machine/frontend.h"
#include "pc/machine/interrupts.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/memory.h"
#include "pc/machine/timer.h"
#include "tests/support.h"

namespace {

pc::Registers Keyboard(uint8_t function, uint16_t cx = 0) {
  pc::Registers r;
  r.ax = static_cast<uint16_t>(function << 8);
  r.cx = cx;
  pc::Int16(r);
  return r;
}

uint16_t ReadKey() { return Keyboard(0x00).ax; }

// The key waiting, or -1.
int KeyWaiting() {
  pc::Registers r = Keyboard(0x01);
  return r.zero_flag ? -1 : r.ax;
}

// A frontend that may yet give keys but has none now: a key test finds the
// buffer empty instead of ending the program. A read would wait for ever:
// that fails the test and gets a key no test expects.
constexpr uint16_t kNoKey = 0xFFFF;
bool MoreMayCome(int timeout_ms) {
  if (timeout_ms < 0) {
    ADD_FAILURE() << "a key read found no key";
    pc::PressKey(kNoKey);
  }
  return true;
}
void Nothing() {}
const pc::Frontend kPatient = {"patient", Nothing, MoreMayCome, Nothing, false};

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetKeyboard();
    pc::SetScriptedKeys("");
    pc::SetFrontend(&kPatient);
  }
  void TearDown() override {
    pc::SetFrontend(nullptr);
    pc::ResetKeyboard();
  }
};

// ---- The key buffer ----

TEST_F(KeyboardTest, KeysWaitInOrderAndATestLeavesThemThere) {
  pc::PressKey(0x1E61);
  pc::PressKey(0x3B00);
  pc::PressKey(0x011B);
  EXPECT_EQ(KeyWaiting(), 0x1E61);
  EXPECT_EQ(KeyWaiting(), 0x1E61);
  EXPECT_EQ(ReadKey(), 0x1E61);
  EXPECT_EQ(ReadKey(), 0x3B00);
  EXPECT_EQ(KeyWaiting(), 0x011B);
  EXPECT_EQ(ReadKey(), 0x011B);
  // The buffer lives in the BIOS data area: head and tail meet again.
  EXPECT_EQ(pc::ReadMemory(0x40, 0x1A), pc::ReadMemory(0x40, 0x1C));
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeysAndWrapsAround) {
  for (int round = 0; round < 3; ++round) {
    for (uint16_t i = 0; i < 20; ++i) pc::PressKey(static_cast<uint16_t>(0x1E00 | ('a' + i)));
    for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(ReadKey(), 0x1E00 | ('a' + i)) << "round " << round;
    pc::PressKey(0x1C0D);
    EXPECT_EQ(ReadKey(), 0x1C0D);  // the five keys past a full buffer were lost
  }
  // Function 05h stores a key, and says when the buffer is full.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Keyboard(0x05, 0x2C7A).al(), 0);
  EXPECT_EQ(Keyboard(0x05, 0x2C7A).al(), 1);
}

TEST_F(KeyboardTest, ShiftStateComesFromTheBiosDataArea) {
  pc::SetShiftState(pc::kShiftAlt | pc::kShiftLeft);
  EXPECT_EQ(Keyboard(0x02).al(), pc::kShiftAlt | pc::kShiftLeft);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x17), pc::kShiftAlt | pc::kShiftLeft);
  pc::SetShiftState(0);
  EXPECT_EQ(Keyboard(0x02).al(), 0);
}

// ---- Interrupt 9 ----

struct HookLog {
  std::vector<uint8_t> port60;
  std::vector<uint8_t> shift;
  int waiting_after_chain = 0;
  pc::InterruptHandler previous = nullptr;
};
HookLog hook;

// As a program's keyboard hook does: chain to the BIOS, then ask whether a key waits.
void ChainingHook() {
  hook.port60.push_back(pc::InByte(0x60));
  hook.shift.push_back(Keyboard(0x02).al());
  pc::CallHandler(hook.previous);
  if (KeyWaiting() >= 0) ++hook.waiting_after_chain;
}

void SwallowingHook() { hook.port60.push_back(pc::InByte(0x60)); }

TEST_F(KeyboardTest, HookChainsToTheBiosHandler) {
  hook = {};
  EXPECT_EQ(pc::GetVector(9), pc::KeyboardInterrupt);
  hook.previous = pc::GetVector(9);
  pc::SetVector(9, ChainingHook);
  pc::KeyStroke alt_x;
  ASSERT_TRUE(pc::KeyFromName("Alt+X", &alt_x));
  pc::PressKey(alt_x);
  // The make code, then the break code; Alt held meanwhile.
  EXPECT_EQ(hook.port60, (std::vector<uint8_t>{0x2D, 0xAD}));
  EXPECT_EQ(hook.shift, (std::vector<uint8_t>{pc::kShiftAlt, pc::kShiftAlt}));
  EXPECT_EQ(hook.waiting_after_chain, 2);
  EXPECT_EQ(Keyboard(0x02).al(), 0);
  EXPECT_EQ(ReadKey(), 0x2D00);

  // Put back, the BIOS handler alone runs.
  pc::SetVector(9, hook.previous);
  hook.port60.clear();
  pc::PressKey(0x1C0D);
  EXPECT_TRUE(hook.port60.empty());
  EXPECT_EQ(ReadKey(), 0x1C0D);
}

TEST_F(KeyboardTest, HookThatDoesNotChainKeepsKeysFromTheBuffer) {
  hook = {};
  pc::SetVector(9, SwallowingHook);
  pc::PressKey(0x3F00);  // F5
  EXPECT_EQ(hook.port60, (std::vector<uint8_t>{0x3F, 0xBF}));
  EXPECT_EQ(KeyWaiting(), -1);
}

TEST_F(KeyboardTest, ScriptedKeysComeThroughInterrupt9ButNotIntoAHook) {
  hook = {};
  hook.previous = pc::GetVector(9);
  pc::SetVector(9, ChainingHook);
  pc::SetScriptedKeys("Esc q");
  // A key test inside the hook finds the buffer empty yet types nothing.
  pc::RaiseInterrupt(9);
  EXPECT_EQ(hook.waiting_after_chain, 0);
  EXPECT_EQ(pc::ScriptedKeysLeft(), 2u);
  EXPECT_EQ(ReadKey(), 0x011B);
  EXPECT_EQ(hook.waiting_after_chain, 2);
  EXPECT_EQ(KeyWaiting(), 0x1071);  // a key test types the next one and leaves it
  EXPECT_EQ(pc::ScriptedKeysLeft(), 0u);
  EXPECT_EQ(ReadKey(), 0x1071);
}

int breaks = 0;
void CountBreak() { ++breaks; }

TEST_F(KeyboardTest, CtrlBreakEmptiesTheBufferAndRaisesInterrupt1B) {
  breaks = 0;
  pc::SetVector(0x1B, CountBreak);
  pc::PressKey(0x1E61);
  pc::KeyStroke ctrl_break;
  ASSERT_TRUE(pc::KeyFromName("Ctrl+Break", &ctrl_break));
  pc::PressKey(ctrl_break);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(ReadKey(), 0x0000);
  EXPECT_EQ(KeyWaiting(), -1);
  pc::SetVector(0x1B, nullptr);
}

// ---- Keys typed on the host ----

pc::KeyStroke Letter(int i) {
  const auto c = static_cast<uint16_t>('a' + i % 26);
  return pc::KeyStroke{static_cast<uint16_t>(0x1E00 | c), 0x1E, 0};
}

// The keys the BIOS buffer holds, from its head and tail.
int KeysInBuffer() {
  const int head = pc::ReadMemory(0x40, 0x1A) | pc::ReadMemory(0x40, 0x1B) << 8;
  const int tail = pc::ReadMemory(0x40, 0x1C) | pc::ReadMemory(0x40, 0x1D) << 8;
  const int start = pc::ReadMemory(0x40, 0x80) | pc::ReadMemory(0x40, 0x81) << 8;
  const int end = pc::ReadMemory(0x40, 0x82) | pc::ReadMemory(0x40, 0x83) << 8;
  return ((tail - head + end - start) % (end - start)) / 2;
}

// More keys than the buffer holds wait in the host and come in order as it
// frees; the buffer itself holds fifteen, as a program reading it sees.
TEST_F(KeyboardTest, TypedKeysWaitForRoomInTheBuffer) {
  for (int count : {1, 15, 16, 70, static_cast<int>(pc::kTypedKeysHeld) + 15}) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(pc::TypeKey(Letter(i))) << count << ": key " << i;
    EXPECT_EQ(KeysInBuffer(), std::min(count, 15)) << count;
    EXPECT_EQ(pc::TypedKeyRoom(), pc::kTypedKeysHeld - static_cast<std::size_t>(std::max(0, count - 15))) << count;
    for (int i = 0; i < count; ++i) ASSERT_EQ(ReadKey(), Letter(i).code) << count << ": key " << i;
    EXPECT_EQ(KeyWaiting(), -1) << count;
  }
  // Beyond what the host holds, a key is lost, and says so.
  for (std::size_t i = 0; i < pc::kTypedKeysHeld + 15; ++i) ASSERT_TRUE(pc::TypeKey(Letter(0)));
  EXPECT_FALSE(pc::TypeKey(Letter(1)));
  EXPECT_EQ(pc::TypedKeyRoom(), 0u);
}

// Each key read frees a place that the next waiting key takes at once.
TEST_F(KeyboardTest, AReadRefillsTheBufferFromTheWaitingKeys) {
  for (int i = 0; i < 20; ++i) pc::TypeKey(Letter(i));
  ASSERT_EQ(KeysInBuffer(), 15);
  for (int i = 0; i < 3; ++i) ReadKey();
  EXPECT_EQ(KeysInBuffer(), 15);
  EXPECT_EQ(KeyWaiting(), Letter(3).code);
}

int breaks_seen = 0;
void CountBreakSeen() { ++breaks_seen; }

// Ctrl+C goes ahead of a paste that waits; Ctrl+Break acts at once and
// empties what was typed ahead, as the BIOS empties its buffer.
TEST_F(KeyboardTest, CtrlCAndCtrlBreakAreNotQueuedBehindAPaste) {
  pc::KeyStroke ctrl_c, ctrl_break;
  ASSERT_TRUE(pc::KeyFromName("Ctrl+C", &ctrl_c));
  ASSERT_TRUE(pc::KeyFromName("Ctrl+Break", &ctrl_break));
  for (int i = 0; i < 100; ++i) pc::TypeKey(Letter(i));
  ASSERT_TRUE(pc::TypeKey(ctrl_c));
  for (int i = 0; i < 15; ++i) ASSERT_EQ(ReadKey(), Letter(i).code);
  EXPECT_EQ(ReadKey(), 0x2E03);
  EXPECT_EQ(ReadKey(), Letter(15).code) << "the rest of the paste follows";

  breaks_seen = 0;
  pc::SetVector(0x1B, CountBreakSeen);
  ASSERT_TRUE(pc::TypeKey(ctrl_break));
  EXPECT_EQ(breaks_seen, 1);
  EXPECT_EQ(ReadKey(), 0x0000);
  EXPECT_EQ(KeyWaiting(), -1);
  EXPECT_EQ(pc::TypedKeyRoom(), pc::kTypedKeysHeld);
  pc::SetVector(0x1B, nullptr);
}

// A hook that keeps keys from the buffer gets every typed key at once.
TEST_F(KeyboardTest, AHookThatTakesTheKeysGetsThemAll) {
  hook = {};
  pc::SetVector(9, SwallowingHook);
  for (int i = 0; i < 40; ++i) pc::TypeKey(Letter(i));
  EXPECT_EQ(hook.port60.size(), 80u);
  EXPECT_EQ(pc::TypedKeyRoom(), pc::kTypedKeysHeld);
}

// ---- Key names ----

struct NameCase {
  const char* word;
  uint16_t code;
  uint8_t make;
};

TEST(KeyNames, NamesGiveBiosScanCodesAndCharacters) {
  const NameCase cases[] = {
      {"Enter", 0x1C0D, 0x1C},     {"Esc", 0x011B, 0x01},       {"Tab", 0x0F09, 0x0F},
      {"Space", 0x3920, 0x39},     {"Backspace", 0x0E08, 0x0E}, {"Up", 0x4800, 0x48},
      {"Down", 0x5000, 0x50},      {"Left", 0x4B00, 0x4B},      {"Right", 0x4D00, 0x4D},
      {"Home", 0x4700, 0x47},      {"End", 0x4F00, 0x4F},       {"PgUp", 0x4900, 0x49},
      {"PgDn", 0x5100, 0x51},      {"Ins", 0x5200, 0x52},       {"Del", 0x5300, 0x53},
      {"F1", 0x3B00, 0x3B},        {"F2", 0x3C00, 0x3C},        {"F10", 0x4400, 0x44},
      {"F11", 0x8500, 0x57},       {"F12", 0x8600, 0x58},
      {"a", 0x1E61, 0x1E},         {"A", 0x1E41, 0x1E},         {"z", 0x2C7A, 0x2C},
      {"1", 0x0231, 0x02},         {"0", 0x0B30, 0x0B},         {"!", 0x0221, 0x02},
      {"@", 0x0340, 0x03},         {"/", 0x352F, 0x35},         {"\\", 0x2B5C, 0x2B},
      {"+", 0x0D2B, 0x0D},         {".", 0x342E, 0x34},         {"~", 0x297E, 0x29},
      {"й", 0x10A9, 0x10},         {"Я", 0x2C9F, 0x2C},         {"ё", 0x29F1, 0x29},
      {"ж", 0x27A6, 0x27},         {"№", 0x00FC, 0x00},
      {"Alt+X", 0x2D00, 0x2D},     {"Alt+x", 0x2D00, 0x2D},     {"Alt+1", 0x7800, 0x02},
      {"Alt+0", 0x8100, 0x0B},     {"Alt+=", 0x8300, 0x0D},     {"Alt+F1", 0x6800, 0x3B},
      {"Alt+F12", 0x8C00, 0x58},   {"Alt+Enter", 0x1C00, 0x1C}, {"Alt+й", 0x1000, 0x10},
      {"Ctrl+C", 0x2E03, 0x2E},    {"Ctrl+c", 0x2E03, 0x2E},    {"Ctrl+A", 0x1E01, 0x1E},
      {"Ctrl+Z", 0x2C1A, 0x2C},    {"Ctrl+[", 0x1A1B, 0x1A},    {"Ctrl+Enter", 0x1C0A, 0x1C},
      {"Ctrl+Left", 0x7300, 0x4B}, {"Ctrl+PgDn", 0x7600, 0x51}, {"Ctrl+F5", 0x6200, 0x3F},
      {"Ctrl+Backspace", 0x0E7F, 0x0E},
      {"Shift+Tab", 0x0F00, 0x0F}, {"Shift+F1", 0x5400, 0x3B},  {"Shift+F12", 0x8800, 0x58},
      {"Shift+a", 0x1E41, 0x1E},   {"Shift+1", 0x0221, 0x02},   {"Shift+я", 0x2C9F, 0x2C},
  };
  for (const NameCase& c : cases) {
    pc::KeyStroke key;
    ASSERT_TRUE(pc::KeyFromName(c.word, &key)) << c.word;
    EXPECT_EQ(key.code, c.code) << c.word;
    EXPECT_EQ(key.make, c.make) << c.word;
    // A frontend's key word finds the same make code.
    pc::ResetKeyboard();
    hook = {};
    pc::SetVector(9, SwallowingHook);
    pc::PressKey(c.code);
    EXPECT_EQ(hook.port60.at(0), c.make) << c.word;
  }
  pc::ResetKeyboard();
}

TEST(KeyNames, WordsThatAreNoKeyTypeTheirCharactersOrNothing) {
  std::vector<pc::KeyStroke> keys;
  ASSERT_TRUE(pc::KeysOfWord("Дом.vd", keys));
  std::vector<uint16_t> codes;
  for (const pc::KeyStroke& k : keys) codes.push_back(k.code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x2684, 0x24AE, 0x2FAC, 0x342E, 0x2F76, 0x2064}));

  for (const char* unknown : {"Ctrl+Foo", "Alt+F13", "Ctrl+☺", "☺", "Shift+", ""}) {
    keys.clear();
    EXPECT_FALSE(pc::KeysOfWord(unknown, keys)) << unknown;
    EXPECT_TRUE(keys.empty()) << unknown;
  }
  pc::KeyStroke key;
  EXPECT_FALSE(pc::KeyFromName("enter", &key));  // names have their own case
  EXPECT_FALSE(pc::KeyFromName("ab", &key));
}

// ---- Scripts ----

std::vector<uint16_t> ReadKeys(int n) {
  std::vector<uint16_t> keys;
  for (int i = 0; i < n; ++i) keys.push_back(ReadKey());
  return keys;
}

TEST_F(KeyboardTest, ScriptTypesWordsAndFilesInOrder) {
  testing_support::ScratchDir dir;
  testing_support::WriteFile(dir / "keys", "Esc F2\n\tb  \n");
  pc::SetScriptedKeys("a @" + dir / "keys" + " Ctrl+C  xy @ Enter");
  EXPECT_EQ(pc::ScriptedKeysLeft(), 9u);
  EXPECT_EQ(ReadKeys(9), (std::vector<uint16_t>{0x1E61, 0x011B, 0x3C00, 0x3062, 0x2E03, 0x2D78,
                                                0x1579, 0x0340, 0x1C0D}));
  // Keys already waiting come before the script's.
  pc::SetScriptedKeys("b");
  pc::PressKey(0x011B);
  EXPECT_EQ(ReadKeys(2), (std::vector<uint16_t>{0x011B, 0x3062}));
}

// ---- Waiting without a key ----

std::vector<int> waits_asked;
bool RecordWait(int timeout_ms) {
  waits_asked.push_back(timeout_ms);
  return true;
}
const pc::Frontend kRecording = {"recording", Nothing, RecordWait, Nothing, false};

// A program that only asks for a key again, with nothing changed on its
// screen, sleeps until the next tick; one that shows something between its
// questions gets them answered at once (a moment's wait, as a busy program).
TEST_F(KeyboardTest, AKeyTestRepeatedWithNothingShownSleepsUntilTheNextTick) {
  pc::SetFrontend(&kRecording);
  uint8_t* cell = pc::TextMemory();
  const struct {
    const char* what;
    bool write_between;
    bool sleeps;
  } steps[] = {
      {"the first test", false, false},   {"the same again", false, true},   {"and again", false, true},
      {"after a character shown", true, false}, {"nothing since", false, true},
  };
  for (const auto& step : steps) {
    if (step.write_between) ++cell[0];
    waits_asked.clear();
    const uint32_t next_tick = pc::MsToNextTick();
    EXPECT_EQ(KeyWaiting(), -1) << step.what;
    ASSERT_EQ(waits_asked.size(), 1u) << step.what;
    EXPECT_EQ(waits_asked[0], step.sleeps ? static_cast<int>(next_tick) : 1) << step.what;
  }
  // A key that has come is there at once.
  pc::PressKey(0x1C0D);
  waits_asked.clear();
  EXPECT_EQ(KeyWaiting(), 0x1C0D);
  EXPECT_TRUE(waits_asked.empty());
}

// With nobody to type, a program waiting for a key ends there, as closed by its user.
TEST_F(KeyboardTest, WaitingWithNoKeyLeftEndsTheProgramWithStatusZero) {
  pc::SetFrontend(nullptr);
  EXPECT_EXIT(
      {
        pc::SetScriptedKeys("Enter");
        if (ReadKey() != 0x1C0D) std::exit(1);
        ReadKey();
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        KeyWaiting();
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
  // A key test inside a hook is no wait: the hook returns.
  EXPECT_EXIT(
      {
        hook = {};
        hook.previous = nullptr;
        pc::SetVector(9, ChainingHook);
        pc::RaiseInterrupt(9);
        std::exit(hook.port60.size() == 1 ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
