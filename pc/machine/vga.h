// EGA/VGA display memory at A000h: four bit planes behind the graphics
// controller (index port 3CEh, data port 3CFh).
//
// The planes are held interleaved, one uint32_t per byte offset with plane p in
// byte p, so that loading the four latches is one load and a write-mode-0 write
// is one masked store. Emulated: write mode 0 with replace and no rotation,
// read mode 0, all four planes enabled. Registers Set/Reset (0), Enable
// Set/Reset (1), Read Map Select (4) and Bit Mask (8) act; the others are kept
// so they read back.
#pragma once
#include <algorithm>
#include <cstdint>

namespace pc {

constexpr int kPlaneBytes = 0x10000;

enum : uint8_t {
  kGcSetReset = 0,
  kGcEnableSetReset = 1,
  kGcColorCompare = 2,
  kGcDataRotate = 3,
  kGcReadMapSelect = 4,
  kGcMode = 5,
  kGcMiscellaneous = 6,
  kGcColorDontCare = 7,
  kGcBitMask = 8,
  kGcRegisterCount = 9,
};

namespace vga {

// Only the functions below touch this; it is in the header for their inline bodies.
struct GraphicsController {
  uint32_t latches = 0;
  uint32_t fill = 0;            // 0xFF in the bytes of planes set by Set/Reset
  uint32_t cpu_planes = ~0u;    // 0xFF in the bytes of planes taking the CPU data
  uint32_t bit_mask = ~0u;      // the Bit Mask in every plane byte
  uint8_t read_shift = 0;       // 8 * the plane a CPU read returns
  uint8_t index = 0;
  uint8_t registers[16] = {};
};
extern GraphicsController gc;
extern uint32_t planes[kPlaneBytes];

constexpr uint32_t kEveryPlane = 0x01010101u;

// 0xFF in byte p for each bit p set in the low four bits.
constexpr uint32_t PlaneBytesOf(uint8_t bits) {
  uint32_t ones = (bits & 1u) | (bits & 2u) << 7 | (bits & 4u) << 14 | (bits & 8u) << 21;
  return ones * 0xFFu;
}
struct PlaneBytesTable {
  uint32_t of[16];
  constexpr PlaneBytesTable() : of() {
    for (uint8_t bits = 0; bits < 16; ++bits) of[bits] = PlaneBytesOf(bits);
  }
};
constexpr PlaneBytesTable kPlaneBytesTable;
inline uint32_t PlaneBytes(uint8_t bits) { return kPlaneBytesTable.of[bits & 15]; }

// A CPU read loads the four latches and gives the byte of the selected plane.
inline uint8_t Read(uint16_t offset) {
  gc.latches = planes[offset];
  return static_cast<uint8_t>(gc.latches >> gc.read_shift);
}

// Write mode 0: each plane takes its Set/Reset bit where Enable Set/Reset is on,
// else the CPU byte; the Bit Mask picks those bits, the latches give the rest.
// The controller's state is given (fill, cpu_planes, bit_mask as in gc).
inline uint32_t WrittenCellOf(uint32_t fill, uint32_t cpu_planes, uint32_t bit_mask, uint8_t data, uint32_t latches) {
  uint32_t value = fill | (cpu_planes & (data * kEveryPlane));
  return (value & bit_mask) | (latches & ~bit_mask);
}
inline uint32_t WrittenCell(uint8_t data, uint32_t latches) {
  return WrittenCellOf(gc.fill, gc.cpu_planes, gc.bit_mask, data, latches);
}

inline void Write(uint16_t offset, uint8_t data) { planes[offset] = WrittenCell(data, gc.latches); }

// `count` cells from `offset` on; what runs past the end goes on from the start.
inline void StoreCells(uint16_t offset, uint32_t count, uint32_t cell) {
  const uint32_t before_end = std::min<uint32_t>(count, kPlaneBytes - uint32_t{offset});
  uint32_t* to = planes + offset;
  for (uint32_t i = 0; i < before_end; ++i) to[i] = cell;
  for (uint32_t i = before_end; i < count; ++i) planes[i - before_end] = cell;
}

// `count` writes of `data` from `offset` on, as a string store does them: the
// latches stay as they are, so every byte takes the same cell.
inline void Fill(uint16_t offset, uint16_t count, uint8_t data) { StoreCells(offset, count, WrittenCell(data, gc.latches)); }

// A read and a write of the same byte, as one instruction that changes memory
// does them: the byte read, passed through `change`, is written back.
template <typename Change>
inline void Modify(uint16_t offset, Change change) {
  uint32_t cell = planes[offset];
  gc.latches = cell;
  planes[offset] = WrittenCell(change(static_cast<uint8_t>(cell >> gc.read_shift)), cell);
}

inline void WriteRegister(uint8_t index, uint8_t value) {
  gc.registers[index & 15] = value;
  switch (index & 15) {
    case kGcSetReset:
    case kGcEnableSetReset: {
      uint8_t enable = gc.registers[kGcEnableSetReset];
      gc.fill = PlaneBytes(gc.registers[kGcSetReset] & enable);
      gc.cpu_planes = ~PlaneBytes(enable);
      break;
    }
    case kGcReadMapSelect:
      gc.read_shift = static_cast<uint8_t>(8 * (value & 3));
      break;
    case kGcBitMask:
      gc.bit_mask = value * kEveryPlane;
      break;
  }
}

inline void WriteIndex(uint8_t index) { gc.index = index; }
inline void WriteData(uint8_t value) { WriteRegister(gc.index, value); }
inline uint8_t ReadIndex() { return gc.index; }
inline uint8_t ReadData() { return gc.registers[gc.index & 15]; }

// The registers as a BIOS mode switch leaves them.
void ResetGraphicsController();
void ClearPlanes();
// Colour (0-15) of pixel (x, y) of a 640-pixel-wide planar screen.
inline uint8_t PixelColour(int x, int y) {
  uint32_t cell = planes[(y * 80 + x / 8) & 0xFFFF] >> (7 - x % 8);
  return static_cast<uint8_t>((cell & 1) | (cell >> 7 & 2) | (cell >> 14 & 4) | (cell >> 21 & 8));
}

}  // namespace vga
}  // namespace pc
