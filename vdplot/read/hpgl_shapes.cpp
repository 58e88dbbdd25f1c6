/*
 * Turns the parameters of HP-GL line types and wedges into plain data, keeping no state between
 * calls: a dash pattern in plotter units, or a ring whose points each go through HpglMicrometres.
 */
#include "vdplot/read/hpgl_shapes.h"

#include <algorithm>
#include <cmath>

namespace vdplot {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

RegionPoint HpglMicrometres(double px, double py) {
  RegionPoint q{0, 0};
  if (!ToMicrometres(px * kHpglUnitMm, &q.x) || !ToMicrometres(py * kHpglUnitMm, &q.y)) return {0, 0};
  return q;
}

bool HpglLineType(const std::vector<double>& p, double diagonal, std::vector<double>* pattern, bool* dots_only,
                  bool* known) {
  // Drawn, skipped... in percent of the pattern.
  static const std::vector<double> kTypes[] = {
      {0, 100}, {50, 50}, {70, 30}, {80, 10, 0, 10}, {70, 10, 10, 10}, {50, 10, 10, 10, 10, 10}};
  pattern->clear();
  *dots_only = false;
  *known = true;
  if (p.empty()) return true;
  const double type = std::fabs(p[0]);
  // An unknown type returns true with an empty pattern; false means a bad length.
  if (type != std::floor(type) || type > 6) return !(*known = false);
  if (type == 0) return (*dots_only = true);
  const double percent = p.size() >= 2 ? p[1] : 4;
  if (!(percent > 0 && percent <= 100)) return false;
  const double length = diagonal * percent / 100;
  // Type 2 with a diagonal of 10000 and no percentage: length 400, pattern 200, 200.
  for (double d : kTypes[static_cast<int>(type) - 1]) pattern->push_back(d * length / 100);
  return true;
}

// p must hold at least three values; p[0] gives only its sign, as the size comes in radius.
std::vector<RegionPoint> HpglWedge(double x, double y, double radius, const std::vector<double>& p) {
  std::vector<RegionPoint> ring;
  const double start = (p[1] + (p[0] < 0 ? 180 : 0)) * kPi / 180;
  const double sweep = std::max(-360.0, std::min(360.0, p[2])) * kPi / 180;
  const double chord = p.size() >= 4 && p[3] > 0 ? std::min(p[3], 180.0) * kPi / 180 : 5 * kPi / 180;
  // Rounded up so that no step exceeds the chord angle: a sweep of 12 degrees at 5 gives 3 steps
  // of 4.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / chord)));
  if (std::fabs(sweep) < 2 * kPi) ring.push_back(HpglMicrometres(x, y));
  for (int i = 0; i <= n; ++i) {
    const double a = start + sweep * i / n;
    ring.push_back(HpglMicrometres(x + radius * std::cos(a), y + radius * std::sin(a)));
  }
  return ring;
}

}  // namespace vdplot
