// icongen ICON BASE SIZE...: writes vdshower's icon resource ICON for the
// desktop: BASE.svg (each pixel a square) and BASE-SIZE.png for each size,
// scaled by the share of each source pixel that a target pixel covers.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "winviewer/liner.h"

using winsys::IconPixels;
using winsys::IconResource;

namespace {

// Looks up a named icon in vdshower's resources, takes its pixels as one 32 by 32 RGBA buffer, and
// writes that buffer first as vector rectangles, then as one resampled PNG for each size asked
// for. Both writers read the same unscaled buffer, so rounding in one size does not carry into
// another. The first failure ends the run with status 1, and files written before it stay.
constexpr int kSide = 32;

const IconResource* FindIcon(const char* name) {
  for (const IconResource* icon : kVdShowerModule.icons)
    if (std::string(icon->name) == name) return icon;
  return nullptr;
}

// How much of source pixel i lies in target pixel t, both along one axis.
double Overlap(int t, int size, int i) {
  double from = static_cast<double>(t) * kSide / size, to = static_cast<double>(t + 1) * kSide / size;
  return std::max(0.0, std::min(to, i + 1.0) - std::max(from, static_cast<double>(i)));
}

std::vector<uint8_t> Scaled(const std::vector<uint8_t>& rgba, int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  for (int ty = 0; ty < size; ++ty)
    for (int tx = 0; tx < size; ++tx) {
      double sum[4] = {0, 0, 0, 0}, area = 0;
      for (int y = 0; y < kSide; ++y) {
        double wy = Overlap(ty, size, y);
        if (wy == 0) continue;
        for (int x = 0; x < kSide; ++x) {
          double w = wy * Overlap(tx, size, x);
          if (w == 0) continue;
          const uint8_t* p = &rgba[(y * kSide + x) * 4];
          double a = p[3] / 255.0;
          for (int k = 0; k < 3; ++k) sum[k] += w * a * p[k];  // premultiplied
          sum[3] += w * a;
          area += w;
        }
      }
      uint8_t* q = &out[(static_cast<size_t>(ty) * size + tx) * 4];
      // Dividing by the summed alpha undoes the premultiplying, so transparent pixels don't darken
      // edges: two opaque pixels of red 200 and two clear ones give 400 / 2 = 200, with alpha 128.
      // The test avoids 0 / 0 where all is clear.
      for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(sum[3] > 0 ? sum[k] / sum[3] + 0.5 : 0);
      q[3] = static_cast<uint8_t>(sum[3] / area * 255 + 0.5);
    }
  return out;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int size) {
  // libpng's simplified API needs the structure zeroed and its version set before the write.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// One rectangle for each run of a colour along a row.
bool WriteSvg(const std::string& path, const std::vector<uint8_t>& rgba) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\""
         " shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide;) {
      const uint8_t* p = &rgba[(y * kSide + x) * 4];
      // A run is at least 1, so x always advances; it compares alpha as well as colour.
      int run = 1;
      while (x + run < kSide && std::equal(p, p + 4, &rgba[(y * kSide + x + run) * 4])) ++run;
      if (p[3] != 0) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", p[0], p[1], p[2]);
        out << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run << "\" height=\"1\" fill=\""
            << colour << "\"/>\n";
      }
      x += run;
    }
  out << "</svg>\n";
  // Flushing first lets a failed buffered write show in the result.
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icongen ICON BASE [SIZE...]\n");
    return 1;
  }
  const IconResource* icon = FindIcon(argv[1]);
  if (!icon) {
    std::fprintf(stderr, "icongen: no icon %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> rgba = IconPixels(*icon);
  std::string base = argv[2];
  if (!WriteSvg(base + ".svg", rgba)) {
    std::fprintf(stderr, "icongen: cannot write %s.svg\n", base.c_str());
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    std::string path = base + "-" + argv[i] + ".png";
    // Text that is no number becomes 0 in atoi and is refused here, before Scaled allocates or
    // divides by it.
    if (size < 1 || size > 1024 || !WritePng(path, Scaled(rgba, size), size)) {
      std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
