// The sheet operations on any plot: the first bytes choose the placement
// (sheet, orientation, margin, fit or scale, centre, rotation, offset, clip,
// travel) and the pens kept, the rest is the plot file. What is placed lies
// on the sheet when it was clipped, every point within 32 bits.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vdplot/model/plotfile.h"
#include "vdplot/operate/sheet.h"
#include "vdplot/operate/simplify.h"

namespace {

struct Bytes {
  const uint8_t* data;
  size_t size;
  uint8_t Next() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  double Number(double scale) { return static_cast<int8_t>(Next()) * scale; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  vdplot::Placement p;
  uint8_t flags = in.Next();
  p.has_sheet = flags & 1;
  p.sheet.width = 1000 + in.Next() * 4000;
  p.sheet.height = 1000 + in.Next() * 4000;
  p.orientation = static_cast<vdplot::Orientation>(in.Next() % 3);
  p.margin_mm = in.Number(0.5);
  p.fit = flags & 2;
  p.scale = (flags & 4) ? in.Number(0.25) : 0;
  p.centre = flags & 8;
  p.rotate = 90 * (in.Next() % 4);
  p.offset_x_mm = in.Number(3);
  p.offset_y_mm = in.Number(3);
  p.clip = flags & 16;
  p.has_travel = flags & 32;
  p.travel.width = 1000 + in.Next() * 4000;
  p.travel.height = 1000 + in.Next() * 4000;
  std::vector<bool> pens;
  if (flags & 64) pens.assign(256, false), pens[in.Next()] = true;
  double simplify = (flags & 128) ? in.Next() * 0.01 : 0;

  vdplot::PlotReader reader;
  reader.OpenText("f.plt", std::string(reinterpret_cast<const char*>(in.data), in.size));
  std::vector<vdplot::PlotCommand> commands;
  vdplot::PlotCommand c;
  while (reader.Next(&c) == 1 && commands.size() < 100000) commands.push_back(c);
  if (!pens.empty()) vdplot::KeepPens(pens, &commands);
  std::string error;
  if (!vdplot::PlaceCommands("f.plt", p, &commands, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  vdplot::SimplifyStrokes(simplify, &commands);
  const vdplot::Sheet sheet = vdplot::PlacedSheet(p);
  for (const vdplot::PlotCommand& k : commands) {
    if (k.x == INT32_MIN || k.y == INT32_MIN) __builtin_trap();
    if (p.clip && p.has_sheet && k.op == vdplot::PlotOp::kDraw &&
        (k.x < -1 || k.y < -1 || k.x > sheet.width + 1 || k.y > sheet.height + 1))
      __builtin_trap();
  }
  return 0;
}
