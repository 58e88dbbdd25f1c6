#include "vdplot/read/svg.h"

#include <expat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "vdplot/model/palette.h"

namespace vdplot {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPxMm = 25.4 / 96;

// x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

Matrix Multiply(const Matrix& m, const Matrix& n) {  // m then applied after n
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

struct Point {
  double x, y;
};

Point Apply(const Matrix& m, Point p) { return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f}; }

// The largest stretch of a length by m.
double Stretch(const Matrix& m) {
  double s = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
  double det = m.a * m.d - m.b * m.c;
  double root = std::sqrt(std::max(0.0, s * s / 4 - det * det));
  return std::sqrt(s / 2 + root);
}

// Numbers of an attribute, read one at a time.
struct NumberList {
  const char* p;
  bool Next(double* v) {
    while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (!(*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9'))) return false;
    char* end = nullptr;
    *v = std::strtod(p, &end);
    if (end == p || !std::isfinite(*v)) return false;
    p = end;
    return true;
  }
  // An arc's flag: a single 0 or 1, perhaps with no separator after it.
  bool Flag(bool* v) {
    while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p != '0' && *p != '1') return false;
    *v = *p++ == '1';
    return true;
  }
};

// A length with its unit, in user units (px for the root's size).
bool Length(const char* text, double* v, double* mm_per_unit) {
  char* end = nullptr;
  *v = std::strtod(text, &end);
  if (end == text || !std::isfinite(*v)) return false;
  while (*end == ' ') ++end;
  struct Unit { const char* name; double mm; };
  static const Unit kUnits[] = {{"mm", 1}, {"cm", 10}, {"in", 25.4}, {"pt", 25.4 / 72},
                                {"pc", 25.4 / 6}, {"px", kPxMm}, {"", kPxMm}};
  for (const Unit& u : kUnits)
    if (std::strcmp(end, u.name) == 0) {
      *mm_per_unit = u.mm;
      return true;
    }
  return false;
}

bool ParseTransform(const char* text, Matrix* out) {
  Matrix m;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == 0) break;
    const char* name = p;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) ++p;
    std::string fn(name, p);
    while (*p == ' ') ++p;
    if (*p++ != '(') return false;
    NumberList list{p};
    double v[6];
    int n = 0;
    while (n < 6 && list.Next(&v[n])) ++n;
    p = list.p;
    while (*p == ' ' || *p == ',') ++p;
    if (*p++ != ')') return false;
    Matrix t;
    if (fn == "matrix" && n == 6) {
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (fn == "translate" && (n == 1 || n == 2)) {
      t.e = v[0];
      t.f = n == 2 ? v[1] : 0;
    } else if (fn == "scale" && (n == 1 || n == 2)) {
      t.a = v[0];
      t.d = n == 2 ? v[1] : v[0];
    } else if (fn == "rotate" && (n == 1 || n == 3)) {
      double r = v[0] * kPi / 180, cs = std::cos(r), sn = std::sin(r);
      t = {cs, sn, -sn, cs, 0, 0};
      if (n == 3) {
        Matrix to{1, 0, 0, 1, v[1], v[2]}, back{1, 0, 0, 1, -v[1], -v[2]};
        t = Multiply(to, Multiply(t, back));
      }
    } else if (fn == "skewX" && n == 1) {
      t.c = std::tan(v[0] * kPi / 180);
    } else if (fn == "skewY" && n == 1) {
      t.b = std::tan(v[0] * kPi / 180);
    } else {
      return false;
    }
    m = Multiply(m, t);
  }
  *out = m;
  return true;
}

