/*
 * Reads SVG path data into absolute moves, lines, cubics and closes, and turns such a path into
 * marker angles or into polylines. ParsePathData walks the text command by command and appends
 * through PathData's methods, which rewrite quadratics and arcs as cubics, so the later stages
 * meet four kinds of segment only. PathData's start and last carry the subpath's start and the
 * current point from one call to the next. MarkerVertices and FlattenPath both read the finished
 * segments and count on the first being a move, which the appending methods see to.
 */
#include "vdplot/read/path_data.h"

#include <cstring>

#include "vdplot/read/svg_values.h"

namespace vdplot {

void PathData::MoveTo(Point p) {
  segments.push_back({PathSegment::kMove, {}, {}, p});
  start = last = p;
}

void PathData::LineTo(Point p) {
  if (segments.empty()) MoveTo(last);
  segments.push_back({PathSegment::kLine, {}, {}, p});
  last = p;
}

void PathData::CubicTo(Point c1, Point c2, Point p) {
  if (segments.empty()) MoveTo(last);
  segments.push_back({PathSegment::kCubic, c1, c2, p});
  last = p;
}

void PathData::QuadraticTo(Point c, Point p) {
  // The same curve raised to a cubic: each control lies two thirds of the way from an end to c.
  // With last.x 0, c.x 3 and p.x 6 they fall at 2 and 4.
  CubicTo({last.x + 2.0 / 3 * (c.x - last.x), last.y + 2.0 / 3 * (c.y - last.y)},
          {p.x + 2.0 / 3 * (c.x - p.x), p.y + 2.0 / 3 * (c.y - p.y)}, p);
}

void PathData::Close() {
  // Closing twice adds nothing. Drawing may go on after a close with no move between, from start,
  // which is why last goes back there.
  if (segments.empty() || segments.back().kind == PathSegment::kClose) return;
  segments.push_back({PathSegment::kClose, {}, {}, start});
  last = start;
}

// An elliptical arc as SVG defines it, in cubics of at most a quarter turn.
void PathData::ArcTo(double rx, double ry, double angle, bool large, bool sweep, Point p) {
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (last.x == p.x && last.y == p.y) return;
  if (rx == 0 || ry == 0) return LineTo(p);
  double phi = angle * kPi / 180, cs = std::cos(phi), sn = std::sin(phi);
  double dx = (last.x - p.x) / 2, dy = (last.y - p.y) / 2;
  // The start point in the ellipse's own axes, measured from the middle of the chord; the end
  // point is then (-x1, -y1).
  double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
  double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  // Radii too small to span the two points grow together until they just do: radii of 1 over a
  // chord of length 4 give lambda 4 and radii of 2.
  if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
  double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // After that growth num is zero but for rounding, so the max keeps a tiny negative out of the
  // root. The sign picks one of the two possible centres.
  double k = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
  double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
  double cx = cs * cx1 - sn * cy1 + (last.x + p.x) / 2, cy = sn * cx1 + cs * cy1 + (last.y + p.y) / 2;
  double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
  double t1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
  double dt = t1 - t0;
  // The difference of two atan2 angles may run the wrong way round; a whole turn is added or taken
  // so that dt has the sign sweep asks for.
  if (sweep && dt < 0) dt += 2 * kPi;
  if (!sweep && dt > 0) dt -= 2 * kPi;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(dt)) return LineTo(p);
  // The small allowance keeps a quarter turn that rounding made slightly longer in one piece; a
  // half turn gives 2.
  const double quarters = std::ceil(std::fabs(dt) / (kPi / 2) - 1e-9);
  const int n = quarters >= 1 && quarters <= 4 ? static_cast<int>(quarters) : quarters > 4 ? 4 : 1;
  double step = dt / n, alpha = 4.0 / 3 * std::tan(step / 4);
  auto at = [&](double t, double scale, bool derivative) {
    double ex = derivative ? -rx * std::sin(t) : rx * std::cos(t);
    double ey = derivative ? ry * std::cos(t) : ry * std::sin(t);
    return Point{scale * (cs * ex - sn * ey) + (derivative ? 0 : cx), scale * (sn * ex + cs * ey) + (derivative ? 0 : cy)};
  };
  for (int i = 0; i < n; ++i) {
    double a = t0 + step * i, b = a + step;
    Point p0 = at(a, 1, false), d0 = at(a, alpha, true), p1 = at(b, 1, false), d1 = at(b, alpha, true);
    Point end = i == n - 1 ? p : p1;
    CubicTo({p0.x + d0.x, p0.y + d0.y}, {p1.x - d1.x, p1.y - d1.y}, end);
  }
}

namespace {

bool IsCommand(char c) { return c != 0 && std::strchr("MmLlHhVvCcSsQqTtAaZz", c) != nullptr; }

struct PathParser {
  explicit PathParser(const char* text) : in{text} {}
  NumberScanner in;
  PathData path;
  char previous = 0;
  Point control;  // the last curve's second control point

