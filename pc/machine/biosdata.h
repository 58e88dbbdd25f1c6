// The BIOS data area at segment 40h: the bytes the BIOS keeps about the
// machine, which programs may read as memory.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint16_t kBiosDataSegment = 0x40;
constexpr int kBiosDataSize = 0x100;

// Offsets in segment 40h.
enum : uint16_t {
  kBdaEquipment = 0x10,        // word; bits 4-5 of the low byte: the initial display
  kBdaShiftFlags = 0x17,       // keyboard shift state
  kBdaShiftFlags2 = 0x18,
  kBdaKeyHead = 0x1A,          // word: offset of the oldest key in the buffer
  kBdaKeyTail = 0x1C,          // word: offset where the next key goes
  kBdaKeyBuffer = 0x1E,        // 16 words of scan code << 8 | character
  kBdaVideoMode = 0x49,
  kBdaColumns = 0x4A,          // word
  kBdaPageSize = 0x4C,         // word, bytes
  kBdaPageStart = 0x4E,        // word
  kBdaCursorPositions = 0x50,  // 8 words: column in the low byte, row in the high byte
  kBdaCursorShape = 0x60,      // word: end line in the low byte, start line in the high byte
  kBdaActivePage = 0x62,
  kBdaCrtcPort = 0x63,         // word
  kBdaTicks = 0x6C,            // dword, timer ticks since the machine started
  kBdaBreak = 0x71,            // bit 7: Ctrl+Break was pressed
  kBdaKeyBufferStart = 0x80,   // word
  kBdaKeyBufferEnd = 0x82,     // word
  kBdaRows = 0x84,             // text rows - 1 (EGA and later)
  kBdaCharHeight = 0x85,       // word, scan lines per character (EGA and later)
  kBdaEgaMisc = 0x87,          // bit 7: the last mode switch kept display memory
  kBdaEgaSwitches = 0x88,
};

uint8_t* BiosDataArea();

inline uint8_t BdaByte(uint16_t offset) { return BiosDataArea()[offset & 0xFF]; }
inline void SetBdaByte(uint16_t offset, uint8_t value) { BiosDataArea()[offset & 0xFF] = value; }
inline uint16_t BdaWord(uint16_t offset) {
  return static_cast<uint16_t>(BdaByte(offset) | BdaByte(offset + 1) << 8);
}
inline void SetBdaWord(uint16_t offset, uint16_t value) {
  SetBdaByte(offset, value & 0xFF);
  SetBdaByte(offset + 1, value >> 8);
}

}  // namespace pc