// "#rgb", "#rrggbb", "rgb(r,g,b)" or a few names as 0xRRGGBB; -1 otherwise.
long ParseColour(const std::string& s) {
  if (s.size() == 7 && s[0] == '#') return std::strtol(s.c_str() + 1, nullptr, 16);
  if (s.size() == 4 && s[0] == '#') {
    long v = std::strtol(s.c_str() + 1, nullptr, 16);
    long r = v >> 8 & 15, g = v >> 4 & 15, b = v & 15;
    return (r * 17) << 16 | (g * 17) << 8 | b * 17;
  }
  if (s.compare(0, 4, "rgb(") == 0) {
    NumberList list{s.c_str() + 4};
    double r = 0, g = 0, b = 0;
    if (!list.Next(&r) || !list.Next(&g) || !list.Next(&b)) return -1;
    auto c = [](double x) { return static_cast<long>(std::max(0.0, std::min(255.0, x))); };
    return c(r) << 16 | c(g) << 8 | c(b);
  }
  static const std::map<std::string, long> kNames = {
      {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x008000},
      {"blue", 0x0000FF}, {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF}, {"magenta", 0xFF00FF},
      {"gray", 0x808080}, {"grey", 0x808080}, {"orange", 0xFFA500}, {"purple", 0x800080}};
  auto it = kNames.find(s);
  return it == kNames.end() ? -1 : it->second;
}

struct Frame {
  Matrix matrix;
  std::string stroke = "none", fill;  // fill empty: not given
  int32_t pen = -1;                   // the layer's pen, -1 none
  bool skip = false;
};

struct Reader {
  const std::string& name;
  double tolerance_mm;
  Drawing* drawing;
  std::string* error;
  XML_Parser parser = nullptr;

  Reader(const std::string& n, double tol, Drawing* d, std::string* e)
      : name(n), tolerance_mm(tol), drawing(d), error(e) {}

  std::vector<Frame> stack;
  double page_height_mm = 0;
  bool page_height_known = true;  // else the drawing's own box gives it
  int depth = 0;
  int layers = 0;
  std::map<long, int32_t> colour_pens;
  std::map<std::string, int32_t> other_colour_pens;
  std::vector<bool> pen_taken = std::vector<bool>(kMaxPen + 1, false);
  int32_t pen_now = -2;
  bool warned_fill = false, warned_text = false, failed = false;

  // The path being flattened, in millimetres on the page (y down).
  Matrix m;
  Point start{0, 0}, last{0, 0};
  bool drawn = false;  // the subpath has been started in the drawing

  void Fail(const std::string& what) {
    if (failed) return;
    failed = true;
    *error = name + ":" + std::to_string(XML_GetCurrentLineNumber(parser)) + ":" +
             std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ": " + what;
    XML_StopParser(parser, XML_FALSE);
  }

  void Warn(bool* warned, const char* what) {
    if (*warned) return;
    *warned = true;
    drawing->warnings.push_back(name + ": " + what);
  }

  int32_t FreePen() {
    for (int32_t p = 1; p <= kMaxPen; ++p)
      if (!pen_taken[p]) return pen_taken[p] = true, p;
    return kMaxPen;
  }

  int32_t PenOfColour(const std::string& stroke) {
    long rgb = ParseColour(stroke);
    if (rgb < 0) {
      auto it = other_colour_pens.find(stroke);
      if (it != other_colour_pens.end()) return it->second;
      return other_colour_pens[stroke] = FreePen();
    }
    auto it = colour_pens.find(rgb);
    if (it != colour_pens.end()) return it->second;
    int32_t pen = PaletteIndexOf(static_cast<uint32_t>(rgb));
    if (pen < 0 || pen_taken[pen]) pen = FreePen();
    pen_taken[pen] = true;
    return colour_pens[rgb] = pen;
  }

