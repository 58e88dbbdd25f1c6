#include "pc/machine/memory.h"

namespace pc {
namespace {

// The B800h segment holds text mode and CGA graphics alike.
uint8_t segment_b800[0x8000];

}  // namespace

uint8_t* TextMemory() { return segment_b800; }

}  // namespace pc
