#include "vdplot/read/hpgl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "vdplot/read/dashes.h"
#include "vdplot/read/hpgl_shapes.h"

namespace vdplot {

namespace {

constexpr double kUnitMm = kHpglUnitMm;
constexpr double kPi = 3.14159265358979323846;
constexpr char kEtx = 3;
// P1 and P2 after IN, as an A4 plotter sets them.
constexpr double kP1x = 250, kP1y = 596, kP2x = 10250, kP2y = 7796;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct Parser {
  const std::string& name;
  const std::string& text;
  double tolerance_mm;
  Drawing* drawing;
  std::string* error;

  Parser(const std::string& n, const std::string& t, double tol, Drawing* d, std::string* e)
      : name(n), text(t), tolerance_mm(tol), drawing(d), error(e) {}

  std::size_t at = 0;
  std::set<std::string> ignored;

  // The plotter's state.
  double x = 0, y = 0;  // pen position in plotter units
  bool down = false;
  bool relative = false;
  // Where the last point put the pen, in micrometres, and whether it drew.
  int32_t at_x = 0, at_y = 0;
  bool drew = false;
  // The pen went down where it stood: a dot, unless a line from there follows.
  bool dot_pending = false;
  bool over_budget = false;  // the drawing holds all the points it may

  void Add(bool pen_down, int32_t mx, int32_t my) {
    over_budget = over_budget || !AddPoint(drawing, pen_down, mx, my);
  }

  // The line type (LT): its pattern walked along pen-down vectors, or none.
  std::vector<double> line_type;  // drawn and skipped lengths, in percent of the pattern
  bool dots_only = false;         // LT0: a dot at each point
  Dasher dasher{{}, 0};

  // Polygon mode (PM0 to PM2): points go into rings, not onto the paper.
  bool polygon_mode = false;
  std::vector<std::vector<RegionPoint>> polygon;  // the buffer, FP and EP draw it
  uint64_t region_points = 0;  // counted with the commands against the budget
  int32_t pen_now = -1;  // the pen SP selected
  bool scaled = false;
  double p1x = kP1x, p1y = kP1y, p2x = kP2x, p2y = kP2y;
  double ux_min = 0, ux_max = 1, uy_min = 0, uy_max = 1;
  // User to plotter units: p = offset + u * factor.
  double fx = 1, fy = 1, ox = 0, oy = 0;
  char terminator = kEtx;

  std::string Where(std::size_t pos) const {
    std::size_t l = 1, start = 0;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i)
      if (text[i] == '\n') ++l, start = i + 1;
    return name + ":" + std::to_string(l) + ":" + std::to_string(pos - start + 1) + ": ";
  }
  bool Fail(std::size_t pos, const std::string& what) {
    *error = Where(pos) + what;
    return false;
  }

  void Reset() {
    PenOnly(false);
    down = relative = scaled = false;
    p1x = kP1x, p1y = kP1y, p2x = kP2x, p2y = kP2y;
    fx = fy = 1;
    ox = oy = 0;
    terminator = kEtx;
  }

  bool Emit(bool pen_down, double px, double py, std::size_t pos) {
    int32_t mx, my;
    if (!ToMicrometres(px * kUnitMm, &mx) || !ToMicrometres(py * kUnitMm, &my))
      return Fail(pos, "coordinate out of range");
    if (polygon_mode) {
      if (!pen_down || polygon.empty()) polygon.emplace_back();
      if (polygon.back().empty() && pen_down) polygon.back().push_back(HpglMicrometres(x, y));
      polygon.back().push_back({mx, my});
      x = px;
      y = py;
      return CountRegionPoints(1, pos);
    }
    if (pen_down && (dots_only || !dasher.Solid())) return EmitDashed(px, py, mx, my);
    if (!pen_down) dasher.Restart();
    x = px;
    y = py;
    if (pen_down && !drew && mx == at_x && my == at_y) {
      dot_pending = true;  // a stroke starts with its first line, not a point on its start
      return true;
    }
    if (pen_down) dot_pending = false;
    DrawPendingDot();
    Add(pen_down, mx, my);
    at_x = mx;
    at_y = my;
    drew = pen_down;
    return !over_budget;
  }

