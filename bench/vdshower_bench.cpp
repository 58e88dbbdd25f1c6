// vdshower_bench DRAWING.vd [RUNS [WIDTH...]]: vdshower's repaint of the drawing in its
// window, for several pen widths, beside a plain capsule fill of the same segments
// (the lines and stroke characters the repaint draws, at the same widths) into an
// RGB buffer of the same size. Ours and the floor run interleaved; medians and
// ranges of RUNS pairs (default 7).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/vdshower_open.h"
#include "fonts/strokefont.h"
#include "winsys/dc.h"
#include "winsys/screen.h"
#include "winviewer/liner.h"

using namespace winsys;

namespace {

struct Segment {
  int x0, y0, x1, y1, width;
  uint8_t colour;
};

struct Figures {
  double median, low, high;
};

// Takes the samples by value, so sorting leaves the caller's order alone. They must not be empty,
// which main ensures with at least one run. For an even count the upper middle value is taken: of
// 6 samples, the fourth smallest.
Figures Summary(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], t.front(), t.back()};
}

double Seconds(const std::function<void()>& run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads a little-endian signed 16-bit word and moves p past it: FE FF gives -2. Nothing here
// checks the end, so the buffer must hold whole commands.
int Word(const uint8_t*& p) {
  int v = static_cast<int16_t>(p[0] | p[1] << 8);
  p += 2;
  return v;
}

// The segments of the repaint: polylines and stroke glyphs on a dx x dy area at
// (0, 0), steps without length left out as the repaint leaves them out.
std::vector<Segment> RepaintSegments(const ViewerState& v, int width, int char_width) {
  std::vector<Segment> out;
  const uint8_t* p = v.file.Buffer_firstcmd;
  const uint8_t* end = v.file.Buffer_firstcmd + v.file.f_firstcmd;
  const int32_t dx = v.area.dx, dy = v.area.dy;
  // Drawing units, 32000 across and 24000 down, become pixels by truncating division: at dx = 640,
  // x = 16000 gives 320.
  auto X = [dx](int32_t x) { return static_cast<int>(dx * x / 32000); };
  auto Y = [dy](int32_t y) { return static_cast<int>(dy * y / 24000); };
  int cx = 0, cy = 0;
  uint8_t colour = 15;
  auto line_to = [&](int x, int y, int w) {
    if (x == cx && y == cy) return;
    out.push_back({cx, cy, x, y, w, colour});
    cx = x;
    cy = y;
  };
  while (p < end) {
    int w = Word(p);
    // Words above 32000 select a colour and have no second word: 32001 is colour 0, 32016 is
    // colour 15.
    if (w > 32000) {
      colour = static_cast<uint8_t>(w - 32001);
      continue;
    }
    int yw = Word(p);
    // Coordinates are stored one too high, which leaves the sign free for the kind of command even
    // at 0: a positive first word draws, a negative one with a positive second moves, and two
    // negative ones place a character whose code byte follows.
    int32_t x = std::abs(w) - 1, y = std::abs(yw) - 1;
    if (w > 0) {
      line_to(X(x), Y(y), width);
    } else if (yw > 0) {
      cx = X(x);
      cy = Y(y);
    } else {
      uint8_t code = *p++;
      if (code == 32) continue;
      for (const int8_t* b = StrokeGlyph(symbset_shower, code); *b; ++b) {
        // A glyph step numbers, from one, the points of a grid 8 columns wide and 50 units apart;
        // negative steps move, positive ones draw, 0 ends the glyph. Step 10 gives n = 9, column 1
        // and row 1: x + 50, y + 700.
        int n = std::abs(*b) - 1;
        int gx = X(x + 50 * (n % 8)), gy = Y(y + (15 - n / 8) * 50);
        if (*b < 0) {
          cx = gx;
          cy = gy;
        } else {
          line_to(gx, gy, char_width);
        }
      }
    }
  }
  return out;
}

// The floor: each segment's capsule (round ends, radius w / 2) filled row by row
// from its closed-form spans in floating point; thin segments by plain Bresenham.
struct Floor {
  int width = 0, height = 0;
  // Three bytes a pixel, rows without padding; main sizes it to width * height * 3 before the
  // first Draw.
  std::vector<uint8_t> rgb;

  // Fills x0..x1, both ends included. Only x is clipped here; y must already lie inside the
  // buffer.
  void Run(int y, int x0, int x1, const uint8_t* c) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    for (uint8_t* q = &rgb[(static_cast<size_t>(y) * width + x0) * 3]; x0 <= x1; ++x0, q += 3) {
      q[0] = c[0];
      q[1] = c[1];
      q[2] = c[2];
    }
  }

  void Thin(const Segment& s, const uint8_t* c) {
    int x = s.x0, y = s.y0, ddx = std::abs(s.x1 - s.x0), ddy = -std::abs(s.y1 - s.y0);
    int sx = s.x0 < s.x1 ? 1 : -1, sy = s.y0 < s.y1 ? 1 : -1, e = ddx + ddy;
    // Stops before the end point, which the next segment of a polyline draws as its start. From
    // (0, 0) to (3, 1) it sets (0, 0), (1, 0) and (2, 1).
    while (x != s.x1 || y != s.y1) {
      if (x >= 0 && y >= 0 && x < width && y < height) Run(y, x, x, c);
      int e2 = 2 * e;
      if (e2 >= ddy) e += ddy, x += sx;
      if (e2 <= ddx) e += ddx, y += sy;
    }
  }

  void Capsule(const Segment& s, const uint8_t* c) {
    // An odd width is centred on a pixel's middle and an even one on a pixel's edge, so a
    // horizontal line covers exactly its width in rows: width 7 at y = 10 covers rows 7..13, width
    // 2 covers 9 and 10.
    double shift = s.width % 2 ? 0.5 : 0.0, r = s.width / 2.0;
    double ax = s.x0 + shift, ay = s.y0 + shift, bx = s.x1 + shift, by = s.y1 + shift;
    double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy, len = std::sqrt(len2);
    int top = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - r)));
    int bottom = std::min(height - 1, static_cast<int>(std::ceil(std::max(ay, by) + r)));
    for (int y = top; y <= bottom; ++y) {
      // A convex shape meets a row in one span, so the smallest lo and largest hi of its pieces
      // are enough. They start inverted, meaning empty.
      double py = y + 0.5, lo = INFINITY, hi = -INFINITY;
      for (double cy0 : {ay, by}) {
        double h = r * r - (py - cy0) * (py - cy0);
        if (h < 0) continue;
        double cx0 = cy0 == ay ? ax : bx, half = std::sqrt(h);
        lo = std::min(lo, cx0 - half);
        hi = std::max(hi, cx0 + half);
      }
      if (vy != 0) {
        // The axis crosses the row's middle at centre, and the slanted sides lie reach to either
        // side: at 45 degrees and r = 3.5, about 4.95. t0 and t1 then cut the band at the
        // perpendiculars through both ends; an upright segment is cut by py instead, since vx = 0
        // gives no such limit.
        double centre = ax + (py - ay) * vx / vy, reach = r * len / std::fabs(vy);
        double t0 = (0 - (py - ay) * vy) / (vx == 0 ? 1 : vx), t1 = (len2 - (py - ay) * vy) / (vx == 0 ? 1 : vx);
        double band_lo = centre - reach, band_hi = centre + reach;
        if (vx != 0) {
          band_lo = std::max(band_lo, ax + std::min(t0, t1));
          band_hi = std::min(band_hi, ax + std::max(t0, t1));
        } else if (py < std::min(ay, by) || py > std::max(ay, by)) {
          band_lo = INFINITY;
        }
        if (band_lo <= band_hi) lo = std::min(lo, band_lo), hi = std::max(hi, band_hi);
      } else if (std::fabs(py - ay) <= r) {
        lo = std::min(lo, std::min(ax, bx));
        hi = std::max(hi, std::max(ax, bx));
      }
      // Only pixels whose middle lies in the span are filled: 2.3 to 5.6 gives pixels 2..5.
      if (lo <= hi) Run(y, static_cast<int>(std::ceil(lo - 0.5)), static_cast<int>(std::floor(hi - 0.5)), c);
    }
  }

  void Draw(const std::vector<Segment>& segments) {
    static const uint8_t kColours[16][3] = {{0, 0, 0},      {0, 0, 160},     {0, 160, 0},     {0, 160, 160},
                                            {160, 0, 0},    {160, 0, 160},   {160, 160, 0},   {160, 160, 160},
                                            {60, 60, 60},   {15, 15, 255},   {15, 255, 15},   {15, 255, 255},
                                            {255, 15, 15},  {255, 15, 255},  {255, 255, 15},  {255, 255, 255}};
    // Clearing is part of the timed work and makes every run start from the same buffer.
    std::fill(rgb.begin(), rgb.end(), 0);
    for (const Segment& s : segments) {
      if (s.width < 2)
        Thin(s, kColours[s.colour & 15]);
      else
        Capsule(s, kColours[s.colour & 15]);
    }
  }
};

