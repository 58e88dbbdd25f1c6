// Sizes in whole tenths of a millimetre, as the converter reads and shows them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// "160.5" -> 1605, "160" -> 1600; a value past 32767 tenths gives 0.
int16_t ParseTenths(std::string_view text);
// 1605 -> "160.5", 1600 -> "160", 5 -> ".5", 0 -> "0".
std::string FormatTenths(int16_t value);
