// The seal that the build appends to each program: 8 bytes "VDSEAL01", the
// length of the image before the seal and its CRC-32, little-endian.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

constexpr std::size_t kSealSize = 16;

// The seal of `image` (which must not hold one yet).
std::vector<uint8_t> MakeSeal(const std::vector<uint8_t>& image);
// The length of the sealed image, or -1 when the seal is missing or wrong.
long SealedLength(const std::vector<uint8_t>& file);
long SealedLength(const uint8_t* file, std::size_t size);
// Whether the running program's own file carries a valid seal.
bool OwnExecutableIsIntact();

}  // namespace pc
