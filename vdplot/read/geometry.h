// Points and affine matrices of the SVG reader.
#pragma once

#include <algorithm>
#include <cmath>

namespace vdplot {

constexpr double kPi = 3.14159265358979323846;

struct Point {
  double x = 0, y = 0;
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// m applied after n.
inline Matrix Multiply(const Matrix& m, const Matrix& n) {
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

inline Point Apply(const Matrix& m, Point p) {
  return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

inline Matrix Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
inline Matrix Scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
inline Matrix Rotation(double degrees) {
  double r = degrees * kPi / 180, c = std::cos(r), s = std::sin(r);
  return {c, s, -s, c, 0, 0};
}

// The largest stretch of a length by m.
inline double Stretch(const Matrix& m) {
  double s = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
  double det = m.a * m.d - m.b * m.c;
  double root = std::sqrt(std::max(0.0, s * s / 4 - det * det));
  return std::sqrt(s / 2 + root);
}

}  // namespace vdplot
