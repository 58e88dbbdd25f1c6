/*
 * Serves the accesses that the header's inline paths pass on: segment and offset become one linear
 * address, which is tried against the planes, then text memory, then the BIOS data area. Accesses
 * to planes and text are counted in the shared state; those to BIOS data or unmapped addresses are
 * not.
 */
#include "pc/machine/bus.h"

#include "pc/machine/biosdata.h"
#include "pc/machine/frontend.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/memory.h"
#include "pc/machine/timer.h"
#include "pc/machine/video.h"

namespace pc {
namespace bus {

State state;

namespace {

// Accesses between two looks at the clock to see whether the frontend is due.
constexpr int32_t kAccessesPerServiceCheck = 4096;

constexpr uint32_t kBiosData = 0x400;
constexpr uint32_t kPlanes = 0xA0000;
constexpr uint32_t kMonoText = 0xB0000;
constexpr uint32_t kColourText = 0xB8000;
constexpr uint32_t kTextSize = 0x8000;

// A reset leaves the totals in state alone and records them here; the public counts are the
// differences.
uint64_t reads_at_reset = 0;
uint64_t writes_at_reset = 0;

// Different pairs can name one byte: B000:8000 and B800:0000 both give B8000h.
uint32_t Linear(uint16_t segment, uint16_t offset) { return (uint32_t{segment} << 4) + offset; }

// The byte of text memory at a linear address, or nullptr.
uint8_t* TextByte(uint32_t linear) {
  if (linear >= kColourText && linear < kColourText + kTextSize) return TextMemory() + (linear - kColourText);
  if (linear >= kMonoText && linear < kMonoText + kTextSize && VideoMode() == 7)
    return TextMemory() + (linear - kMonoText);
  return nullptr;
}

bool InPlanes(uint32_t linear) { return state.planar && linear >= kPlanes && linear < kPlanes + kPlaneBytes; }
bool InBiosData(uint32_t linear) { return linear >= kBiosData && linear < kBiosData + kBiosDataSize; }

}  // namespace

void CountdownExpired() {
  // Refilled before the call, so that accesses made during servicing count towards the next check
  // instead of expiring again at once.
  state.countdown = kAccessesPerServiceCheck;
  ServiceFrontend();
}

uint8_t ReadOther(uint16_t segment, uint16_t offset) {
  // Comes first because the mapping below depends on state.planar and VideoMode(); B800h accesses
  // also land here while state.text is null.
  EnsureAdapter();
  uint32_t linear = Linear(segment, offset);
  if (InPlanes(linear)) {
    ++state.display_reads;
    return vga::Read(static_cast<uint16_t>(linear - kPlanes));
  }
  if (uint8_t* text = TextByte(linear)) {
    ++state.display_reads;
    return *text;
  }
  if (InBiosData(linear)) return BdaByte(static_cast<uint16_t>(linear - kBiosData));
  return 0xFF;
}

void WriteOther(uint16_t segment, uint16_t offset, uint8_t value) {
  EnsureAdapter();
  uint32_t linear = Linear(segment, offset);
  if (InPlanes(linear)) {
    ++state.display_writes;
    vga::Write(static_cast<uint16_t>(linear - kPlanes), value);
  } else if (uint8_t* text = TextByte(linear)) {
    ++state.display_writes;
    *text = value;
  } else if (InBiosData(linear)) {
    SetBdaByte(static_cast<uint16_t>(linear - kBiosData), value);
  }
}

void OutOther(uint16_t port, uint8_t value) {
  // Writes to other ports are dropped.
  if (IsTimerPort(port)) TimerPortWrite(port, value);
}

}  // namespace bus

uint8_t InByte(uint16_t port) {
  if (port == 0x3CE) return vga::ReadIndex();
  if (port == 0x3CF) return vga::ReadData();
  if (port == 0x60) return KeyboardDataPort();
  if (IsTimerPort(port)) return TimerPortRead(port);
  return 0xFF;
}

uint64_t DisplayMemoryReads() { return bus::DisplayReads() - bus::reads_at_reset; }
uint64_t DisplayMemoryWrites() { return bus::DisplayWrites() - bus::writes_at_reset; }
void ResetDisplayMemoryCounters() {
  bus::reads_at_reset = bus::DisplayReads();
  bus::writes_at_reset = bus::DisplayWrites();
}

}  // namespace pc
