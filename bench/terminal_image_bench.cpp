// terminal_image_bench SNAPSHOT.png: the cost of one terminal picture of a
// graphics screen (a VD_SNAPSHOT of one) at a few sizes: scaling, then
// sixel, or PNG and kitty graphics. Median of five runs, and the bytes sent.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/base/png.h"
#include "pc/host/picture_scale.h"
#include "pc/host/terminal_image.h"
#include "pc/machine/video.h"

namespace {

// Turns the PNG back into one palette index per pixel, the form the scaler and encoders take. The
// size is written only once the whole image has decoded; on false the outputs are untouched.
bool ReadColours(const char* path, std::vector<uint8_t>& colours, int* width, int* height) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: three bytes a pixel, rows unpadded.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  colours.assign(rgb.size() / 3, 0);
  // A pixel must match a palette entry exactly; one that matches none keeps index 0. Were two
  // entries equal, the higher index would win.
  for (std::size_t i = 0; i < colours.size(); ++i)
    for (uint8_t c = 0; c < 16; ++c)
      if (std::equal(pc::kPalette[c], pc::kPalette[c] + 3, &rgb[i * 3])) colours[i] = c;
  return true;
}

// Work runs five times, so it must give the same result when repeated. Times of 9, 4, 30, 5 and 6
// ms sort to 4, 5, 6, 9, 30 and give 6, so one slow run doesn't count.
template <typename Work>
double MedianMs(Work work) {
  std::vector<double> ms;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint8_t> colours;
  int width = 0, height = 0;
  if (argc != 2 || !ReadColours(argv[1], colours, &width, &height)) {
    std::fprintf(stderr, "usage: terminal_image_bench SNAPSHOT.png\n");
    return 2;
  }
  std::printf("%-10s %-6s %9s %11s\n", "size", "way", "ms", "bytes");
  for (int out_width : {400, 640, 1280, 1920}) {
    // Always 4:3, whatever the snapshot's shape; these widths divide evenly, as 400 to 300.
    const int out_height = out_width * 3 / 4;
    std::vector<uint8_t> scaled;
    std::string sent;
    const double sixel_ms = MedianMs([&] {
      pc::ScalePicture(colours, width, height, out_width, out_height, scaled);
      sent = pc::EncodeSixel(scaled, out_width, out_height);
    });
    // Taken now, because the kitty runs overwrite `sent`.
    const std::size_t sixel_bytes = sent.size();
    const double kitty_ms = MedianMs([&] {
      pc::ScalePicture(colours, width, height, out_width, out_height, scaled);
      std::string png;
      pc::EncodePalettePng(out_width, out_height, scaled, pc::kPalette, &png);
      sent = pc::EncodeKitty(png, 1, false);
    });
    const std::string size = std::to_string(out_width) + "x" + std::to_string(out_height);
    std::printf("%-10s %-6s %9.2f %11zu\n", size.c_str(), "sixel", sixel_ms, sixel_bytes);
    std::printf("%-10s %-6s %9.2f %11zu\n", size.c_str(), "kitty", kitty_ms, sent.size());
  }
  return 0;
}
