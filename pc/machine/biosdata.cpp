#include "pc/machine/biosdata.h"

#include <array>

namespace pc {
namespace {

// At power-on only the keyboard buffer is set up; the video BIOS fills in its
// bytes when the adapter starts.
constexpr std::array<uint8_t, kBiosDataSize> PowerOnBiosData() {
  std::array<uint8_t, kBiosDataSize> a{};
  a[kBdaKeyHead] = a[kBdaKeyTail] = a[kBdaKeyBufferStart] = kBdaKeyBuffer;
  a[kBdaKeyBufferEnd] = kBdaKeyBuffer + 32;
  return a;
}

std::array<uint8_t, kBiosDataSize> bios_data = PowerOnBiosData();

}  // namespace

uint8_t* BiosDataArea() { return bios_data.data(); }

}  // namespace pc