  bool Numbers(double* v, int n) {
    for (int i = 0; i < n; ++i)
      if (!in.Next(&v[i])) return false;
    return true;
  }
  Point Reflected(bool follows) const {
    return follows ? Point{2 * path.last.x - control.x, 2 * path.last.y - control.y} : path.last;
  }
  bool Segment(char command);
};

// Each case reads all its numbers before it touches the path, so a failed command leaves no
// segment behind.
bool PathParser::Segment(char command) {
  const bool rel = command >= 'a';
  const Point o = rel ? path.last : Point{0, 0};
  const char up = static_cast<char>(rel ? command - 32 : command);
  double v[7];
  bool large = false, sweep = false;
  switch (up) {
    case 'Z': path.Close(); break;
    case 'M': if (!Numbers(v, 2)) return false; path.MoveTo({o.x + v[0], o.y + v[1]}); break;
    case 'L': if (!Numbers(v, 2)) return false; path.LineTo({o.x + v[0], o.y + v[1]}); break;
    case 'H': if (!Numbers(v, 1)) return false; path.LineTo({o.x + v[0], path.last.y}); break;
    case 'V': if (!Numbers(v, 1)) return false; path.LineTo({path.last.x, o.y + v[0]}); break;
    case 'C':
      if (!Numbers(v, 6)) return false;
      control = {o.x + v[2], o.y + v[3]};
      path.CubicTo({o.x + v[0], o.y + v[1]}, control, {o.x + v[4], o.y + v[5]});
      break;
    case 'S': {
      if (!Numbers(v, 4)) return false;
      Point c1 = Reflected(previous == 'C' || previous == 'S');
      control = {o.x + v[0], o.y + v[1]};
      path.CubicTo(c1, control, {o.x + v[2], o.y + v[3]});
      break;
    }
    case 'Q':
      if (!Numbers(v, 4)) return false;
      control = {o.x + v[0], o.y + v[1]};
      path.QuadraticTo(control, {o.x + v[2], o.y + v[3]});
      break;
    case 'T':
      if (!Numbers(v, 2)) return false;
      // The reflected point becomes control in turn, so a run of T's goes on bending; after any
      // command but Q or T it is the current point and the curve is a straight line.
      control = Reflected(previous == 'Q' || previous == 'T');
      path.QuadraticTo(control, {o.x + v[0], o.y + v[1]});
      break;
    case 'A':
      // SVG lets the flags stand unseparated, as in 0 01 5 5, so they go through Flag, not Next.
      if (!in.Next(&v[0]) || !in.Next(&v[1]) || !in.Next(&v[2]) || !in.Flag(&large) ||
          !in.Flag(&sweep) || !in.Next(&v[3]) || !in.Next(&v[4]))
        return false;
      path.ArcTo(v[0], v[1], v[2], large, sweep, {o.x + v[3], o.y + v[4]});
      break;
  }
  previous = up;
  return true;
}

}  // namespace

PathData ParsePathData(const std::string& d, std::size_t* error_at) {
  PathParser p(d.c_str());
  *error_at = std::string::npos;
  char command = 0;
  for (;;) {
    while (*p.in.p == ' ' || *p.in.p == '\t' || *p.in.p == '\r' || *p.in.p == '\n' || *p.in.p == '\f') ++p.in.p;
    if (*p.in.p == 0) break;
    // An error is reported at the start of the command or repeated argument group, not at the
    // number that failed.
    const char* here = p.in.p;
    if (IsCommand(*p.in.p)) {
      command = *p.in.p++;
    } else if (command == 0 || command == 'Z' || command == 'z') {
      *error_at = static_cast<std::size_t>(here - d.c_str());
      // Nothing here can be repeated: before the first command there is none, and Z takes no
      // arguments, so going on would never consume the character.
      break;
    } else if (command == 'M' || command == 'm') {
      command = command == 'M' ? 'L' : 'l';  // pairs after a move are lines
    } else if (*p.in.p == ',') {
      ++p.in.p;  // a comma between the repeated arguments of one command
    }
    if (p.path.segments.empty() && command != 'M' && command != 'm') {
      *error_at = static_cast<std::size_t>(here - d.c_str());
      break;
    }
    if (!p.Segment(command)) {
      *error_at = static_cast<std::size_t>(here - d.c_str());
      break;
    }
  }
  return p.path;
}

}  // namespace vdplot

