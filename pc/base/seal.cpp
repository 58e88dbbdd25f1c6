#include "pc/base/seal.h"

#include <cstring>
#include <fstream>
#include <string>

#include "pc/base/crc32.h"

namespace pc {
namespace {

constexpr char kMagic[8] = {'V', 'D', 'S', 'E', 'A', 'L', '0', '1'};

void PutWord32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetWord32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> MakeSeal(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> seal(kMagic, kMagic + sizeof kMagic);
  PutWord32(seal, static_cast<uint32_t>(image.size()));
  PutWord32(seal, Crc32(0, image.data(), image.size()));
  return seal;
}

long SealedLength(const std::vector<uint8_t>& file) {
  if (file.size() < kSealSize) return -1;
  const uint8_t* seal = file.data() + file.size() - kSealSize;
  if (std::memcmp(seal, kMagic, sizeof kMagic) != 0) return -1;
  uint32_t length = GetWord32(seal + 8);
  if (length != file.size() - kSealSize) return -1;
  return Crc32(0, file.data(), length) == GetWord32(seal + 12) ? static_cast<long>(length) : -1;
}

bool OwnExecutableIsIntact() {
  std::ifstream in("/proc/self/exe", std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) return false;
  std::vector<uint8_t> file(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(file.data()), size)) return false;
  return SealedLength(file) >= 0;
}

}  // namespace pc
