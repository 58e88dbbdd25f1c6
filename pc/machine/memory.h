// Display memory of the emulated PC.
#pragma once
#include <cstdint>

namespace pc {

// Colour text memory at B800:0000: 80 x 25 cells, each a CP866 character
// byte followed by an attribute byte.
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextMemorySize = kTextColumns * kTextRows * 2;
uint8_t* TextMemory();

}  // namespace pc
