// The CPU registers that the BIOS services take and give back.
#pragma once
#include <cstdint>

namespace pc {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, es = 0;
  // The zero flag: int 16h AH=01h sets it when no key is waiting.
  bool zero_flag = false;
  // The buffer at ES:BP, for the services that take one (loading a text font).
  const uint8_t* es_bp = nullptr;

  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>(v << 8 | (ax & 0xFF)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = static_cast<uint16_t>(v << 8 | (bx & 0xFF)); }
  void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = static_cast<uint16_t>(v << 8 | (dx & 0xFF)); }
  void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
};

}  // namespace pc
