/*
 * Holds the display memory and controller state that the header's inline functions share, and
 * resets them.
 */
#include "pc/machine/vga.h"

#include <cstring>

namespace pc {
namespace vga {

GraphicsController gc;
uint32_t planes[kPlaneBytes];

void ResetGraphicsController() {
  static constexpr uint8_t kAfterModeSwitch[kGcRegisterCount] = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
  // Going through WriteRegister also recomputes the masks and read shift derived from the
  // registers.
  for (uint8_t i = 0; i < kGcRegisterCount; ++i) WriteRegister(i, kAfterModeSwitch[i]);
  gc.index = 0;
  gc.latches = 0;
}

void ClearPlanes() { std::memset(planes, 0, sizeof planes); }

}  // namespace vga
}  // namespace pc
