// The programs' memory and I/O port accesses. Memory is addressed as
// segment:offset and mapped as on a PC:
//   0040:0000  the BIOS data area (pc/biosdata.h)
//   A000:0000  EGA/VGA planes behind the graphics controller (pc/vga.h)
//   B000:0000  text memory, in mode 7
//   B800:0000  text memory and CGA graphics (pc/memory.h's TextMemory())
// Memory the machine lacks reads as FFh and ignores writes.
// Ports: 3CEh/3CFh graphics controller, 60h keyboard data, 40h-43h the interval
// timer, 61h the speaker gate.
//
// Accesses to A000h and B800h are inline: they are the drawing's hot path. Every access
// also counts down to the next time the frontend is serviced (pc/frontend.h),
// so the screen and the keys stay alive while a program draws.
#pragma once
#include <cstdint>

#include "pc/machine/vga.h"

namespace pc {

namespace bus {
// Only the accessors below touch this; it is in the header for their inline bodies.
struct State {
  bool planar = false;       // the adapter has EGA/VGA planes at A000h
  uint8_t* text = nullptr;   // B800h, once the adapter has started
  int32_t countdown = 1;
  uint64_t display_reads = 0;   // reads and writes of display memory ...
  uint64_t display_writes = 0;
  uint64_t display_modifies = 0;  // ... and the accesses that are both, counted once
};
extern State state;
void CountdownExpired();
uint8_t ReadOther(uint16_t segment, uint16_t offset);
void WriteOther(uint16_t segment, uint16_t offset, uint8_t value);
void OutOther(uint16_t port, uint8_t value);

inline void CountAccesses(int32_t n) {
  state.countdown -= n;
  if (state.countdown <= 0) CountdownExpired();
}
inline void CountAccess() { CountAccesses(1); }

inline uint64_t DisplayReads() { return state.display_reads + state.display_modifies; }
inline uint64_t DisplayWrites() { return state.display_writes + state.display_modifies; }
}  // namespace bus

inline uint8_t ReadMemory(uint16_t segment, uint16_t offset) {
  bus::CountAccess();
  if (segment == 0xA000 && bus::state.planar) {
    ++bus::state.display_reads;
    return vga::Read(offset);
  }
  if (segment == 0xB800 && offset < 0x8000 && bus::state.text) {
    ++bus::state.display_reads;
    return bus::state.text[offset];
  }
  return bus::ReadOther(segment, offset);
}

inline void WriteMemory(uint16_t segment, uint16_t offset, uint8_t value) {
  bus::CountAccess();
  if (segment == 0xA000 && bus::state.planar) {
    ++bus::state.display_writes;
    vga::Write(offset, value);
    return;
  }
  if (segment == 0xB800 && offset < 0x8000 && bus::state.text) {
    ++bus::state.display_writes;
    bus::state.text[offset] = value;
    return;
  }
  bus::WriteOther(segment, offset, value);
}

// A string store (REP STOSB): `count` writes of `value` from `offset` upwards.
inline void FillMemory(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value) {
  if (segment == 0xA000 && bus::state.planar) {
    bus::CountAccesses(count);
    bus::state.display_writes += count;
    vga::Fill(offset, count, value);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) WriteMemory(segment, static_cast<uint16_t>(offset + i), value);
}

// A read and a write of the same byte by one instruction (OR, AND, XCHG on
// memory): the byte read, passed through `change`, is written back.
template <typename Change>
inline void ModifyMemory(uint16_t segment, uint16_t offset, Change change) {
  if (segment == 0xA000 && bus::state.planar) {
    bus::CountAccesses(2);
    ++bus::state.display_modifies;
    vga::Modify(offset, change);
    return;
  }
  WriteMemory(segment, offset, change(ReadMemory(segment, offset)));
}

// A burst of Bit Mask writes (OUT 3CEh, index 8) and latching writes to the
// planes (OR on memory), as a line or span loop makes them: the controller's
// state is held here during the burst and put back by End, so that a pixel
// costs no stores of registers and counters. The planes, the registers and
// the counters end as the single accesses would leave them; the frontend is
// serviced at the end. Without planes at A000h each access is a single one.
struct PlanarBurst {
  uint32_t latches = vga::gc.latches;
  uint32_t fill = vga::gc.fill, cpu_planes = vga::gc.cpu_planes, bit_mask = vga::gc.bit_mask;
  uint8_t read_shift = vga::gc.read_shift;
  bool bit_mask_written = false;
  const bool planar = bus::state.planar;
  // Every plane on Set/Reset, as the drivers keep it: the byte read is not used.
  const bool set_reset_only = planar && cpu_planes == 0;
  uint32_t masked_fill = fill & bit_mask;
  int32_t modifies = 0, writes = 0;

