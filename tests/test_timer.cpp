#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pc/machine/bus.h"
#include "pc/machine/frontend.h"
#include "pc/machine/interrupts.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/timer.h"

namespace pc {
bool operator==(const Tone& a, const Tone& b) {
  return a.frequency_hz == b.frequency_hz && a.duration_ms == b.duration_ms;
}
std::ostream& operator<<(std::ostream& out, const Tone& t) {
  return out << t.frequency_hz << " Hz for " << t.duration_ms << " ms";
}
}  // namespace pc

namespace {

uint32_t Ticks() {
  pc::Registers r;
  r.ax = 0x0000;
  pc::Int1A(r);
  return static_cast<uint32_t>(r.cx) << 16 | r.dx;
}

class Timer : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::SetFrontend(nullptr);
    pc::NoSound();
    pc::ClearPlayedTones();
  }
  void TearDown() override {
    pc::NoSound();
    pc::SetFrontend(nullptr);
  }
};

TEST_F(Timer, WaitsAdvanceTheVirtualClockAndTheTicks) {
  uint64_t start = pc::MachineMs();
  pc::DelayMs(4);
  pc::DelayMs(0);
  EXPECT_EQ(pc::MachineMs(), start + 4);
  // 18.2 ticks a second: an hour of waiting is 65543 ticks.
  uint32_t ticks = Ticks();
  uint64_t before = pc::MachineMs();
  pc::DelayMs(3600 * 1000);
  uint32_t expected = static_cast<uint32_t>((before + 3600 * 1000) * pc::kTimerHz / 65536000) -
                      static_cast<uint32_t>(before * pc::kTimerHz / 65536000);
  EXPECT_EQ(Ticks() - ticks, expected);
  EXPECT_NEAR(expected, 65543, 1);
  EXPECT_EQ(pc::ReadMemory(0x40, 0x6C) | pc::ReadMemory(0x40, 0x6D) << 8, Ticks() & 0xFFFF);
  // Setting the count moves it, and the clock runs on from there.
  pc::Registers set;
  set.ax = 0x0100;
  set.cx = 0x0001;
  set.dx = 0x0000;
  pc::Int1A(set);
  EXPECT_EQ(Ticks(), 0x10000u);
  pc::DelayMs(1000);
  EXPECT_GE(Ticks(), 0x10000u + 18);
  EXPECT_LE(Ticks(), 0x10000u + 19);
}

// The wait for the next tick ends exactly where the count changes, from any
// point within a tick.
TEST_F(Timer, TheNextTickIsDueWhereTheCountChanges) {
  for (int step = 0; step < 60; ++step) {
    const uint32_t ticks = Ticks();
    const uint32_t due = pc::MsToNextTick();
    ASSERT_GE(due, 1u);
    ASSERT_LE(due, 55u);
    pc::DelayMs(due - 1);
    EXPECT_EQ(Ticks(), ticks) << "step " << step;
    pc::DelayMs(1);
    EXPECT_EQ(Ticks(), ticks + 1) << "step " << step;
    pc::DelayMs(static_cast<uint32_t>(step % 7));
  }
}

TEST_F(Timer, TonesAreRecordedWithFrequencyAndDuration) {
  pc::Sound(320);
  pc::DelayMs(4);
  pc::Sound(320);  // a new tone even at the same frequency
  pc::DelayMs(4);
  pc::Sound(288);
  EXPECT_EQ(pc::SpeakerFrequency(), 288u);
  pc::DelayMs(7);
  pc::NoSound();
  EXPECT_EQ(pc::SpeakerFrequency(), 0u);
  pc::DelayMs(10);  // silence is no tone
  pc::Sound(1000);
  pc::DelayMs(44);
  pc::Sound(1999);  // divisor 596: the speaker really plays 2001.98 Hz
  pc::DelayMs(1);
  pc::Sound(0);
  const std::vector<pc::Tone> expected = {{320, 4}, {320, 4}, {288, 7}, {1000, 44}, {2002, 1}};
  EXPECT_EQ(pc::PlayedTones(), expected);
}

TEST_F(Timer, SpeakerSoundsOnlyWhileBothGateBitsAreSet) {
  // Channel 2, low then high byte: divisor 1193 is 1000 Hz (1000.15).
  pc::OutByte(0x43, 0xB6);
  pc::OutByte(0x42, 1193 & 0xFF);
  EXPECT_EQ(pc::SpeakerFrequency(), 0u);
  pc::OutByte(0x42, 1193 >> 8);
  uint8_t port61 = pc::InByte(0x61);
  pc::OutByte(0x61, port61 | 0x01);  // gate only
  pc::DelayMs(5);
  pc::OutByte(0x61, (port61 | 0x02) & ~0x01);  // data only: a click
  pc::OutByte(0x61, port61 & ~0x03);
  EXPECT_TRUE(pc::PlayedTones().empty());
  pc::OutByte(0x61, port61 | 0x03);
  EXPECT_EQ(pc::SpeakerFrequency(), 1000u);
  pc::DelayMs(3);
  // A new divisor while sounding: the next tone.
  pc::OutByte(0x43, 0xB6);
  pc::OutByte(0x42, 0x00);
  pc::OutByte(0x42, 0x10);  // 4096: 291 Hz
  pc::DelayMs(2);
  pc::OutByte(0x61, port61 & ~0x03);
  EXPECT_EQ(pc::PlayedTones(), (std::vector<pc::Tone>{{1000, 3}, {291, 2}}));
  // Other channels do not reach the speaker.
  pc::OutByte(0x43, 0x36);
  pc::OutByte(0x40, 0x00);
  pc::OutByte(0x40, 0x00);
  pc::OutByte(0x61, port61 | 0x03);
  EXPECT_EQ(pc::SpeakerFrequency(), 291u);
}

