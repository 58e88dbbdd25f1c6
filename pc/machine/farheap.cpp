/*
 * Hands out malloc blocks against a byte budget, with each block's size kept in a header before it
 * so that freeing returns the same amount.
 */
#include "pc/machine/farheap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

constexpr uint32_t kDefaultLimit = 512 * 1024;

uint32_t StartLimit() {
  const char* text = std::getenv("VD_FARHEAP");
  if (!text || !*text) return kDefaultLimit;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 10);
  // Trailing text rejects the whole value: "64k" gives the default, not 64.
  return *end == '\0' && value <= UINT32_MAX ? static_cast<uint32_t>(value) : kDefaultLimit;
}

uint32_t limit = StartLimit();
uint32_t in_use = 0;

// Each block is preceded by its size, kept in a header aligned for any use.
struct alignas(std::max_align_t) BlockHeader {
  uint32_t size;
};

}  // namespace

void* FarAlloc(uint32_t size) {
  // Subtracting avoids a sum that could wrap: with limit 100 and 80 in use, 30 is refused as 80 >
  // 70.
  if (size > limit || in_use > limit - size) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) return nullptr;
  header->size = size;
  in_use += size;
  return header + 1;
}

void FarFree(void* block) {
  if (!block) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  in_use -= header->size;
  std::free(header);
}

// Blocks already handed out stay valid under a lower limit; FarAlloc refuses until enough is
// freed.
void FarHeapSetLimit(uint32_t bytes) { limit = bytes; }
uint32_t FarHeapInUse() { return in_use; }

}  // namespace pc
