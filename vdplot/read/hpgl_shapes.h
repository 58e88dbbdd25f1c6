// What HP-GL's filled shapes and line types make, apart from the parser's
// state: rings in micrometres and dash patterns in plotter units.
#pragma once

#include <vector>

#include "vdplot/model/drawing.h"

namespace vdplot {

constexpr double kHpglUnitMm = 0.025;  // one plotter unit

// A point in plotter units in micrometres (0 beyond 32 bits: the caller has
// checked the pen's position already).
RegionPoint HpglMicrometres(double px, double py);

// LT's parameters: none solid (an empty pattern); 0 dots only; 1 to 6 and
// -1 to -6 (the adaptive ones drawn alike) their fixed patterns, drawn and
// skipped lengths in plotter units, the pattern `percent` of the P1-P2
// diagonal (4 unless given). False for a length outside 0 to 100; *known
// false for a type not read.
bool HpglLineType(const std::vector<double>& p, double diagonal, std::vector<double>* pattern, bool* dots_only,
                  bool* known);

// A wedge (WG, EW) round the pen at (x, y): radius (negative: the start
// turned half round), start angle, sweep and chord angle in degrees, the
// radius already in plotter units.
std::vector<RegionPoint> HpglWedge(double x, double y, double radius, const std::vector<double>& p);

}  // namespace vdplot
