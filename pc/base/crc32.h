#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

// CRC-32 (the polynomial of zip and PNG), continued from `crc` (0 to start).
uint32_t Crc32(uint32_t crc, const void* data, std::size_t size);

}  // namespace pc
