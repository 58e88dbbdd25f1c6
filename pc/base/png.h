// PNG pictures of the screen and of font sheets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Rows of RGB triplets, top row first, as the bytes of a PNG file in `out`.
bool EncodePng(int width, int height, const std::vector<uint8_t>& rgb, std::string* out);
// Indices of 16 colours (`palette`, RGB), one a byte, as a PNG of 4 bits a pixel.
bool EncodePalettePng(int width, int height, const std::vector<uint8_t>& colours, const uint8_t (*palette)[3],
                      std::string* out);
// EncodePng's picture written to a file. Returns false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace pc