  bool CountRegionPoints(uint64_t n, std::size_t pos) {
    over_budget = over_budget || (region_points += n) + drawing->commands.size() > drawing->max_points;
    return !over_budget || Fail(pos, OverBudget(*drawing));
  }

  // A pen-down vector in the line type's dashes (LT0: a dot at its end).
  bool EmitDashed(double px, double py, int32_t mx, int32_t my) {
    DrawPendingDot();
    auto put = [&](RegionPoint from, RegionPoint to) {
      if (!drew || from.x != at_x || from.y != at_y) Add(false, from.x, from.y);
      Add(true, to.x, to.y);
      at_x = to.x, at_y = to.y, drew = true;
    };
    if (dots_only) {
      put({mx, my}, {mx, my});
    } else {
      dasher.Walk({x, y}, {px, py}, [&](Point a, Point b, bool on) {
        if (on) put(HpglMicrometres(a.x, a.y), HpglMicrometres(b.x, b.y));
        else drew = false;
      });
    }
    x = px, y = py;
    if (at_x != mx || at_y != my) Add(false, mx, my), at_x = mx, at_y = my, drew = false;
    return !over_budget;
  }

  // LT: the line type's pattern, 4 % of the P1-P2 diagonal unless given.
  bool SetLineType(const std::vector<double>& p, std::size_t pos) {
    std::vector<double> pattern;
    bool known = true;
    if (!HpglLineType(p, std::hypot(p2x - p1x, p2y - p1y), &pattern, &dots_only, &known))
      return Fail(pos, "LT needs a pattern length above 0 and at most 100");
    if (!known) ignored.insert("LT" + std::to_string(static_cast<long long>(std::min(std::fabs(p[0]), 1e6))));
    dasher = Dasher(pattern, 0);
    return true;
  }

  // The region of the rings painted here in the pen, its outline drawn (the
  // fill unhatched), the pen back where it stood; `region` false: an edge only.
  bool AddRegion(std::vector<std::vector<RegionPoint>> rings, FillRule rule, bool region, std::size_t pos) {
    DrawPendingDot();
    rings.erase(std::remove_if(rings.begin(), rings.end(), [](const std::vector<RegionPoint>& r) { return r.size() < 3; }),
                rings.end());
    if (rings.empty()) return true;
    Region r{pen_now < 0 ? 1 : pen_now, rule, rings};
    r.place = drawing->commands.size();
    for (const std::vector<RegionPoint>& ring : rings) {
      if (region && !CountRegionPoints(ring.size(), pos)) return false;
      Add(false, ring[0].x, ring[0].y);
      for (std::size_t i = 1; i < ring.size(); ++i) Add(true, ring[i].x, ring[i].y);
      if (ring.back().x != ring[0].x || ring.back().y != ring[0].y) Add(true, ring[0].x, ring[0].y);
    }
    const RegionPoint here = HpglMicrometres(x, y);
    Add(false, here.x, here.y), at_x = here.x, at_y = here.y, drew = false;
    r.outline_end = drawing->commands.size();
    if (region) drawing->regions.push_back(std::move(r));
    return !over_budget || Fail(pos, OverBudget(*drawing));
  }

  void DrawPendingDot() {
    if (!dot_pending) return;
    dot_pending = false;
    Add(true, at_x, at_y);
    drew = true;
  }

  // PU or PD with no point: the pen goes up or down where it stands; up ends
  // the stroke even where the next one starts at the same place.
  void PenOnly(bool lower) {
    if (lower == down) return;
    down = lower;
    if (lower) {
      dot_pending = true;
      return;
    }
    DrawPendingDot();
    if (drew) {
      Add(false, at_x, at_y);
      drew = false;
    }
  }

