/*
 * Turns pixel arrays into PNG bytes in memory with libpng. Both encoders check the sizes, then
 * give the shared Encode one callback for the header and one for each row, so the compression
 * settings and the error path exist once. WritePng encodes first and opens the file afterwards, so
 * bad dimensions leave an existing file untouched.
 */
#include "pc/base/png.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

namespace pc {
namespace {

// The io pointer is the output string given to png_set_write_fn; libpng calls this many times,
// with a piece each time.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void NoFlush(png_structp) {}

// A PNG of `height` rows into `out`: `header` sets the picture's kind,
// `row(y)` gives the bytes of row y.
template <typename Header, typename Row>
bool Encode(int height, std::string* out, Header header, Row row) {
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // An error in libpng jumps back to this setjmp, which then returns nonzero and skips the block.
  // ok is still false then, as it is set after the last call that can jump; out may hold part of a
  // picture.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    header(png, info);
    // Screens are long runs of a few colours: unfiltered rows and run-length
    // matching compress them about as well as the defaults, several times faster.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(row(y)));
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace

bool EncodePng(int width, int height, const std::vector<uint8_t>& rgb, std::string* out) {
  out->clear();
  // The cast comes first so that the product is worked out in size_t, not in int. A longer buffer
  // is accepted and its excess ignored.
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) return false;
  return Encode(
      height, out,
      [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      },
      [&](int y) { return &rgb[static_cast<size_t>(y) * width * 3]; });
}

bool EncodePalettePng(int width, int height, const std::vector<uint8_t>& colours, const uint8_t (*palette)[3],
                      std::string* out) {
  out->clear();
  if (width <= 0 || height <= 0 || colours.size() < static_cast<size_t>(width) * height) return false;
  // The palette must have 16 entries, whatever colours the picture uses.
  png_color entries[16];
  for (int c = 0; c < 16; ++c) entries[c] = {palette[c][0], palette[c][1], palette[c][2]};
  std::vector<uint8_t> packed((static_cast<size_t>(width) + 1) / 2);
  return Encode(
      height, out,
      [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, entries, 16);
      },
      [&](int y) {
        const uint8_t* row = &colours[static_cast<size_t>(y) * width];
        for (size_t i = 0; i < packed.size(); ++i) {
          const size_t x = 2 * i;
          // Two pixels share a byte, the left one in the high half: colours 3 and 10 give 0x3A. A
          // width of 5 takes 3 bytes, and the last one has 0 in its low half.
          packed[i] = static_cast<uint8_t>((row[x] & 15) << 4 | (x + 1 < static_cast<size_t>(width) ? row[x + 1] & 15 : 0));
        }
        // One buffer serves all rows, as png_write_row is done with a row when it returns.
        return packed.data();
      });
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  std::string bytes;
  if (!EncodePng(width, height, rgb, &bytes)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out what is still buffered, so a full disk may show only here.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace pc
