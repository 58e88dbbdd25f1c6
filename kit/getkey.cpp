// GetKey: the key reader behind every prompt, with its key click and the
// screen saver that starts in text mode after about 44 seconds without a key.
#include <cstdlib>

#include "kit/bios.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "pc/machine/bus.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"

namespace {

constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint8_t kSpeakerData = 0x02;
constexpr uint32_t kIdleTicks = 800;
constexpr uint8_t kColourTextMode = 3;

struct KeyReader {
  bool second_half_pending = false;  // the scan code of an extended key is still to come
  uint8_t scan = 0;
  uint32_t last_ticks = 0;  // the tick count as last read
};
KeyReader key_reader;

uint32_t Ticks() { return key_reader.last_ticks = ReadTicks(); }

// ---- Screen saver ----

constexpr auto kWakeUp = CP866("НЕ СПИ!");
constexpr auto kWakeUpBlank = CP866("       ");
constexpr int kStars = 70;
constexpr uint8_t kLockAndShiftKeys = 0x7F;

// A random number in 0..32767.
uint32_t random_state = 1;
int32_t Random() {
  random_state = random_state * 22695477u + 1;
  return static_cast<int32_t>((random_state >> 16) & 0x7FFF);
}

struct Star {
  int32_t vx = 0, vy = 0;
  uint8_t colour = 0;
  int32_t age = 0;
  int8_t px = 0, py = 0;  // from the centre of the screen
};

int32_t RandomVx() { return Random() * 8000 / 32767 - 3900; }
int32_t RandomVy() { return Random() * 2500 / 32767 - 1200; }

Star NewStar() {
  Star s;
  s.vx = RandomVx();
  s.vy = RandomVy();
  s.colour = static_cast<uint8_t>(1 + Random() * 7 / 32767);
  s.age = Random() * 90 / 32767;
  return s;
}

void Relaunch(Star& s) {
  do {
    s.vx = RandomVx();
    s.vy = RandomVy();
  } while (std::abs(s.vx) < 2 || std::abs(s.vy) < 1);
  s.age = 0;
}

uint8_t StarCharacter(int32_t age) {
  if (age >= 90) return 219;
  if (age >= 80) return 15;
  if (age >= 70) return '*';
  if (age >= 60) return 7;
  if (age >= 40) return 249;
  return 250;
}

bool OnScreen(int x, int y) { return x >= 1 && x <= 80 && y >= 1 && y <= 25; }

// Stars fly out of the centre, growing and brightening.
void MoveStar(Star& s) {
  ++s.age;
  int x = s.px + 39, y = s.py + 12;
  bool off_screen = !OnScreen(x, y);
  if (!off_screen) PutCell(' ', x, y, kAttrBlack);
  if (off_screen || s.age >= 100) Relaunch(s);
  s.px = static_cast<int8_t>(s.vx / (100 - s.age));
  s.py = static_cast<int8_t>(s.vy / (100 - s.age));
  x = s.px + 39;
  y = s.py + 12;
  if (OnScreen(x, y)) PutCell(StarCharacter(s.age), x, y, static_cast<uint8_t>(s.colour | (s.age >= 50 ? 0x08 : 0)));
}

struct WakeUpText {
  int x = 33, y = 11;
};

void MoveWakeUpText(WakeUpText& t) {
  PutText(pc::Translated(kWakeUpBlank.view()), t.x, t.y, kAttrBlack);
  t.x += Random() * 3 / 32767 - 1;
  t.y += Random() * 3 / 32767 - 1;
  t.x = (t.x + 71) % 72 + 1;
  t.y = (t.y + 23) % 24 + 1;
  PutText(pc::Translated(kWakeUp.view()), t.x, t.y, static_cast<uint8_t>(key_reader.last_ticks & 0x0F));
}

void WaitForNextTick() {
  const uint32_t start = Ticks();
  while (Ticks() == start && !KeyWaiting()) {
  }
}

// Draws over the screen until a key is waiting or a shift or lock key changes;
// the key that ends it is swallowed.
void RunScreenSaver() {
  Star stars[kStars];
  for (Star& s : stars) s = NewStar();
  WakeUpText text;
  const uint8_t shift = ShiftState() & kLockAndShiftKeys;
  for (long frame = 1; !KeyWaiting() && (ShiftState() & kLockAndShiftKeys) == shift; ++frame) {
    for (Star& s : stars) MoveStar(s);
    MoveWakeUpText(text);
    if (frame % 2 == 0) WaitForNextTick();
  }
  if (KeyWaiting()) ReadKeyWord();
}

void WaitForKeyWithScreenSaver() {
  uint32_t t0 = Ticks();
  while (!KeyWaiting()) {
    if (Ticks() - t0 <= kIdleTicks) continue;
    uint8_t screen[kWholeScreenBytes];
    SaveRect(1, 1, 80, 25, screen);
    RunScreenSaver();
    t0 = Ticks();
    RestoreRect(1, 1, 80, 25, screen);
  }
}

}  // namespace

int GetKey() {
  if (key_reader.second_half_pending) {
    key_reader.second_half_pending = false;
    return key_reader.scan;
  }
  const uint8_t speaker = pc::InByte(kSpeakerPort);
  if (GetVideoMode() == kColourTextMode) WaitForKeyWithScreenSaver();
  pc::OutByte(kSpeakerPort, speaker ^ kSpeakerData);
  const uint16_t word = ReadKeyWord();
  pc::OutByte(kSpeakerPort, speaker);
  const uint8_t character = word & 0xFF;
  key_reader.scan = static_cast<uint8_t>(word >> 8);
  key_reader.second_half_pending = character == 0;
  return character;
}

int ReadKeyWithoutHotKeys() {
  int key = GetKey();
  if (key == kKeyCtrlC) AbortProgram();
  return key == 0 ? GetKey() * 256 : key;
}

int (*HotKeys)() = ReadKeyWithoutHotKeys;
