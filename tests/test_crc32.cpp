/*
 * Compares pc::Crc32 with published check values and with a slow bitwise calculation that shares
 * no code with it. The first argument is the CRC so far, 0 at the start, so a long input can be
 * fed in pieces.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/base/crc32.h"

namespace {

// One bit at a time, straight from the polynomial.
uint32_t BitwiseCrc32(const std::vector<uint8_t>& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    c ^= b;
    // A reflected CRC: the low bit leaves first, and the polynomial is applied when that bit was
    // 1.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(Crc32, KnownValues) {
  const std::string check = "123456789";
  EXPECT_EQ(pc::Crc32(0, check.data(), check.size()), 0xCBF43926u);
  EXPECT_EQ(pc::Crc32(0, "", 0), 0u);
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(pc::Crc32(0, fox.data(), fox.size()), 0x414FA339u);
}

TEST(Crc32, EveryLengthAndStartAgreesWithTheBitwiseWay) {
  std::vector<uint8_t> bytes(300);  // past the 64-byte blocks and their 16-byte tails
  uint32_t r = 1;
  // A fixed seed gives the same bytes on every run.
  for (auto& b : bytes) b = static_cast<uint8_t>((r = r * 1103515245u + 12345u) >> 24);
  // Nine start offsets shift the data against any 8-byte alignment.
  for (size_t start = 0; start < 9; ++start)
    for (size_t length = 0; start + length <= bytes.size(); ++length) {
      std::vector<uint8_t> part(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(start + length));
      ASSERT_EQ(pc::Crc32(0, bytes.data() + start, length), BitwiseCrc32(part)) << start << " " << length;
    }
  // Continued in pieces, the same as in one go.
  uint32_t crc = 0;
  // 300 is 23 pieces of 13 bytes and a last one of 1, hence the min.
  for (size_t at = 0; at < bytes.size(); at += 13) crc = pc::Crc32(crc, bytes.data() + at, std::min<size_t>(13, bytes.size() - at));
  EXPECT_EQ(crc, BitwiseCrc32(bytes));
}

}  // namespace
