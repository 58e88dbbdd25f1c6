// vdshower_bench DRAWING.vd: one repaint of the drawing into a 640 x 480 window,
// thin pens and width 16, beside cairo drawing the same lines into an image
// surface of that size without antialiasing. Best of 5 runs each.
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "dosgraphics/fonts/strokefont.h"
#include "winsys/screen.h"
#include "winviewer/liner.h"

using namespace winsys;

namespace {

double BestSeconds(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

int Word(const uint8_t*& p) {
  int v = static_cast<int16_t>(p[0] | p[1] << 8);
  p += 2;
  return v;
}

// The same strokes as the viewer's: polylines of lines and stroke glyphs.
void CairoRepaint(cairo_t* cr, int width) {
  const double kColours[16][3] = {{0, 0, 0},     {0, 0, .6},  {0, .6, 0},  {0, .6, .6}, {.6, 0, 0},  {.6, 0, .6},
                                  {.6, .6, 0},   {.6, .6, .6}, {.2, .2, .2}, {0, 0, 1},  {0, 1, 0},   {0, 1, 1},
                                  {1, 0, 0},     {1, 0, 1},   {1, 1, 0},   {1, 1, 1}};
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_line_width(cr, width);
  const double char_width = width == 1 ? 1 : width / 2;
  const uint8_t* p = Buffer_firstcmd;
  const uint8_t* end = Buffer_firstcmd + f_firstcmd;
  auto X = [](int x) { return 640 * x / 32000 + 0.5; };
  auto Y = [](int y) { return 480 * y / 24000 + 0.5; };
  cairo_move_to(cr, 0.5, 0.5);
  while (p < end) {
    int w = Word(p);
    if (w > 32000) {
      cairo_stroke(cr);
      const double* c = kColours[w - 32001];
      cairo_set_source_rgb(cr, c[0], c[1], c[2]);
      continue;
    }
    int yw = Word(p);
    int x = std::abs(w) - 1, y = std::abs(yw) - 1;
    if (w > 0) {
      cairo_line_to(cr, X(x), Y(y));
    } else if (yw > 0) {
      cairo_move_to(cr, X(x), Y(y));
    } else {
      uint8_t code = *p++;
      if (code == 32) continue;
      cairo_stroke(cr);
      cairo_set_line_width(cr, char_width);
      for (const int8_t* b = StrokeGlyph(symbset_shower, code); *b; ++b) {
        int n = std::abs(*b) - 1;
        double gx = X(x + 50 * (n % 8)), gy = Y(y + (15 - n / 8) * 50);
        if (*b < 0) cairo_move_to(cr, gx, gy);
        else cairo_line_to(cr, gx, gy);
      }
      cairo_stroke(cr);
      cairo_set_line_width(cr, width);
    }
  }
  cairo_stroke(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vdshower_bench DRAWING.vd\n");
    return 1;
  }
  HeadlessScreen().print_boxes = true;
  InitApplication(&kVdShowerModule);
  cmd_line = argv[1];
  if (!InitInstance(&kVdShowerModule, 1) || FileSize == 0) return 1;
  std::printf("drawing: %ld commands, %d bytes, 640 x 480\n", static_cast<long>(f_numcom), FileSize);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 480);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int width : {1, 16}) {
    t_lin = static_cast<int16_t>(width);
    double ours = BestSeconds([] { PaintNow(hWnd); });
    double theirs = BestSeconds([&] { CairoRepaint(cr, width); });
    std::printf("width %2d: vdshower %7.1f ms   cairo %7.1f ms   (cairo / vdshower = %.2f)\n", width,
                ours * 1000, theirs * 1000, theirs / ours);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