// Times arrive in seconds. The ratio compares medians, so above 1 ours is slower than the floor.
void Report(const char* task, Figures ours, Figures floor) {
  std::printf("%-34s ours %8.1f ms (%.1f-%.1f)  floor %8.1f ms (%.1f-%.1f)  ratio %.2f\n", task, ours.median * 1e3,
              ours.low * 1e3, ours.high * 1e3, floor.median * 1e3, floor.low * 1e3, floor.high * 1e3,
              ours.median / floor.median);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vdshower_bench DRAWING.vd [RUNS [WIDTH...]]\n");
    return 1;
  }
  int runs = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 7;
  std::vector<int> widths = {1, 2, 7, 16, 50, 200};
  if (argc > 3) widths.clear();
  // Widths on the command line replace the defaults and are held to 1..200; text that is no number
  // becomes 1.
  for (int k = 3; k < argc; ++k) widths.push_back(std::clamp(std::atoi(argv[k]), 1, 200));
  HWND window = OpenViewerOn(argv[1]);
  if (window == nullptr) return 1;
  ViewerState& v = TheViewer();
  PaintNow(window);
  std::printf("drawing: %ld commands, %d bytes, window %d x %d\n", static_cast<long>(v.file.f_numcom),
              v.file.FileSize, static_cast<int>(v.area.dx), static_cast<int>(v.area.dy));
  Floor floor;
  floor.width = static_cast<int>(v.area.dx);
  floor.height = static_cast<int>(v.area.dy);
  floor.rgb.resize(static_cast<size_t>(floor.width) * floor.height * 3);
  winsys::Surface surface;
  winsys::ResizeSurface(surface, floor.width, floor.height);
  for (int width : widths) {
    // Set before CharPenWidth and the repaints read it, so the segments and the window use the
    // same pen.
    v.options.t_lin = static_cast<int16_t>(width);
    // Decoded once outside the timing: the floor and DrawWideLine are charged for drawing only,
    // the repaint for all its work.
    std::vector<Segment> segments = RepaintSegments(v, width, CharPenWidth(v.area.dx, v.area.dy, v.options.t_lin));
    std::vector<double> repaint, lines, plain;
    for (int i = 0; i < runs; ++i) {
      repaint.push_back(Seconds([window] { PaintNow(window); }));
      plain.push_back(Seconds([&] { floor.Draw(segments); }));
      lines.push_back(Seconds([&] {
        for (const Segment& s : segments)
          winsys::DrawWideLine(surface, s.x0, s.y0, s.x1, s.y1, s.width, winsys::RGB(s.colour, 0, 0));
      }));
    }
    char task[64];
    std::snprintf(task, sizeof task, "width %d: the segments", width);
    Report(task, Summary(lines), Summary(plain));
    std::snprintf(task, sizeof task, "width %d: the whole repaint", width);
    Report(task, Summary(repaint), Summary(plain));
  }
  return 0;
}
