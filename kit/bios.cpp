/*
 * Wraps BIOS interrupts 10h, 16h and 1Ah in plain functions: a call fills a fresh register set,
 * issues the interrupt and picks the answer out of the registers that come back. No state is kept
 * here between calls.
 */
#include "kit/bios.h"

#include "pc/machine/keyboard.h"
#include "pc/machine/registers.h"
#include "pc/machine/timer.h"
#include "pc/machine/video.h"

namespace {

constexpr uint16_t kNormalCursor = 0x0607;
constexpr uint16_t kHiddenCursor = 0x2000;

pc::Registers Video(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  pc::Int10(r);
  return r;
}

pc::Registers Keyboard(uint8_t function) {
  pc::Registers r;
  r.set_ah(function);
  pc::Int16(r);
  return r;
}

}  // namespace

int GetVideoMode() { return Video(0x0F00).al() & 0x7F; }
void SetVideoMode(uint8_t mode) { Video(mode); }

void PutCursor(int x, int y) {
  // The BIOS counts from 0, with the row in DH and the column in DL: (80, 25) becomes 0x184F.
  Video(0x0200, 0, static_cast<uint16_t>(((y - 1) & 0xFF) << 8 | ((x - 1) & 0xFF)));
}

void CursorAt(int* x, int* y) {
  pc::Registers r = Video(0x0300);
  *x = r.dl() + 1;
  *y = r.dh() + 1;
}

void ShowCursor() { Video(0x0100, kNormalCursor); }
void HideCursor() { Video(0x0100, kHiddenCursor); }

// Function 01h leaves the key queued for ReadKeyWord; a set zero flag means none is waiting.
bool KeyWaiting() { return !Keyboard(0x01).zero_flag; }
uint16_t ReadKeyWord() { return Keyboard(0x00).ax; }
uint8_t ShiftState() { return Keyboard(0x02).al(); }

uint32_t ReadTicks() {
  pc::Registers r;
  pc::Int1A(r);
  return static_cast<uint32_t>(r.cx) << 16 | r.dx;
}
