/*
 * Places a drawing on its sheet and filters it by pen. PlaceCommands turns, scales, shifts and
 * then checks or clips the commands, and each step measures the drawn box afresh, because the step
 * before has changed it. Painted regions go through the same matrix and clipping as the commands.
 * They refer to commands by index, so the steps that drop or add commands, Clip and KeepPens,
 * build a table from old to new indices and rewrite the regions' places with it. The parsers turn
 * option text into sheets, offsets and pen sets.
 */
#include "vdplot/operate/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vdplot/model/output.h"

namespace vdplot {

namespace {

struct NamedSheet {
  const char* name;
  int32_t width, height;  // micrometres, portrait
};

const NamedSheet kSheets[] = {
    {"A5", 148000, 210000},  {"A4", 210000, 297000},  {"A3", 297000, 420000},
    {"A2", 420000, 594000},  {"A1", 594000, 841000},  {"A0", 841000, 1189000},
    {"Letter", 215900, 279400}, {"Legal", 215900, 355600}, {"Tabloid", 279400, 431800},
};

bool SameWord(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == 0;
}

std::string Mm(double micrometres) {
  char buf[kMaxNumber + 8];
  return std::string(buf, WriteMm(buf, static_cast<int64_t>(std::llround(micrometres)), true));
}

// Empty until the first Add; while `any` is false the zeros are no real corner, so callers test it
// first.
struct Box {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void Add(double x, double y) {
    if (!any) {
      any = true;
      x0 = x1 = x;
      y0 = y1 = y;
    }
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  std::string Text() const { return Mm(x0) + "," + Mm(y0) + " to " + Mm(x1) + "," + Mm(y1) + " mm"; }
};

// What a placement moves: the commands, and the regions when there are any.
struct Placed {
  std::vector<PlotCommand>* commands;
  std::vector<Region>* regions;
};

// The box of what is drawn, stroke starts included; and of every point.
void Boxes(const std::vector<PlotCommand>& commands, Box* drawn, Box* all) {
  double x = 0, y = 0;
  bool drawing = false;
  for (const PlotCommand& c : commands) {
    if (c.op == PlotOp::kPen) drawing = false;
    if (c.op != PlotOp::kMove && c.op != PlotOp::kDraw) continue;
    if (c.op == PlotOp::kDraw) {
      // The first draw after a move adds the point it starts from, so a move counts as drawn only
      // where a stroke begins there. `all` takes in the other moves too.
      if (!drawing) drawn->Add(x, y);
      drawn->Add(c.x, c.y);
    }
    all->Add(c.x, c.y);
    drawing = c.op == PlotOp::kDraw;
    x = c.x;
    y = c.y;
  }
}

// x' = a x + b y + e, y' = c x + d y + f over every point, the regions' too.
bool Transform(const std::string& name, double a, double b, double c, double d, double e, double f,
               Placed* placed, std::string* error) {
  auto map = [&](int32_t* px, int32_t* py) {
    double x = a * *px + b * *py + e, y = c * *px + d * *py + f;
    // Written as a negated test so that NaN fails too; what passes fits an int32_t after rounding.
    // Points mapped before a failure stay changed, so the list is of no use once this returns
    // false.
    if (!(std::fabs(x) <= 2147483647.0 && std::fabs(y) <= 2147483647.0)) {
      *error = name + ": the placed drawing lies beyond 2 km";
      return false;
    }
    *px = static_cast<int32_t>(std::llround(x));
    *py = static_cast<int32_t>(std::llround(y));
    return true;
  };
  for (PlotCommand& cmd : *placed->commands) {
    if (cmd.op != PlotOp::kMove && cmd.op != PlotOp::kDraw) continue;
    if (!map(&cmd.x, &cmd.y)) return false;
  }
  if (placed->regions == nullptr) return true;
  for (Region& r : *placed->regions)
    for (std::vector<RegionPoint>& ring : r.rings)
      for (RegionPoint& q : ring)
        if (!map(&q.x, &q.y)) return false;
  return true;
}

// Each ring cut to the rectangle (Sutherland-Hodgman): inside a convex window
// every point keeps its winding number, so either fill rule still holds.
std::vector<RegionPoint> ClipRing(const std::vector<RegionPoint>& ring, const Box& b) {
  std::vector<RegionPoint> in = ring, out;
  // The closing point goes, since the loop below wraps round by itself; it is put back at the end.
  if (!in.empty() && in.front().x == in.back().x && in.front().y == in.back().y) in.pop_back();
  // Each side cuts what the side before left over, and a ring that lies wholly outside one of them
  // ends the loop early.
  for (int side = 0; side < 4 && !in.empty(); ++side) {
    auto value = [&](RegionPoint q) {  // >= 0 inside
      switch (side) {
        case 0: return q.x - b.x0;
        case 1: return b.x1 - q.x;
        case 2: return q.y - b.y0;
        default: return b.y1 - q.y;
      }
    };
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      RegionPoint p = in[i], q = in[(i + 1) % in.size()];
      double vp = value(p), vq = value(q);
      if (vp >= 0) out.push_back(p);
      if ((vp >= 0) != (vq >= 0)) {
        // The distances to the side give the crossing: with the left side at 0, p.x = -10 and q.x
        // = 30, vp is -10 and vq is 30, so t is 0.25 and the new x is 0.
        double t = vp / (vp - vq);
        out.push_back({static_cast<int32_t>(std::llround(p.x + t * (q.x - p.x))),
                       static_cast<int32_t>(std::llround(p.y + t * (q.y - p.y)))});
      }
    }
    in.swap(out);
  }
  // Fewer than three points enclose nothing, so the ring comes back empty and Clip leaves it out.
  if (in.size() < 3) in.clear();
  else in.push_back(in.front());
  return in;
}

bool ClipSegment(const Box& b, double* x0, double* y0, double* x1, double* y1) {
  return ClipToRectangle(b.x0, b.y0, b.x1, b.y1, x0, y0, x1, y1);
}

}  // namespace

// Liang-Barsky.
bool ClipToRectangle(double left, double low, double right, double high, double* x0, double* y0,
                     double* x1, double* y1) {
  double t0 = 0, t1 = 1, dx = *x1 - *x0, dy = *y1 - *y0;
  double p[4] = {-dx, dx, -dy, dy};
  // The line is inside a side where p * t <= q. For (-50,10) to (150,10) in a square from 0 to
  // 100, the left side gives t = -50 / -200 = 0.25 and the right one 150 / 200 = 0.75, so the ends
  // become x = 0 and x = 100.
  double q[4] = {*x0 - left, right - *x0, *y0 - low, high - *y0};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this side never crosses it, so it is either outside for good or not
    // limited by it; dividing by p would fail here.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    // A negative p means the segment comes in across this side, which raises the start; a positive
    // one means it goes out, which lowers the end. Once they pass each other nothing is left, and
    // the caller's points are still untouched.
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  double sx = *x0, sy = *y0;
  *x0 = sx + t0 * dx, *y0 = sy + t0 * dy;
  *x1 = sx + t1 * dx, *y1 = sy + t1 * dy;
  return true;
}

namespace {

void Clip(const Box& limit, Placed* placed) {
  std::vector<PlotCommand>* commands = placed->commands;
  std::vector<std::size_t> new_index;  // of each command, for the regions' places
  if (placed->regions != nullptr) new_index.reserve(commands->size() + 1);
  std::vector<PlotCommand> out;
  out.reserve(commands->size());
  double x = 0, y = 0;  // where the plot's pen is
  bool at_pen = false;  // the output's pen stands there, drawing
  auto inside = [&](double px, double py) {
    return px >= limit.x0 && px <= limit.x1 && py >= limit.y0 && py <= limit.y1;
  };
  for (const PlotCommand& c : *commands) {
    // Where this command's output will begin. A region placed at command k thus stays between the
    // same neighbours, whatever is dropped or added before it.
    if (placed->regions != nullptr) new_index.push_back(out.size());
    if (c.op == PlotOp::kPen || c.op == PlotOp::kScale) {
      out.push_back(c);
      at_pen = false;
      continue;
    }
    // After a move at_pen is false, so the next draw writes a move to its own start, whether that
    // start was kept, dropped or cut.
    if (c.op == PlotOp::kMove) {
      if (inside(c.x, c.y)) out.push_back(c);
      at_pen = false;
    } else {
      double x0 = x, y0 = y, x1 = c.x, y1 = c.y;
      if (ClipSegment(limit, &x0, &y0, &x1, &y1)) {
        int32_t sx = static_cast<int32_t>(std::llround(x0)), sy = static_cast<int32_t>(std::llround(y0));
        if (!at_pen) out.push_back({PlotOp::kMove, 0, sx, sy});
        out.push_back({PlotOp::kDraw, 0, static_cast<int32_t>(std::llround(x1)), static_cast<int32_t>(std::llround(y1))});
        // Coordinates are whole micrometres, which a double adds and subtracts exactly, so an end
        // that was not cut comes back equal to the command's. Only then may the next draw go on
        // without a move.
        at_pen = x1 == c.x && y1 == c.y;
      } else {
        at_pen = false;
      }
    }
    x = c.x;
    y = c.y;
  }
  commands->swap(out);
  if (placed->regions == nullptr) return;
  // A place may also be the end of the list, one past the last command, so that gets an entry too.
  new_index.push_back(commands->size());
  std::vector<Region> kept;
  for (Region& r : *placed->regions) {
    std::vector<std::vector<RegionPoint>> rings;
    for (const std::vector<RegionPoint>& ring : r.rings) {
      std::vector<RegionPoint> cut = ClipRing(ring, limit);
      if (!cut.empty()) rings.push_back(std::move(cut));
    }
    r.place = new_index[r.place];
    r.outline_end = new_index[r.outline_end];
    if (rings.empty()) continue;
    r.rings = std::move(rings);
    kept.push_back(std::move(r));
  }
  placed->regions->swap(kept);
}

}  // namespace

// A scale of 0 means none was asked for.
bool MovesDrawing(const Placement& p) {
  return p.fit || p.has_fit_box || p.scale != 0 || p.centre || p.rotate != 0 || p.flip != 0 ||
         p.offset_x_mm != 0 || p.offset_y_mm != 0;
}

bool ChecksDrawing(const Placement& p) { return p.has_sheet || p.has_travel || MovesDrawing(p) || p.clip; }

// A4 upright unless a sheet was given; the sides are swapped only where they disagree with the
// orientation asked for.
Sheet PlacedSheet(const Placement& p) {
  Sheet s = p.has_sheet ? p.sheet : Sheet{210000, 297000};
  bool wide = s.width > s.height;
  if ((p.orientation == Orientation::kLandscape && !wide) || (p.orientation == Orientation::kPortrait && wide))
    std::swap(s.width, s.height);
  return s;
}

bool ParseSheetSize(const std::string& text, Sheet* sheet) {
  for (const NamedSheet& n : kSheets)
    if (SameWord(text, n.name)) {
      *sheet = {n.width, n.height};
      return true;
    }
  return ParseSheet(text, sheet);
}

bool ParseOffset(const std::string& text, double* x, double* y) {
  const char* p = text.c_str();
  char* end = nullptr;
  *x = std::strtod(p, &end);
  if (end == p || *end != ',') return false;
  p = end + 1;
  *y = std::strtod(p, &end);
  // The whole text must be used up, so "12.5,-3" passes and "12.5,-3mm" does not. The bounds in
  // millimetres also turn away NaN and infinities, which strtod accepts.
  return end != p && *end == 0 && std::fabs(*x) < 1e6 && std::fabs(*y) < 1e6;
}

namespace {

Box DrawnBox(const std::vector<PlotCommand>& commands) {
  Box drawn, all;
  Boxes(commands, &drawn, &all);
  return drawn;
}

// A quarter turn's matrix exactly, any other angle's by its sine and cosine.
void TurnMatrix(double degrees, double* a, double* b, double* c, double* d) {
  double turns = degrees / 90;
  // Whole quarters come from the table, because pi has no exact double and the cosine of 90
  // degrees would not be exactly 0. The double fmod brings negative turns into 0 to 3: -90 gives
  // -1, then 3.
  if (turns == std::floor(turns)) {
    static const int kQuarter[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    const int* q = kQuarter[static_cast<int>(std::fmod(std::fmod(turns, 4) + 4, 4))];
    *a = q[0], *b = q[1], *c = q[2], *d = q[3];
    return;
  }
  const double r = degrees * 3.14159265358979323846 / 180;
  *a = std::cos(r), *b = -std::sin(r), *c = std::sin(r), *d = std::cos(r);
}

// Turned (or mirrored) about the drawn box's centre, the new box's lower-left
// corner where the old one's was.
bool TurnInPlace(const std::string& name, double a, double b, double c, double d, Placed* placed,
                 std::string* error) {
  Box drawn = DrawnBox(*placed->commands);
  if (!drawn.any) return true;
  double cx = (drawn.x0 + drawn.x1) / 2, cy = (drawn.y0 + drawn.y1) / 2;
  double hw = (drawn.x1 - drawn.x0) / 2, hh = (drawn.y1 - drawn.y0) / 2;
  // Half the turned box: what the corners reach from the centre.
  double nw = std::fabs(a) * hw + std::fabs(b) * hh, nh = std::fabs(c) * hw + std::fabs(d) * hh;
  // Chosen so that the old centre lands half the new box from the old corner. A box of 100 by 40
  // at the origin turned by 90 has nw = 20 and nh = 50, hence ex = 40 and ey = 0, and it then
  // spans 0 to 40 by 0 to 100. At slanting angles the box is that of the turned corners, which the
  // strokes themselves may not reach.
  double ex = drawn.x0 + nw - (a * cx + b * cy), ey = drawn.y0 + nh - (c * cx + d * cy);
  return Transform(name, a, b, c, d, ex, ey, placed, error);
}

// The rotation comes before the flip, and the two do not commute for most angles, so their order
// shapes the result.
bool Turn(const std::string& name, const Placement& p, Placed* commands, std::string* error) {
  if (p.rotate != 0) {
    double a, b, c, d;
    TurnMatrix(p.rotate, &a, &b, &c, &d);
    if (!TurnInPlace(name, a, b, c, d, commands, error)) return false;
  }
  if (p.flip == 'x') return TurnInPlace(name, -1, 0, 0, 1, commands, error);
  if (p.flip == 'y') return TurnInPlace(name, 1, 0, 0, -1, commands, error);
  return true;
}

// Fitted into the sheet within its margin, or into the fit box; or scaled.
bool Scale(const std::string& name, const Placement& p, const Sheet& sheet, Placed* commands,
           std::string* error) {
  Box drawn = DrawnBox(*commands->commands);
  const bool fit = p.fit || p.has_fit_box;
  if (!drawn.any || (!fit && p.scale == 0)) return true;
  // A plain scale keeps ex and ey at 0, so it works about the origin and distances from there grow
  // too. A fit overrides p.scale.
  double s = p.scale, ex = 0, ey = 0;
  if (fit) {
    double m = p.has_fit_box ? 0 : p.margin_mm * 1000;
    double room_w = p.has_fit_box ? p.fit_box.width : sheet.width - 2 * m;
    double room_h = p.has_fit_box ? p.fit_box.height : sheet.height - 2 * m;
    // At least a micrometre each way, so a straight line or a dot does not divide by zero; the
    // other side then sets the scale.
    double w = std::max(drawn.x1 - drawn.x0, 1.0), h = std::max(drawn.y1 - drawn.y0, 1.0);
    // The smaller ratio lets both sides fit: 100 by 50 mm on A4 with a 10 mm margin has room for
    // 190 by 277, so 1.9 wins over 5.54.
    s = std::min(room_w / w, room_h / h);
    if (!(s > 0)) {
      *error = name + ": the margin of " + Mm(m) + " mm leaves nothing of the sheet";
      return false;
    }
    // The lower-left corner goes to the margin, or with a fit box stays where it was, as x0 * s +
    // (x0 - x0 * s) is x0.
    ex = (p.has_fit_box ? drawn.x0 : m) - drawn.x0 * s;
    ey = (p.has_fit_box ? drawn.y0 : m) - drawn.y0 * s;
  }
  return Transform(name, s, 0, 0, s, ex, ey, commands, error);
}

bool Shift(const std::string& name, const Placement& p, const Sheet& sheet, Placed* commands,
           std::string* error) {
  double ex = p.offset_x_mm * 1000, ey = p.offset_y_mm * 1000;
  Box drawn = DrawnBox(*commands->commands);
  // The offset adds to the centring, and it still applies when nothing is drawn and there is no
  // centre to find.
  if (drawn.any && p.centre) {
    ex += sheet.width / 2.0 - (drawn.x0 + drawn.x1) / 2;
    ey += sheet.height / 2.0 - (drawn.y0 + drawn.y1) / 2;
  }
  return (ex == 0 && ey == 0) || Transform(name, 1, 0, 0, 1, ex, ey, commands, error);
}

// Refuses what leaves the sheet or the travel, or with clip cuts it there.
bool Keep(const std::string& name, const Placement& p, const Sheet& sheet, Placed* commands,
          std::string* error) {
  Box drawn, all;
  Boxes(*commands->commands, &drawn, &all);
  Box limit;
  limit.Add(0, 0);
  limit.Add(sheet.width, sheet.height);
  Box reach;
  if (p.has_travel) {
    reach.Add(0, 0);
    reach.Add(p.travel.width, p.travel.height);
    // Clipping uses the part common to sheet and travel, as both start at the origin.
    limit.x1 = std::min(limit.x1, reach.x1);
    limit.y1 = std::min(limit.y1, reach.y1);
  }
  if (p.clip) {
    Clip(limit, commands);
    return true;
  }
  Box sheet_box;
  sheet_box.Add(0, 0);
  sheet_box.Add(sheet.width, sheet.height);
  auto within = [](const Box& in, const Box& out) {
    return !in.any || (in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1);
  };
  // Only strokes must stay on the sheet, while the travel check below counts pen-up moves too,
  // since the plotter has to reach those points as well.
  if (!within(drawn, sheet_box)) {
    *error = name + ": the drawing (" + drawn.Text() + ") leaves the sheet (" + sheet_box.Text() +
             "); --clip cuts it at the edge";
    return false;
  }
  if (p.has_travel && !within(all, reach)) {
    *error = name + ": the plot (" + all.Text() + ") leaves the plotter's travel (" + reach.Text() +
             "); --clip cuts it at the edge";
    return false;
  }
  return true;
}

}  // namespace

bool PlaceCommands(const std::string& name, const Placement& p, std::vector<PlotCommand>* list,
                   std::string* error, std::vector<Region>* regions) {
  if (!ChecksDrawing(p)) return true;
  Sheet sheet = PlacedSheet(p);
  Placed placed{list, regions != nullptr && !regions->empty() ? regions : nullptr};
  Placed* commands = &placed;
  // The fit needs the box as turned, and the shift comes after scaling so that the offset stays in
  // sheet millimetres. The first step to fail ends the chain with its message in `error`.
  return Turn(name, p, commands, error) && Scale(name, p, sheet, commands, error) &&
         Shift(name, p, sheet, commands, error) && Keep(name, p, sheet, commands, error);
}

bool ParsePenList(const std::string& list, std::vector<bool>* pens, std::string* error) {
  pens->assign(kMaxPen + 1, false);
  std::size_t i = 0;
  bool any = false;
  while (i < list.size()) {
    if (list[i] == ',' || list[i] == ' ') {
      ++i;
      continue;
    }
    int32_t n = 0;
    std::size_t start = i;
    while (i < list.size() && list[i] >= '0' && list[i] <= '9' && n <= kMaxPen) n = n * 10 + (list[i++] - '0');
    // Digits stop being read once n passes kMaxPen, so a long number cannot overflow and is
    // refused here, as are a missing number and a stray character after one.
    if (i == start || n > kMaxPen || (i < list.size() && list[i] != ',' && list[i] != ' ')) {
      *error = "--only-pens takes pen numbers 0 to 255, such as 1,3,4";
      return false;
    }
    (*pens)[n] = any = true;
  }
  if (!any) {
    *error = "--only-pens takes pen numbers 0 to 255, such as 1,3,4";
    return false;
  }
  return true;
}

void KeepPens(const std::vector<bool>& pens, std::vector<PlotCommand>* commands,
              std::vector<Region>* regions) {
  std::vector<PlotCommand> out;
  std::vector<std::size_t> new_index;
  // Drawing before any pen change, like a region with a negative pen, counts as pen 1.
  int32_t pen = -1;
  for (const PlotCommand& c : *commands) {
    new_index.push_back(out.size());
    if (c.op == PlotOp::kPen) pen = c.pen;
    bool kept = pens[pen < 0 ? 1 : pen];
    if (c.op == PlotOp::kPen && !kept) continue;
    if (c.op == PlotOp::kDraw && !kept) {
      // A dropped stroke becomes moves, so the pen still arrives where the next kept stroke
      // starts.
      out.push_back({PlotOp::kMove, 0, c.x, c.y});
      continue;
    }
    out.push_back(c);
  }
  new_index.push_back(out.size());
  commands->swap(out);
  if (regions == nullptr) return;
  std::vector<Region> kept;
  for (Region& r : *regions) {
    if (!pens[r.pen < 0 ? 1 : r.pen]) continue;
    r.place = new_index[r.place];
    r.outline_end = new_index[r.outline_end];
    kept.push_back(std::move(r));
  }
  regions->swap(kept);
}

}  // namespace vdplot