  void BitMask(uint8_t mask) {
    bit_mask = mask * vga::kEveryPlane;
    masked_fill = fill & bit_mask;
    bit_mask_written = true;
  }
  // Whether the planes are there and every one takes Set/Reset (as the
  // drivers keep it): the byte read is not used, and LatchAndWriteSetReset
  // may stand for LatchAndWrite.
  bool SetResetOnly() const { return set_reset_only; }
  void LatchAndWriteSetReset(uint16_t offset) {  // WrittenCellOf without the CPU byte
    const uint32_t cell = vga::planes[offset];
    latches = cell;
    vga::planes[offset] = masked_fill | (cell & ~bit_mask);
    ++modifies;
  }
  void LatchAndWrite(uint16_t offset) {
    if (set_reset_only) return LatchAndWriteSetReset(offset);
    const uint32_t cell = vga::planes[offset];
    if (!planar) return Single([offset] { ModifyMemory(0xA000, offset, [](uint8_t b) { return b; }); });
    latches = cell;
    vga::planes[offset] = vga::WrittenCellOf(fill, cpu_planes, bit_mask, static_cast<uint8_t>(cell >> read_shift), cell);
    ++modifies;
  }
  // A string store of count bytes of `data` from offset on; the latches stay.
  void Fill(uint16_t offset, uint16_t count, uint8_t data) {
    if (!planar) return Single([=] { FillMemory(0xA000, offset, count, data); });
    vga::StoreCells(offset, count, vga::WrittenCellOf(fill, cpu_planes, bit_mask, data, latches));
    writes += count;
  }
  void End() {
    PutBack();
    bus::state.display_modifies += static_cast<uint32_t>(modifies);
    bus::state.display_writes += static_cast<uint32_t>(writes);
    const int32_t accesses = 2 * modifies + writes;
    modifies = writes = 0;
    if (accesses > 0) bus::CountAccesses(accesses);
  }

 private:
  void PutBack() {
    vga::gc.latches = latches;
    if (bit_mask_written) {
      vga::gc.index = kGcBitMask;
      vga::gc.registers[kGcBitMask] = static_cast<uint8_t>(bit_mask);
      vga::gc.bit_mask = bit_mask;
    }
  }
  // An access the burst cannot hold: the state goes back first and is taken again after.
  template <typename Access>
  void Single(Access access) {
    PutBack();
    access();
    latches = vga::gc.latches;
  }
};

inline void OutByte(uint16_t port, uint8_t value) {
  if (port == 0x3CE) {
    vga::WriteIndex(value);
  } else if (port == 0x3CF) {
    vga::WriteData(value);
  } else {
    bus::OutOther(port, value);
  }
}

// The low byte goes to `port`, the high byte to `port + 1`.
inline void OutWord(uint16_t port, uint16_t value) {
  if (port == 0x3CE) {
    vga::WriteIndex(value & 0xFF);
    vga::WriteRegister(value & 0xFF, value >> 8);
    return;
  }
  OutByte(port, value & 0xFF);
  OutByte(static_cast<uint16_t>(port + 1), value >> 8);
}

uint8_t InByte(uint16_t port);

// Reads and writes of display memory (A000h, B000h, B800h) since the last reset.
uint64_t DisplayMemoryReads();
uint64_t DisplayMemoryWrites();
void ResetDisplayMemoryCounters();

}  // namespace pc
