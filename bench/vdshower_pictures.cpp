// vdshower_pictures DRAWING.vd: vdshower's window after a repaint for every pen width
// of its menu and a few more, with and without the proportional area, inverse
// display and the raster font, on window sizes around and far from 640 x 480; one
// line per picture with a hash of its pixels. Run it on two builds and compare the
// texts to see that a change keeps every pixel.
#include <cstdint>
#include <cstdio>

#include "bench/vdshower_open.h"
#include "winsys/screen.h"
#include "winsys/winsys.h"
#include "winviewer/liner.h"

using namespace winsys;

namespace {

// FNV-1a over the size and the pixels.
uint64_t Hash(const Surface& s) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (int v : {s.width, s.height})
    for (int k = 0; k < 4; ++k) add(static_cast<uint8_t>(v >> (8 * k)));
  for (uint8_t b : s.rgb) add(b);
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vdshower_pictures DRAWING.vd\n");
    return 1;
  }
  HWND window = OpenViewerOn(argv[1]);
  if (window == nullptr) return 1;
  ViewerState& v = TheViewer();
  struct Size {
    int width, height;
  };
  for (Size size : {Size{640, 480}, Size{640, 600}, Size{800, 600}, Size{1023, 317}, Size{7, 5}}) {
    ResizeClient(window, size.width, size.height);
    DispatchPending();
    for (int width : {1, 2, 3, 7, 16, 50, 200}) {
      for (int options = 0; options < 8; ++options) {
        v.options.t_lin = static_cast<int16_t>(width);
        v.options.propor = static_cast<int16_t>(options & 1);
        v.options.invers = static_cast<int16_t>(options >> 1 & 1);
        v.options.matr = static_cast<int16_t>(options >> 2 & 1);
        work_rastr(v);
        PaintNow(window);
        std::printf("%dx%d width %d propor %d invers %d raster %d: %016llx\n", size.width, size.height, width,
                    options & 1, options >> 1 & 1, v.options.matr,
                    static_cast<unsigned long long>(Hash(WindowSurface(window))));
      }
    }
  }
  return 0;
}
