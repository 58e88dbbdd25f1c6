#include "pc/machine/interrupts.h"

#include "pc/machine/ctrlbreak.h"
#include "pc/machine/keyboard.h"

namespace pc {
namespace {

constexpr int kVectorCount = 256;

struct VectorTable {
  InterruptHandler handlers[kVectorCount] = {};
  VectorTable() {
    handlers[9] = KeyboardInterrupt;
    handlers[0x1B] = CtrlBreak;  // DOS's own: the runtime's hook decides at once
  }
};

int depth = 0;  // interrupts raised and not yet returned

VectorTable& Vectors() {
  static VectorTable table;
  return table;
}

}  // namespace

InterruptHandler GetVector(int n) { return Vectors().handlers[n & 0xFF]; }
void SetVector(int n, InterruptHandler handler) { Vectors().handlers[n & 0xFF] = handler; }
void RaiseInterrupt(int n) {
  ++depth;
  CallHandler(GetVector(n));
  --depth;
}

bool InInterrupt() { return depth > 0; }

}  // namespace pc