  // Numbers up to the end of the instruction: a ';', the next command's
  // letter or the end of the text.
  bool Numbers(std::vector<double>* out) {
    for (;;) {
      while (at < text.size() && (IsBlank(text[at]) || text[at] == ',')) ++at;
      if (at >= text.size() || text[at] == ';' || IsLetter(text[at]) || text[at] == 27) return true;
      const char* begin = text.c_str() + at;
      char* end = nullptr;
      bool number_start = text[at] == '-' || text[at] == '+' || text[at] == '.' ||
                          (text[at] >= '0' && text[at] <= '9');
      double v = number_start ? std::strtod(begin, &end) : 0;
      if (!number_start || end == begin || !std::isfinite(v) || std::fabs(v) > 1e12) {
        return Fail(at, std::string("bad parameter '") + text[at] + "'");
      }
      at += static_cast<std::size_t>(end - begin);
      out->push_back(v);
    }
  }

  // Where a parameter pair puts the pen, in plotter units.
  void Target(double u, double v, double* px, double* py) const {
    double tx = scaled ? ox + u * fx : u, ty = scaled ? oy + v * fy : v;
    if (relative) {
      tx = x + (scaled ? u * fx : u);
      ty = y + (scaled ? v * fy : v);
    }
    *px = tx;
    *py = ty;
  }

  bool Pairs(const std::vector<double>& p, std::size_t pos, const char* command) {
    if (p.size() % 2 != 0) return Fail(pos, std::string(command) + " needs pairs of x,y");
    for (std::size_t i = 0; i < p.size(); i += 2) {
      double px, py;
      Target(p[i], p[i + 1], &px, &py);
      if (!Emit(down, px, py, pos)) return false;
    }
    return true;
  }

  void SetScale(const std::vector<double>& p) {
    double type = p.size() >= 5 ? p[4] : 0;
    if (type == 2) {  // xmin, x factor, ymin, y factor
      fx = p[1];
      fy = p[3];
      ox = p1x - p[0] * fx;
      oy = p1y - p[2] * fy;
    } else {
      fx = (p2x - p1x) / (p[1] - p[0]);
      fy = (p2y - p1y) / (p[3] - p[2]);
      if (type == 1) fx = fy = std::fabs(fx) < std::fabs(fy) ? fx : fy;  // isotropic
      ox = p1x - p[0] * fx;
      oy = p1y - p[2] * fy;
      if (type == 1) {  // centred between P1 and P2
        double left = p.size() >= 6 ? p[5] : 50, bottom = p.size() >= 7 ? p[6] : 50;
        ox += ((p2x - p1x) - (p[1] - p[0]) * fx) * left / 100;
        oy += ((p2y - p1y) - (p[3] - p[2]) * fy) * bottom / 100;
      }
    }
    scaled = true;
  }

  // Chords of an arc around (cx, cy) in plotter units from the pen, through
  // `sweep` degrees; drawn when the pen is down.
  bool Arc(double cx, double cy, double sweep, std::size_t pos) {
    double r = std::hypot(x - cx, y - cy);
    double start = std::atan2(y - cy, x - cx);
    double r_mm = r * kUnitMm;
    if (r_mm < 0.0005) return Emit(down, x, y, pos);  // every chord ends on the pen's micrometre
    double step = r_mm > tolerance_mm ? 2 * std::acos(1 - tolerance_mm / r_mm) : kPi / 2;
    double sweep_rad = sweep * kPi / 180;
    constexpr double kMaxChords = 100000;
    double chords = std::ceil(std::fabs(sweep_rad) / step);  // NaN fails both tests: one chord
    int n = chords >= 1 ? static_cast<int>(std::min(chords, kMaxChords)) : 1;
    for (int i = 1; i <= n; ++i) {
      double a = start + sweep_rad * i / n;
      if (!Emit(down, cx + r * std::cos(a), cy + r * std::sin(a), pos)) return false;
    }
    return true;
  }

  // Skips a label's text up to its terminator.
  void SkipLabel() {
    while (at < text.size() && text[at] != terminator) ++at;
    if (at < text.size()) ++at;
  }

