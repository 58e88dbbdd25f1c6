/*
 * Cuts polylines to a region by splitting each segment wherever it crosses an edge of the region
 * and keeping the spans whose midpoint lies inside or on an edge. ClipLines drives this: Crossings
 * supplies the split points, InsideRegion judges a span by the winding numbers of the rings, and
 * OnEdge rescues spans that run along the border. The functions share no state, and rings are
 * taken as closed without repeating their first point.
 */
#include "vdplot/read/svg_clip.h"

#include <algorithm>
#include <cmath>

namespace vdplot {

namespace {

// The winding number of the ring about p; its last edge closes it.
int Winding(const Polyline& ring, Point p) {
  // Only edges that pass the height of p count: upward in y with positive cross adds one, downward
  // with negative cross takes one away. In the square (0,0) (10,0) (10,10) (0,10), p = (5,5) meets
  // the edge at x = 10 with cross 50, so w is 1.
  const std::vector<Point>& v = ring.points;
  int w = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    Point a = v[i], b = v[(i + 1) % v.size()];
    double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    // One end is compared with <= and the other with >, so a vertex exactly at p.y is counted for
    // one of its two edges, not both, and horizontal edges count for none.
    if (a.y <= p.y) {
      if (b.y > p.y && cross > 0) ++w;
    } else if (b.y <= p.y && cross < 0) {
      --w;
    }
  }
  return w;
}

// The parameters along a to b where it crosses an edge of the region.
void Crossings(const std::vector<ClipShape>& region, Point a, Point b, std::vector<double>* ts) {
  double dx = b.x - a.x, dy = b.y - a.y;
  for (const ClipShape& s : region)
    for (const Polyline& ring : s.rings) {
      const std::vector<Point>& v = ring.points;
      for (std::size_t i = 0; i < v.size(); ++i) {
        Point c = v[i], d = v[(i + 1) % v.size()];
        double ex = d.x - c.x, ey = d.y - c.y;
        double den = dx * ey - dy * ex;
        // Parallel edges are skipped, even one lying on the line itself; the edges that meet it at
        // its corners still make the cuts.
        if (den == 0) continue;
        double t = ((c.x - a.x) * ey - (c.y - a.y) * ex) / den;
        double u = ((c.x - a.x) * dy - (c.y - a.y) * dx) / den;
        // The ends 0 and 1 are left out because the caller adds them. u includes both ends of the
        // edge, so a line through a corner is not missed, though its t may then be listed twice.
        if (t > 0 && t < 1 && u >= 0 && u <= 1) ts->push_back(t);
      }
    }
}

// On an edge of the region, within a micrometre: a line along the edge is
// shown (half its stroke), so it is kept.
bool OnEdge(const std::vector<ClipShape>& region, Point p) {
  constexpr double kNear = 1e-3;
  for (const ClipShape& s : region)
    for (const Polyline& ring : s.rings)
      for (std::size_t i = 0; i < ring.points.size(); ++i) {
        Point a = ring.points[i], b = ring.points[(i + 1) % ring.points.size()];
        double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // The nearest point of the edge, its parameter held to 0..1; an edge without length is
        // measured from its single point.
        double t = len2 > 0 ? std::max(0.0, std::min(1.0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2)) : 0;
        if (std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y) <= kNear) return true;
      }
  return false;
}

}  // namespace

bool InsideRegion(const std::vector<ClipShape>& region, Point p) {
  for (const ClipShape& s : region) {
    int w = 0;
    // The rings of one shape are summed before the rule is applied, so a hole can cancel its
    // outline. Two rings wound the same way give 2 inside the inner one: filled under non-zero, a
    // hole under even-odd.
    for (const Polyline& ring : s.rings) w += Winding(ring, p);
    if (s.rule == FillRule::kNonZero ? w != 0 : (w & 1) != 0) return true;
  }
  return false;
}

bool ClipLines(const std::vector<ClipShape>& region, std::vector<Polyline>* lines, double max_work) {
  // Doubles keep the product from overflowing, and the test comes before anything is changed.
  double edges = 0, segments = 0;
  for (const ClipShape& s : region)
    for (const Polyline& r : s.rings) edges += static_cast<double>(r.points.size());
  for (const Polyline& l : *lines) segments += static_cast<double>(l.points.size());
  if (edges * segments > max_work) return false;
  std::vector<Polyline> kept;
  for (const Polyline& line : *lines) {
    Polyline piece;
    auto flush = [&] {
      if (piece.points.size() >= 2) kept.push_back(piece);
      piece = Polyline();
    };
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
      Point a = line.points[i], b = line.points[i + 1];
      // From (-5,5) to (15,5) across a square from 0 to 10, ts becomes 0, 0.25, 0.75, 1; only the
      // middle span is inside, which leaves (0,5) to (10,5).
      std::vector<double> ts = {0, 1};
      Crossings(region, a, b, &ts);
      std::sort(ts.begin(), ts.end());
      for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
        double t0 = ts[k], t1 = ts[k + 1], tm = (t0 + t1) / 2;
        Point p0{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0}, p1{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
        // No edge is crossed within a span, so its midpoint answers for all of it.
        Point mid{a.x + (b.x - a.x) * tm, a.y + (b.y - a.y) * tm};
        if (!InsideRegion(region, mid) && !OnEdge(region, mid)) {
          flush();
          continue;
        }
        // The start is added only to a new piece, so kept spans that follow each other, also
        // across a vertex of the line, stay one polyline.
        if (piece.points.empty()) piece.points.push_back(p0);
        piece.points.push_back(p1);
      }
    }
    flush();
  }
  *lines = std::move(kept);
  return true;
}

}  // namespace vdplot