// ---- A frontend that takes real time ----

struct FakeScreen {
  int services = 0;
  int waits = 0;
  bool press_on_service = false;
};
FakeScreen screen;

void ServiceFake() {
  ++screen.services;
  if (screen.press_on_service && screen.services == 1) pc::PressKey(0x011B);
}

bool WaitFake(int timeout_ms) {
  ++screen.waits;
  if (timeout_ms < 0) {
    pc::PressKey(0x1C0D);
    return true;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
  return true;
}

void CloseFake() {}

const pc::Frontend kFakeWindow = {"fake", ServiceFake, WaitFake, CloseFake, true};

int interrupts_seen = 0;
pc::InterruptHandler bios_handler = nullptr;
void CountingHook() {
  ++interrupts_seen;
  pc::CallHandler(bios_handler);
}

TEST_F(Timer, DrawingKeepsTheFrontendServicedAndItsKeysReachInterrupt9) {
  pc::ResetKeyboard();
  screen = {};
  screen.press_on_service = true;
  interrupts_seen = 0;
  bios_handler = pc::GetVector(9);
  pc::SetVector(9, CountingHook);
  pc::SetFrontend(&kFakeWindow);
  // Only memory accesses, no key tests or waits, until the key has come.
  long accesses = 0;
  while (interrupts_seen == 0 && accesses < 2000000000L) {
    pc::WriteMemory(0xA000, static_cast<uint16_t>(accesses), 0);
    ++accesses;
  }
  EXPECT_GE(screen.services, 1);
  EXPECT_EQ(interrupts_seen, 2);  // make and break of Esc
  pc::Registers r;
  r.ax = 0x0100;
  pc::Int16(r);
  EXPECT_FALSE(r.zero_flag);
  EXPECT_EQ(r.ax, 0x011B);
  pc::ResetKeyboard();
}

TEST_F(Timer, RealTimeWaitsLetTheFrontendWaitAndTypeKeys) {
  pc::ResetKeyboard();
  screen = {};
  pc::SetFrontend(&kFakeWindow);
  uint64_t start = pc::MachineMs();
  pc::DelayMs(20);
  EXPECT_GE(pc::MachineMs(), start + 20);
  EXPECT_GE(screen.waits, 1);
  // A key read with nothing typed waits for the frontend's key.
  pc::Registers r;
  r.ax = 0x0000;
  pc::Int16(r);
  EXPECT_EQ(r.ax, 0x1C0D);
  pc::ResetKeyboard();
}

TEST_F(Timer, ClosingTheFrontendLeavesTheNoneFrontend) {
  pc::SetFrontend(&kFakeWindow);
  EXPECT_STREQ(pc::CurrentFrontend().name, "fake");
  pc::CloseFrontend();
  EXPECT_STREQ(pc::CurrentFrontend().name, "none");
  EXPECT_FALSE(pc::CurrentFrontend().real_time);
}

}  // namespace

namespace {

// The terminal's bell rings once a signal: a run of tones with no silence of
// kSignalGapMs between them counts once.
TEST_F(Timer, TonesCloseTogetherAreOneSignal) {
  const struct {
    const char* what;
    std::vector<uint32_t> pattern;  // tone ms, silence ms, tone ms, ...
    uint32_t signals;
  } cases[] = {
      {"one beep", {50}, 1},
      {"a sweep of tones without a pause", {4, 0, 4, 0, 4, 0, 4}, 1},
      {"beeps close together", {30, 100, 30, 299, 30}, 1},
      {"two beeps apart", {30, 300, 30}, 2},
      {"three apart", {30, 1000, 30, 500, 30}, 3},
      {"nothing", {}, 0},
  };
  for (const auto& c : cases) {
    pc::DelayMs(pc::kSignalGapMs);  // silence before
    const uint32_t before = pc::SpeakerSignals();
    for (std::size_t i = 0; i < c.pattern.size(); ++i) {
      if (i % 2 == 0) pc::Sound(440 + static_cast<uint32_t>(i));
      else pc::NoSound();
      pc::DelayMs(c.pattern[i]);
    }
    pc::NoSound();
    EXPECT_EQ(pc::SpeakerSignals() - before, c.signals) << c.what;
  }
}

}  // namespace