  // An RS-232 plotter's device control, ESC . and a letter, some with
  // parameters up to a ':'.
  void SkipEscape() {
    ++at;
    if (at < text.size() && text[at] == '.') {
      ++at;
      char c = at < text.size() ? text[at++] : 0;
      if (c == '@' || c == 'H' || c == 'I' || c == 'M' || c == 'N' || c == 'S' || c == 'T') {
        while (at < text.size() && text[at] != ':' && !IsLetter(text[at]) && text[at] != 27) ++at;
        if (at < text.size() && text[at] == ':') ++at;
      }
    } else if (at < text.size()) {
      ++at;
    }
  }

  bool Command(const std::string& c, std::size_t pos) {
    if (c == "LB" || c == "WD" || c == "BL") {
      SkipLabel();
      ignored.insert(c);
      return true;
    }
    if (c == "DT") {
      if (at < text.size() && text[at] != ';') terminator = text[at++];
      else terminator = kEtx;
      return true;
    }
    if (c == "SM") {  // a symbol character, or none
      if (at < text.size() && text[at] != ';') ++at;
      ignored.insert(c);
      return true;
    }
    if (c == "PE" || c == "BZ" || c == "BR" || c == "AT" || c == "RT")
      return Fail(pos, c + " is not supported");
    std::vector<double> p;
    if (!Numbers(&p)) return false;
    if (c == "IN") {
      Reset();
      return true;
    }
    if (c == "DF") {
      relative = scaled = false;
      fx = fy = 1;
      ox = oy = 0;
      terminator = kEtx;
      return true;
    }
    if (c == "SP") {
      double pen = p.empty() ? 0 : p[0];
      if (pen < 0 || pen > kMaxPen || pen != std::floor(pen)) return Fail(pos, "SP needs a pen from 0 to 255");
      DrawPendingDot();
      pen_now = static_cast<int32_t>(pen);
      over_budget = over_budget || !AddPen(drawing, static_cast<int32_t>(pen));
      return true;
    }
    if (c == "PU" || c == "PD") {
      if (p.empty()) {
        PenOnly(c == "PD");
        return true;
      }
      down = c == "PD";
      return Pairs(p, pos, c.c_str());
    }
    if (c == "PA" || c == "PR") {
      relative = c == "PR";
      return Pairs(p, pos, c.c_str());
    }
    if (c == "SC") {
      if (p.empty()) {
        scaled = false;
        return true;
      }
      if (p.size() < 4) return Fail(pos, "SC needs xmin,xmax,ymin,ymax");
      bool factors = p.size() >= 5 && p[4] == 2;
      if ((!factors && (p[0] == p[1] || p[2] == p[3])) || (factors && (p[1] == 0 || p[3] == 0)))
        return Fail(pos, "SC: the user units' range is empty");
      SetScale(p);
      return true;
    }
    if (c == "IP") {
      if (p.empty()) {
        p1x = kP1x, p1y = kP1y, p2x = kP2x, p2y = kP2y;
      } else if (p.size() == 2 || p.size() == 4) {
        double dx = p2x - p1x, dy = p2y - p1y;
        p1x = p[0];
        p1y = p[1];
        p2x = p.size() == 4 ? p[2] : p1x + dx;
        p2y = p.size() == 4 ? p[3] : p1y + dy;
      } else {
        return Fail(pos, "IP needs P1 or P1 and P2");
      }
      return true;
    }
    if (c == "VS") {
      if (p.empty() || p[0] <= 0) return true;  // the plotter's own speed
      if (p.size() < 2) {
        drawing->pen_speeds[-1] = p[0];  // every pen
      } else if (p[1] >= 0 && p[1] <= kMaxPen && p[1] == std::floor(p[1])) {
        drawing->pen_speeds[static_cast<int32_t>(p[1])] = p[0];
      }
      return true;
    }
    if (c == "CI") {
      if (p.empty()) return Fail(pos, "CI needs a radius");
      double r = std::fabs(p[0]) * (scaled ? std::fabs(fx) : 1);
      double cx = x, cy = y;
      bool was_down = down;
      if (!Emit(false, cx + r, cy, pos)) return false;
      down = true;
      bool ok = Arc(cx, cy, 360, pos) && Emit(false, cx, cy, pos);
      down = was_down;
      return ok;
    }
    if (c == "AA" || c == "AR") {
      if (p.size() < 3) return Fail(pos, c + " needs a centre and an angle");
      double cx = scaled ? p[0] * fx : p[0], cy = scaled ? p[1] * fy : p[1];
      if (c == "AA" && scaled) cx += ox, cy += oy;
      if (c == "AR") cx += x, cy += y;
      return Arc(cx, cy, p[2], pos);
    }
    if (c == "EA" || c == "ER") {  // a rectangle's outline from the pen
      if (p.size() != 2) return Fail(pos, c + " needs a corner");
      double sx = x, sy = y;
      bool was_relative = relative;
      relative = c == "ER";
      double px, py;
      Target(p[0], p[1], &px, &py);
      relative = was_relative;
      bool ok = Emit(true, px, sy, pos) && Emit(true, px, py, pos) && Emit(true, sx, py, pos) &&
                Emit(true, sx, sy, pos);
      if (ok) Emit(false, sx, sy, pos);
      return ok;
    }
    if (c == "PM") {
      const double mode = p.empty() ? 0 : std::trunc(p[0]);  // past 0 and 1: as PM2
      if (mode == 0) {
        DrawPendingDot();
        polygon.clear();
        polygon_mode = true;
        polygon.push_back({HpglMicrometres(x, y)});
      } else if (polygon_mode) {
        polygon_mode = mode == 1;
        if (mode == 1) polygon.emplace_back();
      }
      return true;
    }
    if (c == "FP" || c == "EP") {
      if (polygon_mode) return Fail(pos, c + " inside polygon mode (PM2 ends it)");
      FillRule rule = !p.empty() && p[0] == 1 ? FillRule::kNonZero : FillRule::kEvenOdd;
      return AddRegion(polygon, rule, c == "FP", pos);
    }
    if (c == "RA" || c == "RR" || c == "WG" || c == "EW") {
      std::vector<RegionPoint> ring;
      if (c == "RA" || c == "RR") {
        if (p.size() != 2) return Fail(pos, c + " needs a corner");
        const bool was_relative = relative;
        relative = c == "RR";
        double px, py;
        Target(p[0], p[1], &px, &py);
        relative = was_relative;
        ring = {HpglMicrometres(x, y), HpglMicrometres(px, y), HpglMicrometres(px, py), HpglMicrometres(x, py)};
      } else if (p.size() < 3) {
        return Fail(pos, c + " needs a radius, a start angle and a sweep");
      } else {
        ring = HpglWedge(x, y, std::fabs(p[0]) * (scaled ? std::fabs(fx) : 1), p);
      }
      return AddRegion({ring}, FillRule::kNonZero, c != "EW", pos);
    }
    if (c == "LT") return SetLineType(p, pos);
    ignored.insert(c);  // VS, CS, fill types and the like do not move the pen
    return true;
  }

