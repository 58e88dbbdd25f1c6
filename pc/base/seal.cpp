/*
 * Makes and checks the 16 bytes that end a sealed program file. MakeSeal lays down the mark, the
 * length and the checksum, and SealedLength reads them back from the end of the file in the same
 * order. OwnExecutableIsIntact runs that check on the running program's file, and a failure to
 * open or map it counts as not intact.
 */
#include "pc/base/seal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "pc/base/crc32.h"

namespace pc {
namespace {

constexpr char kMagic[8] = {'V', 'D', 'S', 'E', 'A', 'L', '0', '1'};

void PutWord32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetWord32(const uint8_t* p) {
  // p[3] is widened to unsigned first: as an int, a byte of 128 or more shifted by 24 would reach
  // the sign bit.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> MakeSeal(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> seal(kMagic, kMagic + sizeof kMagic);
  PutWord32(seal, static_cast<uint32_t>(image.size()));
  PutWord32(seal, Crc32(0, image.data(), image.size()));
  return seal;
}

long SealedLength(const uint8_t* file, std::size_t size) {
  if (size < kSealSize) return -1;
  const uint8_t* seal = file + size - kSealSize;
  if (std::memcmp(seal, kMagic, sizeof kMagic) != 0) return -1;
  uint32_t length = GetWord32(seal + 8);
  // This comes before the checksum, as it keeps Crc32 within the file: a file of 1016 bytes must
  // record exactly 1000.
  if (length != size - kSealSize) return -1;
  return Crc32(0, file, length) == GetWord32(seal + 12) ? static_cast<long>(length) : -1;
}

long SealedLength(const std::vector<uint8_t>& file) { return SealedLength(file.data(), file.size()); }

// The file is mapped, not copied: its pages come straight from the cache.
bool OwnExecutableIsIntact() {
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool intact = false;
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* image = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (image != MAP_FAILED) {
      // Zero is a valid length, that of an empty image, so only a negative result means failure.
      intact = SealedLength(static_cast<const uint8_t*>(image), size) >= 0;
      munmap(image, size);
    }
  }
  close(fd);
  return intact;
}

}  // namespace pc
