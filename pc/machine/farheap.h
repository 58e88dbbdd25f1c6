// The far heap: memory outside the program's data segment, with a limit that
// stands for the machine's free conventional memory.
#pragma once
#include <cstdint>

namespace pc {

// nullptr when the request would take the heap past its limit.
void* FarAlloc(uint32_t size);
void FarFree(void* block);

// The limit starts at VD_FARHEAP (bytes) when that is set, else 512 KiB.
void FarHeapSetLimit(uint32_t bytes);
uint32_t FarHeapInUse();

}  // namespace pc