  bool Run() {
    while (at < text.size()) {
      char ch = text[at];
      if (IsBlank(ch) || ch == ';' || ch == ',' || ch == 0 || ch == 26) {
        ++at;
        continue;
      }
      if (ch == 27) {
        SkipEscape();
        continue;
      }
      if (!IsLetter(ch) || at + 1 >= text.size() || !IsLetter(text[at + 1]))
        return Fail(at, "expected a two-letter command");
      std::size_t pos = at;
      std::string c = {Upper(ch), Upper(text[at + 1])};
      at += 2;
      if (!Command(c, pos) && !over_budget) return false;
      if (over_budget) return Fail(pos, OverBudget(*drawing));
    }
    DrawPendingDot();
    if (over_budget) return Fail(at, OverBudget(*drawing));
    if (!ignored.empty()) {
      std::string list;
      for (const std::string& c : ignored) list += (list.empty() ? "" : " ") + c;
      drawing->warnings.push_back(name + ": ignored commands that do not draw: " + list);
    }
    return true;
  }
};

}  // namespace

bool ReadHpgl(const std::string& name, const std::string& text, double tolerance_mm,
              Drawing* drawing, std::string* error) {
  Parser parser(name, text, tolerance_mm, drawing, error);
  return parser.Run();
}

}  // namespace vdplot