namespace vdplot {

namespace {

Point Minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
bool IsZero(Point v) { return v.x == 0 && v.y == 0; }

// The directions a segment leaves its start and reaches its end with.
void Directions(const PathSegment& s, Point from, Point* out_dir, Point* in_dir) {
  if (s.kind != PathSegment::kCubic) {
    *out_dir = *in_dir = Minus(s.end, from);
    return;
  }
  *out_dir = Minus(s.c1, from);
  // A control point lying on its end gives no direction, so the next point along the curve is
  // taken instead.
  if (IsZero(*out_dir)) *out_dir = Minus(s.c2, from);
  if (IsZero(*out_dir)) *out_dir = Minus(s.end, from);
  *in_dir = Minus(s.end, s.c2);
  if (IsZero(*in_dir)) *in_dir = Minus(s.end, s.c1);
  if (IsZero(*in_dir)) *in_dir = Minus(s.end, from);
}

double Degrees(Point v) { return std::atan2(v.y, v.x) * 180 / kPi; }

// The bisector of the way in and the way out.
double Bisect(Point in, Point out) {
  if (IsZero(in)) return Degrees(out);
  if (IsZero(out)) return Degrees(in);
  double a = std::atan2(in.y, in.x), b = std::atan2(out.y, out.x);
  // Brought within half a turn, or the bisector would point backwards: in at 170 and out at -170
  // degrees give 20 and so 180, not 0.
  double d = b - a;
  while (d > kPi) d -= 2 * kPi;
  while (d < -kPi) d += 2 * kPi;
  return (a + d / 2) * 180 / kPi;
}

struct Vertex {
  Point at, in, out;  // zero when there is no way in or out
};

}  // namespace

std::vector<MarkerVertex> MarkerVertices(const PathData& path) {
  std::vector<Vertex> v;
  Point current, start;
  std::size_t subpath_first = 0;  // the vertex where the subpath began
  for (const PathSegment& s : path.segments) {
    if (s.kind == PathSegment::kMove) {
      start = current = s.end;
      subpath_first = v.size();
      v.push_back({s.end, {}, {}});
      continue;
    }
    Point out_dir, in_dir;
    Directions(s, current, &out_dir, &in_dir);
    v.back().out = out_dir;
    v.push_back({s.end, in_dir, {}});
    current = s.end;
    if (s.kind == PathSegment::kClose) {
      // A closed subpath turns at its start: the way out is its first segment's.
      if (subpath_first + 1 < v.size()) v.back().out = v[subpath_first].out;
      // The start and the closing vertex are given the same ways in and out, so markers there turn
      // alike.
      v[subpath_first].in = in_dir;
      current = start;
    }
  }
  std::vector<MarkerVertex> out;
  for (const Vertex& x : v) out.push_back({x.at, Bisect(x.in, x.out)});
  return out;
}

namespace {

bool Add(Polyline* line, Point p, PointBudget* budget) {
  if (!budget->Take(1)) return false;
  line->points.push_back(p);
  return true;
}

// A cubic on the page, in n steps within 3/4 * flatness / n^2.
bool FlattenCubic(Point p0, Point p1, Point p2, Point p3, double tolerance, PointBudget* budget,
                  Polyline* line) {
  // The larger second difference of the control points bounds how sharply the curve bends. With
  // flat 10 and tolerance 0.05 the root is 12.2, so 13 steps.
  double flat = std::max(std::hypot(p1.x - 2 * p0.x + p2.x, p1.y - 2 * p0.y + p2.y),
                         std::hypot(p2.x - 2 * p1.x + p3.x, p2.y - 2 * p1.y + p3.y));
  double steps = std::ceil(std::sqrt(0.75 * flat / tolerance));
  // Compared as a double before the cast, so that a huge or infinite count becomes 10000 and a NaN
  // becomes 1.
  int n = steps >= 1 && steps <= 10000 ? static_cast<int>(steps) : steps > 1 ? 10000 : 1;
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    Point p = i == n ? p3 : Point{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
    if (!Add(line, p, budget)) return false;
  }
  return true;
}

void Finish(Polyline* line, bool close_all, std::vector<Polyline>* out) {
  if (line->points.size() < 2) return line->points.clear();
  if (close_all && !line->closed) {
    line->closed = true;
    Point a = line->points.front(), b = line->points.back();
    if (a.x != b.x || a.y != b.y) line->points.push_back(a);
  }
  out->push_back(std::move(*line));
  *line = Polyline();
}

}  // namespace

bool FlattenPath(const PathData& path, const Matrix& m, double tolerance, bool close_all,
                 PointBudget* budget, std::vector<Polyline>* out) {
  Polyline line;
  Point current, start;
  for (const PathSegment& s : path.segments) {
    // The matrix goes on before the flattening, so the tolerance holds in the units of the result,
    // whatever the scale.
    Point end = Apply(m, s.end);
    switch (s.kind) {
      case PathSegment::kMove:
        Finish(&line, close_all, out);
        if (!Add(&line, end, budget)) return false;
        start = end;
        break;
      case PathSegment::kLine:
        if (!Add(&line, end, budget)) return false;
        break;
      case PathSegment::kCubic:
        if (!FlattenCubic(current, Apply(m, s.c1), Apply(m, s.c2), end, tolerance, budget, &line)) return false;
        break;
      case PathSegment::kClose:
        if (current.x != start.x || current.y != start.y) {
          if (!Add(&line, start, budget)) return false;
        }
        line.closed = true;
        // A segment after Z starts anew from the start.
        Finish(&line, close_all, out);
        // This point is kept only if another segment follows; alone, the next Finish drops it,
        // though the budget has counted it.
        if (!Add(&line, start, budget)) return false;
        end = start;
        break;
    }
    current = end;
  }
  Finish(&line, close_all, out);
  return true;
}

}  // namespace vdplot
