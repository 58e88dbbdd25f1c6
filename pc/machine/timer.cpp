/*
 * Keeps machine time and turns writes to the timer and speaker ports into a log of finished tones.
 * MachineMs is the one clock behind tick counts, waits and tone lengths, so all of them follow
 * virtual time when the frontend has no real time. Sound and NoSound only issue port accesses.
 * Port writes end in UpdateSpeaker, which compares the gate bits and divisor with the tone in
 * progress and starts or ends it. The clock and the speaker are plain globals without locking.
 */
#include "pc/machine/timer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "pc/base/settings.h"
#include "pc/machine/biosdata.h"
#include "pc/machine/bus.h"
#include "pc/machine/frontend.h"

namespace pc {
namespace {

constexpr uint8_t kSpeakerGate = 0x01;  // port 61h: timer 2 gate
constexpr uint8_t kSpeakerData = 0x02;  // port 61h: speaker data on
// Tones that end once the log is this long are not recorded.
constexpr std::size_t kMaxTonesKept = 1 << 20;

struct Clock {
  uint64_t virtual_ms = 0;
  int64_t tick_offset = 0;  // set through int 1Ah AH=01h
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
Clock clock_state;

struct Speaker {
  uint8_t port61 = 0x30;
  uint8_t access = 3;         // port 43h bits 4-5 for channel 2: 1 low, 2 high, 3 low then high
  // True between the two bytes of a low-then-high load.
  bool high_next = false;
  uint8_t low = 0;
  uint32_t divisor = 0;       // 0 until a divisor is loaded
  bool sounding = false;
  uint32_t frequency_hz = 0;
  uint64_t started_ms = 0;
  uint64_t ended_ms = 0;
  bool ever_sounded = false;
  uint32_t signals = 0;
  std::vector<Tone> played;
};
Speaker speaker;

uint64_t RealElapsedMs() {
  auto elapsed = std::chrono::steady_clock::now() - clock_state.start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Rounds to the nearest hertz by adding half the divisor: 1000 gives (1193182 + 500) / 1000 =
// 1193.
uint32_t FrequencyOf(uint32_t divisor) {
  uint32_t d = divisor == 0 ? 0x10000 : divisor;
  return (kTimerHz + d / 2) / d;
}

// A tone enters the log only here, so one still sounding is absent from PlayedTones.
void EndTone() {
  if (!speaker.sounding) return;
  speaker.sounding = false;
  speaker.ended_ms = MachineMs();
  if (speaker.played.size() < kMaxTonesKept)
    speaker.played.push_back({speaker.frequency_hz, static_cast<uint32_t>(MachineMs() - speaker.started_ms)});
}

// Called after anything that may start, change or stop the tone.
void UpdateSpeaker(bool new_divisor) {
  bool on = (speaker.port61 & (kSpeakerGate | kSpeakerData)) == (kSpeakerGate | kSpeakerData) &&
            speaker.divisor != 0;
  // A reload ends the current tone even if the divisor is unchanged; the next test then starts a
  // new one at the same moment.
  if (speaker.sounding && (!on || new_divisor)) EndTone();
  if (on && !speaker.sounding) {
    speaker.sounding = true;
    speaker.frequency_hz = FrequencyOf(speaker.divisor);
    speaker.started_ms = MachineMs();
    // The gap runs from the end of the last tone, so a reload while sounding has a gap of 0 and
    // adds no signal.
    if (!speaker.ever_sounded || speaker.started_ms - speaker.ended_ms >= kSignalGapMs) ++speaker.signals;
    speaker.ever_sounded = true;
  }
}

void LoadDivisorByte(uint8_t value) {
  bool complete = true;
  if (speaker.access == 3) {
    if (!speaker.high_next) {
      speaker.low = value;
      speaker.high_next = true;
      // The old divisor stays in force until the high byte arrives, so the tone never jumps to a
      // half-loaded value.
      return;
    }
    speaker.high_next = false;
    speaker.divisor = static_cast<uint32_t>(speaker.low | value << 8);
  } else if (speaker.access == 1) {
    speaker.divisor = value;
  } else if (speaker.access == 2) {
    speaker.divisor = static_cast<uint32_t>(value << 8);
  } else {
    complete = false;
  }
  // The timer counts a loaded 0 as 65536. Storing that value keeps 0 free to mean that nothing has
  // been loaded.
  if (speaker.divisor == 0 && complete) speaker.divisor = 0x10000;
  if (complete) UpdateSpeaker(true);
}

void ControlWord(uint8_t value) {
  if ((value >> 6) != 2) return;  // only channel 2 reaches the speaker
  uint8_t access = (value >> 4) & 3;
  if (access == 0) return;  // a latch command
  speaker.access = access;
  // A new control word drops a half-finished pair, so the next data byte is taken as the first
  // again.
  speaker.high_next = false;
}

}  // namespace

uint64_t MachineMs() {
  return clock_state.virtual_ms + (CurrentFrontend().real_time ? RealElapsedMs() : 0);
}

uint32_t BiosTicks() {
  // Multiplying before dividing keeps the fraction: 1000 ms gives 1193182000 / 65536000 = 18
  // ticks.
  int64_t ticks = static_cast<int64_t>(MachineMs() * kTimerHz / (65536 * 1000ull));
  return static_cast<uint32_t>(ticks + clock_state.tick_offset);
}

uint32_t MsToNextTick() {
  constexpr uint64_t kTickUnits = 65536 * 1000ull;  // a tick in ms is kTickUnits / kTimerHz
  const uint64_t now = MachineMs();
  const uint64_t next_tick = now * kTimerHz / kTickUnits + 1;
  // Rounds up, so that the tick has really changed by then: from 0 ms the next tick falls at 54.93
  // ms and the answer is 55.
  const uint64_t next_ms = (next_tick * kTickUnits + kTimerHz - 1) / kTimerHz;
  return static_cast<uint32_t>(std::max<uint64_t>(1, next_ms - now));
}

void Int1A(Registers& r) {
  switch (r.ah()) {
    case 0x00: {
      uint32_t ticks = BiosTicks();
      SetBdaWord(kBdaTicks, ticks & 0xFFFF);
      SetBdaWord(kBdaTicks + 2, static_cast<uint16_t>(ticks >> 16));
      r.cx = static_cast<uint16_t>(ticks >> 16);
      r.dx = ticks & 0xFFFF;
      r.set_al(0);
      break;
    }
    case 0x01:
      // Adds the difference between the wanted and the present count, so the clock itself never
      // jumps: at tick 1000, setting 5000 adds 4000.
      clock_state.tick_offset += static_cast<int64_t>(uint32_t{r.cx} << 16 | r.dx) - BiosTicks();
      break;
  }
}

void DelayMs(uint32_t ms) {
  if (!CurrentFrontend().real_time) {
    clock_state.virtual_ms += ms;
    return;
  }
  uint64_t end = MachineMs() + ms;
  // The clock is read again on each pass, so a wait that returns early is continued for the time
  // left.
  for (uint64_t now = MachineMs(); now < end; now = MachineMs()) {
    int left = static_cast<int>(end - now);
    if (!WaitForInput(left)) std::this_thread::sleep_for(std::chrono::milliseconds(left));
  }
}

void Sound(uint32_t frequency_hz) {
  if (frequency_hz == 0) {
    NoSound();
    return;
  }
  uint32_t divisor = kTimerHz / frequency_hz;
  if (divisor > 0xFFFF) divisor = 0xFFFF;
  // A frequency above kTimerHz divides to 0, which the timer would take as 65536, its lowest tone.
  if (divisor == 0) divisor = 1;
  OutByte(0x43, 0xB6);  // channel 2, low then high byte, square wave
  OutByte(0x42, divisor & 0xFF);
  OutByte(0x42, static_cast<uint8_t>(divisor >> 8));
  // The gate opens after the divisor is loaded, so a silent speaker starts directly at the new
  // frequency.
  OutByte(0x61, InByte(0x61) | kSpeakerGate | kSpeakerData);
}

void NoSound() { OutByte(0x61, InByte(0x61) & ~(kSpeakerGate | kSpeakerData)); }

bool IsTimerPort(uint16_t port) { return (port >= 0x40 && port <= 0x43) || port == 0x61; }

void TimerPortWrite(uint16_t port, uint8_t value) {
  if (port == 0x43) {
    ControlWord(value);
  } else if (port == 0x42) {
    LoadDivisorByte(value);
  } else if (port == 0x61) {
    speaker.port61 = value;
    UpdateSpeaker(false);
  }
}

uint8_t TimerPortRead(uint16_t port) { return port == 0x61 ? speaker.port61 : 0xFF; }

const std::vector<Tone>& PlayedTones() { return speaker.played; }
void ClearPlayedTones() { speaker.played.clear(); }
uint32_t SpeakerFrequency() { return speaker.sounding ? speaker.frequency_hz : 0; }

uint32_t SpeakerSignals() { return speaker.signals; }

bool SoundWanted() {
  // The setting is looked up once, at the first call; later changes to it have no effect.
  static const bool wanted = !SameLetters(SettingValue("VD_SOUND"), "off");
  return wanted;
}

uint32_t AudibleFrequency() { return SoundWanted() ? SpeakerFrequency() : 0; }

}  // namespace pc
