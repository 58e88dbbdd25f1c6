#include "pc/machine/keyboard.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "pc/machine/biosdata.h"
#include "pc/machine/bus.h"
#include "pc/machine/frontend.h"
#include "pc/machine/interrupts.h"
#include "pc/machine/keyscript.h"
#include "pc/machine/memory.h"
#include "pc/machine/timer.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

// ---- The key buffer in the BIOS data area ----

bool BufferEmpty() { return BdaWord(kBdaKeyHead) == BdaWord(kBdaKeyTail); }

uint16_t NextSlot(uint16_t slot) {
  slot = static_cast<uint16_t>(slot + 2);
  return slot >= BdaWord(kBdaKeyBufferEnd) ? BdaWord(kBdaKeyBufferStart) : slot;
}

bool BufferFull() { return NextSlot(BdaWord(kBdaKeyTail)) == BdaWord(kBdaKeyHead); }

bool StoreKey(uint16_t code) {
  uint16_t tail = BdaWord(kBdaKeyTail);
  uint16_t next = NextSlot(tail);
  if (next == BdaWord(kBdaKeyHead)) return false;  // full: the key is lost
  SetBdaWord(tail, code);
  SetBdaWord(kBdaKeyTail, next);
  return true;
}

uint16_t PeekKey() { return BdaWord(BdaWord(kBdaKeyHead)); }

uint16_t TakeKey() {
  uint16_t head = BdaWord(kBdaKeyHead);
  uint16_t code = BdaWord(head);
  SetBdaWord(kBdaKeyHead, NextSlot(head));
  return code;
}

void EmptyBuffer() { SetBdaWord(kBdaKeyHead, BdaWord(kBdaKeyTail)); }

// ---- The keyboard hardware ----

struct Keyboard {
  uint8_t data_port = 0;    // port 60h
  bool key_down = false;    // the make code on port 60h comes with `code`
  uint16_t code = 0;        // the word the layout gives the key held
  bool script_read = false;
  std::deque<KeyStroke> script;
  std::deque<KeyStroke> typed;  // host keys waiting for room in the buffer
};
Keyboard keyboard;

void RaiseKeyboardInterrupt(uint8_t data) {
  keyboard.data_port = data;
  RaiseInterrupt(9);
}

// The keys typed ahead go, those still waiting in the host with them.
void CtrlBreak() {
  keyboard.typed.clear();
  EmptyBuffer();
  StoreKey(0x0000);
  SetBdaByte(kBdaBreak, BdaByte(kBdaBreak) | 0x80);
  RaiseInterrupt(0x1B);
}

// ---- Typed keys ----

constexpr uint16_t kCtrlC = 0x2E03;

bool IsCtrlBreak(const KeyStroke& key) { return key.make == kScrollLockMake && (key.shift & kShiftCtrl); }

// The waiting keys the buffer has room for, in order.
void PressWaitingKeys() {
  while (!keyboard.typed.empty() && !BufferFull()) {
    const KeyStroke key = keyboard.typed.front();
    keyboard.typed.pop_front();
    PressKey(key);
  }
}

// The same, but not from inside an interrupt handler: its key test must
// not type.
void PressTypedKeys() {
  if (!InInterrupt()) PressWaitingKeys();
}

// ---- Scripted keys ----

void ReadScript(std::string_view words) {
  const std::vector<KeyStroke> keys = KeysOfScript(words);
  keyboard.script.assign(keys.begin(), keys.end());
  keyboard.script_read = true;
}

void ReadScriptOnce() {
  if (keyboard.script_read) return;
  const char* keys = std::getenv("VD_KEYS");
  ReadScript(keys ? keys : "");
}

// Presses the next scripted key. False when none is left, or while an
// interrupt handler runs (its key test must not type).
bool TypeScriptedKey() {
  if (InInterrupt()) return false;
  ReadScriptOnce();
  if (keyboard.script.empty()) return false;
  KeyStroke key = keyboard.script.front();
  keyboard.script.pop_front();
  PressKey(key);
  return true;
}

// Waits for the buffer to fill: the typed keys that wait first, then the
// scripted ones, then what the frontend brings. With nobody left to type,
// the program ends here, as closed by its user.
void WaitForKey() {
  while (BufferEmpty()) {
    if (!keyboard.typed.empty()) {  // a handler that waits for a key gets them too
      PressWaitingKeys();
      continue;
    }
    if (TypeScriptedKey()) continue;
    if (!WaitForInput(-1)) EndProgram(0);
  }
}