  // --- emitting points, in millimetres on the page ---
  void Emit(bool down, Point page) {
    int32_t x, y;
    if (!ToMicrometres(page.x, &x) || !ToMicrometres(page_height_mm - page.y, &y)) {
      Fail("coordinate out of range");
      return;
    }
    AddPoint(drawing, down, x, y);
  }
  void MoveTo(Point p) {
    start = last = p;
    drawn = false;
  }
  void LineTo(Point p) {
    if (!drawn) Emit(false, Apply(m, last));
    drawn = true;
    Emit(true, Apply(m, p));
    last = p;
  }
  // A cubic from `last`, flattened on the page.
  void Cubic(Point c1, Point c2, Point end) {
    Point p0 = Apply(m, last), p1 = Apply(m, c1), p2 = Apply(m, c2), p3 = Apply(m, end);
    double flat = std::max(std::hypot(p1.x - 2 * p0.x + p2.x, p1.y - 2 * p0.y + p2.y),
                           std::hypot(p2.x - 2 * p1.x + p3.x, p2.y - 2 * p1.y + p3.y));
    // Lines of n steps stay within 3/4 * flat / n^2 of the curve.
    int n = static_cast<int>(std::ceil(std::sqrt(0.75 * flat / tolerance_mm)));
    n = std::max(1, std::min(n, 10000));
    if (!drawn) Emit(false, p0);
    drawn = true;
    for (int i = 1; i <= n; ++i) {
      double t = static_cast<double>(i) / n, u = 1 - t;
      Emit(true, {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                  u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
    last = end;
  }
  void Quadratic(Point c, Point end) {
    Cubic({last.x + 2.0 / 3 * (c.x - last.x), last.y + 2.0 / 3 * (c.y - last.y)},
          {end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)}, end);
  }
  // An elliptical arc from `last` to `end`, as SVG gives it.
  void Arc(double rx, double ry, double angle, bool large, bool sweep, Point end) {
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if ((last.x == end.x && last.y == end.y)) return;
    if (rx == 0 || ry == 0) return LineTo(end);
    double phi = angle * kPi / 180, cs = std::cos(phi), sn = std::sin(phi);
    double dx = (last.x - end.x) / 2, dy = (last.y - end.y) / 2;
    double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
    double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    double cx = cs * cx1 - sn * cy1 + (last.x + end.x) / 2, cy = sn * cx1 + cs * cy1 + (last.y + end.y) / 2;
    double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double t1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    double dt = t1 - t0;
    if (sweep && dt < 0) dt += 2 * kPi;
    if (!sweep && dt > 0) dt -= 2 * kPi;
    double r_mm = std::max(rx, ry) * Stretch(m);
    double step = r_mm > tolerance_mm ? 2 * std::acos(1 - tolerance_mm / r_mm) : kPi / 2;
    int n = std::max(1, std::min(100000, static_cast<int>(std::ceil(std::fabs(dt) / step))));
    for (int i = 1; i < n; ++i) {
      double t = t0 + dt * i / n;
      double ex = rx * std::cos(t), ey = ry * std::sin(t);
      LineTo({cs * ex - sn * ey + cx, sn * ex + cs * ey + cy});
    }
    LineTo(end);
  }

  // --- path data ---
  bool Path(const char* d) {
    NumberList in{d};
    char command = 0;
    Point control{0, 0};  // the last curve's second control point
    char previous = 0;
    for (;;) {
      while (*in.p == ' ' || *in.p == ',' || *in.p == '\t' || *in.p == '\r' || *in.p == '\n') ++in.p;
      if (*in.p == 0) return true;
      if (std::strchr("MmLlHhVvCcSsQqTtAaZz", *in.p) != nullptr && *in.p != 0) {
        command = *in.p++;
      } else if (command == 0) {
        return false;
      } else if (command == 'M') {
        command = 'L';  // pairs after a move are lines
      } else if (command == 'm') {
        command = 'l';
      }
      bool rel = command >= 'a';
      Point base = rel ? last : Point{0, 0};
      char upper = static_cast<char>(rel ? command - 32 : command);
      double v[7];
      auto numbers = [&](int n) {
        for (int i = 0; i < n; ++i)
          if (!in.Next(&v[i])) return false;
        return true;
      };
      switch (upper) {
        case 'Z':
          if (drawn && (last.x != start.x || last.y != start.y)) LineTo(start);
          last = start;
          drawn = false;
          break;
        case 'M':
          if (!numbers(2)) return false;
          MoveTo({base.x + v[0], base.y + v[1]});
          break;
        case 'L':
          if (!numbers(2)) return false;
          LineTo({base.x + v[0], base.y + v[1]});
          break;
        case 'H':
          if (!numbers(1)) return false;
          LineTo({(rel ? last.x : 0) + v[0], last.y});
          break;
        case 'V':
          if (!numbers(1)) return false;
          LineTo({last.x, (rel ? last.y : 0) + v[0]});
          break;
        case 'C':
          if (!numbers(6)) return false;
          control = {base.x + v[2], base.y + v[3]};
          Cubic({base.x + v[0], base.y + v[1]}, control, {base.x + v[4], base.y + v[5]});
          break;
        case 'S': {
          if (!numbers(4)) return false;
          Point c1 = (previous == 'C' || previous == 'S') ? Point{2 * last.x - control.x, 2 * last.y - control.y} : last;
          control = {base.x + v[0], base.y + v[1]};
          Cubic(c1, control, {base.x + v[2], base.y + v[3]});
          break;
        }
        case 'Q':
          if (!numbers(4)) return false;
          control = {base.x + v[0], base.y + v[1]};
          Quadratic(control, {base.x + v[2], base.y + v[3]});
          break;
        case 'T': {
          if (!numbers(2)) return false;
          control = (previous == 'Q' || previous == 'T') ? Point{2 * last.x - control.x, 2 * last.y - control.y} : last;
          Quadratic(control, {base.x + v[0], base.y + v[1]});
          break;
        }
        case 'A': {
          bool large, sweep;
          if (!in.Next(&v[0]) || !in.Next(&v[1]) || !in.Next(&v[2]) || !in.Flag(&large) ||
              !in.Flag(&sweep) || !in.Next(&v[3]) || !in.Next(&v[4]))
            return false;
          Arc(v[0], v[1], v[2], large, sweep, {base.x + v[3], base.y + v[4]});
          break;
        }
      }
      if (failed) return true;
      previous = upper;
      if (upper == 'Z') command = 0;  // a number after Z is an error
    }
  }

  // --- elements ---
  // An attribute by name; "inkscape:label" matches under any prefix.
  static const char* Attribute(const char** attrs, const char* key) {
    const char* local = std::strchr(key, ':');
    for (int i = 0; attrs[i] != nullptr; i += 2) {
      const char* colon = std::strrchr(attrs[i], ':');
      if (std::strcmp(attrs[i], key) == 0 || (local != nullptr && colon != nullptr && std::strcmp(colon, local) == 0))
        return attrs[i + 1];
    }
    return nullptr;
  }

  // A presentation property from the style attribute or the attribute itself.
  static std::string Property(const char** attrs, const char* key) {
    if (const char* style = Attribute(attrs, "style")) {
      std::string s = style, k = std::string(key) + ":";
      for (std::size_t at = 0; at < s.size();) {
        std::size_t end = s.find(';', at);
        if (end == std::string::npos) end = s.size();
        std::string item = s.substr(at, end - at);
        std::size_t b = item.find_first_not_of(" \t\n\r");
        if (b != std::string::npos && item.compare(b, k.size(), k) == 0) {
          std::string v = item.substr(b + k.size());
          std::size_t vb = v.find_first_not_of(" \t"), ve = v.find_last_not_of(" \t");
          return vb == std::string::npos ? "" : v.substr(vb, ve - vb + 1);
        }
        at = end + 1;
      }
    }
    const char* v = Attribute(attrs, key);
    return v != nullptr ? v : "";
  }

  double Number(const char** attrs, const char* key, double fallback) {
    const char* v = Attribute(attrs, key);
    if (v == nullptr) return fallback;
    double x, unit;
    if (!Length(v, &x, &unit)) {
      Fail(std::string("bad number in ") + key);
      return 0;
    }
    return unit == kPxMm ? x : x * unit / kPxMm;
  }

  Matrix Root(const char** attrs) {
    double w_unit = kPxMm, h_unit = kPxMm, w = 0, h = 0;
    const char* wt = Attribute(attrs, "width");
    const char* ht = Attribute(attrs, "height");
    bool has_w = wt != nullptr && std::strchr(wt, '%') == nullptr && Length(wt, &w, &w_unit);
    bool has_h = ht != nullptr && std::strchr(ht, '%') == nullptr && Length(ht, &h, &h_unit);
    double vb[4] = {0, 0, 0, 0};
    bool has_vb = false;
    if (const char* v = Attribute(attrs, "viewBox")) {
      NumberList list{v};
      has_vb = list.Next(&vb[0]) && list.Next(&vb[1]) && list.Next(&vb[2]) && list.Next(&vb[3]) &&
               vb[2] > 0 && vb[3] > 0;
    }
    Matrix root;
    if (has_vb) {
      double wmm = has_w ? w * w_unit : vb[2] * kPxMm, hmm = has_h ? h * h_unit : vb[3] * kPxMm;
      double s = std::min(wmm / vb[2], hmm / vb[3]);
      root = {s, 0, 0, s, -vb[0] * s + (wmm - vb[2] * s) / 2, -vb[1] * s + (hmm - vb[3] * s) / 2};
      page_height_mm = hmm;
    } else {
      // Lengths in mm mean user units of a millimetre; one length given
      // gives the unit both ways.
      double x_unit = has_w ? w_unit : has_h ? h_unit : kPxMm;
      double y_unit = has_h ? h_unit : x_unit;
      root = {x_unit, 0, 0, y_unit, 0, 0};
      page_height_mm = has_h ? h * h_unit : 0;
      page_height_known = has_h;
    }
    return root;
  }

  void Start(const char* element, const char** attrs) {
    const char* colon = std::strrchr(element, ':');
    std::string tag = colon != nullptr ? colon + 1 : element;
    Frame frame = stack.back();
    ++depth;
    if (frame.skip) {
      stack.push_back(frame);
      return;
    }
    static const char* const kHidden[] = {"defs", "clipPath", "mask", "pattern", "marker", "symbol",
                                          "metadata", "title", "desc", "style", "script",
                                          "namedview", "linearGradient", "radialGradient", "filter"};
    for (const char* h : kHidden) frame.skip = frame.skip || tag == h;
    if (Property(attrs, "display") == "none") frame.skip = true;
    if (tag == "text" || tag == "image" || tag == "use" || tag == "foreignObject") {
      Warn(&warned_text, "text, images and use elements ignored");
      frame.skip = true;
    }
    if (frame.skip) {
      stack.push_back(frame);
      return;
    }
    if (depth == 1) frame.matrix = Root(attrs);
    if (const char* t = Attribute(attrs, "transform")) {
      Matrix local;
      if (!ParseTransform(t, &local)) return Fail("bad transform");
      frame.matrix = Multiply(frame.matrix, local);
    }
    std::string stroke = Property(attrs, "stroke"), fill = Property(attrs, "fill");
    if (!stroke.empty() && stroke != "inherit") frame.stroke = stroke;
    if (!fill.empty() && fill != "inherit") frame.fill = fill;
    const char* mode = Attribute(attrs, "inkscape:groupmode");
    if (depth == 2 && tag == "g" && mode != nullptr && std::strcmp(mode, "layer") == 0) {
      ++layers;
      const char* label = Attribute(attrs, "inkscape:label");
      int n = 0;
      char rest = 0;
      if (label != nullptr && std::sscanf(label, "pen %d%c", &n, &rest) == 1 && n >= 0 && n <= kMaxPen && !pen_taken[n])
        frame.pen = n;
      else
        frame.pen = FreePen();
      pen_taken[frame.pen] = true;
    }
    stack.push_back(frame);
    Shape(tag, attrs, frame);
  }

  void Shape(const std::string& tag, const char** attrs, const Frame& frame) {
    std::string d;
    auto num = [&](const char* key) { return Number(attrs, key, 0); };
    auto text = [](double v) {
      char b[40];
      std::snprintf(b, sizeof b, "%.17g", v);
      return std::string(b);
    };
    if (tag == "path") {
      const char* p = Attribute(attrs, "d");
      d = p != nullptr ? p : "";
    } else if (tag == "line") {
      d = "M" + text(num("x1")) + "," + text(num("y1")) + "L" + text(num("x2")) + "," + text(num("y2"));
    } else if (tag == "polyline" || tag == "polygon") {
      const char* p = Attribute(attrs, "points");
      d = std::string("M") + (p != nullptr ? p : "") + (tag == "polygon" ? "Z" : "");
    } else if (tag == "rect") {
      double x = num("x"), y = num("y"), w = num("width"), h = num("height");
      double rx = Number(attrs, "rx", -1), ry = Number(attrs, "ry", -1);
      if (rx < 0) rx = ry;
      if (ry < 0) ry = rx;
      rx = std::max(0.0, std::min(rx, w / 2));
      ry = std::max(0.0, std::min(ry, h / 2));
      if (w <= 0 || h <= 0) return;
      std::string a = "A" + text(rx) + "," + text(ry) + " 0 0 1 ";
      d = "M" + text(x + rx) + "," + text(y) + "H" + text(x + w - rx) +
          (rx > 0 ? a + text(x + w) + "," + text(y + ry) : "") + "V" + text(y + h - ry) +
          (rx > 0 ? a + text(x + w - rx) + "," + text(y + h) : "") + "H" + text(x + rx) +
          (rx > 0 ? a + text(x) + "," + text(y + h - ry) : "") + "V" + text(y + ry) +
          (rx > 0 ? a + text(x + rx) + "," + text(y) : "") + "Z";
    } else if (tag == "circle" || tag == "ellipse") {
      double cx = num("cx"), cy = num("cy");
      double rx = tag == "circle" ? num("r") : num("rx"), ry = tag == "circle" ? rx : num("ry");
      if (rx <= 0 || ry <= 0) return;
      std::string a = "A" + text(rx) + "," + text(ry) + " 0 0 1 ";
      d = "M" + text(cx + rx) + "," + text(cy) + a + text(cx - rx) + "," + text(cy) + a +
          text(cx + rx) + "," + text(cy) + "Z";
    } else {
      return;
    }
    if (failed) return;
    if (!frame.fill.empty() && frame.fill != "none") Warn(&warned_fill, "fills ignored");
    if (frame.stroke == "none" || frame.stroke.empty()) return;
    int32_t pen = frame.pen >= 0 ? frame.pen : PenOfColour(frame.stroke);
    if (pen != pen_now) AddPen(drawing, pen);
    pen_now = pen;
    m = frame.matrix;
    drawn = false;
    last = start = {0, 0};
    if (!Path(d.c_str())) Fail("bad path data in <" + tag + ">");
  }

  void End() {
    stack.pop_back();
    --depth;
  }
};

// A page of no known height is turned upright within the drawing's own box:
// its lowest point stands at 0, as it stood at its bottom on the page.
bool StandOnItsBox(Drawing* drawing, std::size_t first, std::string* error, const std::string& name) {
  int64_t lowest = 0;
  bool any = false;
  for (std::size_t i = first; i < drawing->commands.size(); ++i) {
    const PlotCommand& c = drawing->commands[i];
    if (c.op != PlotOp::kMove && c.op != PlotOp::kDraw) continue;
    lowest = any ? std::min<int64_t>(lowest, c.y) : c.y;
    any = true;
  }
  for (std::size_t i = first; i < drawing->commands.size(); ++i) {
    PlotCommand& c = drawing->commands[i];
    if (c.op != PlotOp::kMove && c.op != PlotOp::kDraw) continue;
    const int64_t y = c.y - lowest;
    if (y > INT32_MAX) {
      *error = name + ": coordinate out of range";
      return false;
    }
    c.y = static_cast<int32_t>(y);
  }
  return true;
}

void XMLCALL OnStart(void* data, const char* element, const char** attrs) {
  static_cast<Reader*>(data)->Start(element, attrs);
}
void XMLCALL OnEnd(void* data, const char*) { static_cast<Reader*>(data)->End(); }

}  // namespace

bool ReadSvg(const std::string& name, const std::string& text, double tolerance_mm,
             Drawing* drawing, std::string* error) {
  Reader reader(name, tolerance_mm, drawing, error);
  const std::size_t first = drawing->commands.size();
  reader.stack.push_back(Frame());
  reader.parser = XML_ParserCreate(nullptr);
  if (reader.parser == nullptr) {
    *error = name + ": no memory for the XML parser";
    return false;
  }
  XML_SetUserData(reader.parser, &reader);
  XML_SetElementHandler(reader.parser, OnStart, OnEnd);
  if (text.size() > 1u << 30) {
    XML_ParserFree(reader.parser);
    *error = name + ": too large for an SVG drawing";
    return false;
  }
  bool parsed = XML_Parse(reader.parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  if (!parsed && !reader.failed) {
    *error = name + ":" + std::to_string(XML_GetCurrentLineNumber(reader.parser)) + ":" +
             std::to_string(XML_GetCurrentColumnNumber(reader.parser) + 1) + ": " +
             XML_ErrorString(XML_GetErrorCode(reader.parser));
  }
  XML_ParserFree(reader.parser);
  if (!parsed || reader.failed) return false;
  return reader.page_height_known || StandOnItsBox(drawing, first, error, name);
}

}  // namespace vdplot
