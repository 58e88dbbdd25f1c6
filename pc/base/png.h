// PNG pictures of the screen and of font sheets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Rows of RGB triplets, top row first. Returns false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace pc