// What a program shows: while it stays the same, a program that only tests
// for keys again is waiting.
struct ScreenLook {
  uint64_t changes = 0;
  uint8_t text[kTextMemorySize] = {};
};
ScreenLook last_empty_test;
bool had_empty_test = false;

// Notes the look at an empty key test; true when it is the one of the last
// empty test: the program has had its look at the time since, and done nothing.
bool NothingChangedSinceLastTest() {
  const uint64_t changes = ScreenChanges();
  const uint8_t* text = TextMemory();
  const bool same = had_empty_test && changes == last_empty_test.changes &&
                    std::memcmp(text, last_empty_test.text, kTextMemorySize) == 0;
  last_empty_test.changes = changes;
  if (!same) std::memcpy(last_empty_test.text, text, kTextMemorySize);
  had_empty_test = true;
  return same;
}

// A key test that finds nothing gives the script and the frontend their turn;
// inside an interrupt handler it is only a look at the buffer. A program
// asking again with nothing changed can see nothing new before the next
// tick (its only clock): it sleeps until then, or until a key comes.
void PollForKey() {
  PressTypedKeys();
  if (!BufferEmpty() || InInterrupt() || TypeScriptedKey()) return;
  const int wait_ms = NothingChangedSinceLastTest() ? static_cast<int>(MsToNextTick()) : 1;
  if (!WaitForInput(wait_ms)) EndProgram(0);
}

}  // namespace

void PressKey(const KeyStroke& key) {
  uint8_t held = BdaByte(kBdaShiftFlags);
  SetBdaByte(kBdaShiftFlags, held | key.shift);
  keyboard.key_down = true;
  keyboard.code = key.code;
  RaiseKeyboardInterrupt(key.make & 0x7F);
  keyboard.key_down = false;
  RaiseKeyboardInterrupt(key.make | 0x80);
  SetBdaByte(kBdaShiftFlags, held);
}

void PressKey(uint16_t code) { PressKey(KeyStroke{code, MakeCodeOf(code), 0}); }

bool TypeKey(const KeyStroke& key) {
  if (IsCtrlBreak(key)) {
    PressKey(key);
    return true;
  }
  if (key.code == kCtrlC) {
    keyboard.typed.push_front(key);
  } else if (keyboard.typed.size() < kTypedKeysHeld) {
    keyboard.typed.push_back(key);
  } else {
    return false;
  }
  PressTypedKeys();
  return true;
}

std::size_t TypedKeyRoom() {
  return keyboard.typed.size() < kTypedKeysHeld ? kTypedKeysHeld - keyboard.typed.size() : 0;
}

void SetShiftState(uint8_t flags) { SetBdaByte(kBdaShiftFlags, flags); }

void KeyboardInterrupt() {
  uint8_t make = InByte(0x60);
  if (make & 0x80) return;  // a key let go
  if (make == kScrollLockMake && (BdaByte(kBdaShiftFlags) & kShiftCtrl)) {
    CtrlBreak();
    return;
  }
  if (keyboard.key_down) StoreKey(keyboard.code);
}

uint8_t KeyboardDataPort() { return keyboard.data_port; }

void Int16(Registers& r) {
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      WaitForKey();
      r.ax = TakeKey();
      PressTypedKeys();
      break;
    case 0x01:
    case 0x11:
      PollForKey();
      r.zero_flag = BufferEmpty();
      if (!r.zero_flag) r.ax = PeekKey();
      break;
    case 0x02:
      r.set_al(BdaByte(kBdaShiftFlags));
      break;
    case 0x12:
      r.set_al(BdaByte(kBdaShiftFlags));
      r.set_ah(BdaByte(kBdaShiftFlags2));
      break;
    case 0x05:
      r.set_al(StoreKey(r.cx) ? 0 : 1);
      break;
  }
}

void SetScriptedKeys(std::string_view words) { ReadScript(words); }

std::size_t ScriptedKeysLeft() {
  ReadScriptOnce();
  return keyboard.script.size();
}

void ResetKeyboard() {
  EmptyBuffer();
  SetBdaWord(kBdaKeyHead, BdaWord(kBdaKeyBufferStart));
  SetBdaWord(kBdaKeyTail, BdaWord(kBdaKeyBufferStart));
  SetBdaByte(kBdaShiftFlags, 0);
  SetBdaByte(kBdaShiftFlags2, 0);
  SetBdaByte(kBdaBreak, 0);
  keyboard = Keyboard{};
  had_empty_test = false;
  SetVector(9, KeyboardInterrupt);
}

}  // namespace pc
