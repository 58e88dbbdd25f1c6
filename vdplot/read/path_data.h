// Path geometry: SVG path data and basic shapes as absolute segments, the
// vertices that markers stand on, and the flattening into polylines within a
// tolerance, every point counted against the budget.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vdplot/model/drawing.h"
#include "vdplot/read/geometry.h"

namespace vdplot {

struct PathSegment {
  enum Kind { kMove, kLine, kCubic, kClose } kind;
  Point c1, c2, end;  // controls for kCubic; `end` the point reached (the start for kClose)
};

struct PathData {
  std::vector<PathSegment> segments;
  Point start, last;  // the subpath's start, the current point
  void MoveTo(Point p);
  void LineTo(Point p);
  void CubicTo(Point c1, Point c2, Point p);
  void QuadraticTo(Point c, Point p);
  void ArcTo(double rx, double ry, double angle, bool large, bool sweep, Point p);
  void Close();
};

// Reads path data; on an error the path holds what came before it and
// *error_at is the offset of the error (npos when none).
PathData ParsePathData(const std::string& d, std::size_t* error_at);

struct MarkerVertex {
  Point at;
  double angle;  // degrees, the direction of the path there
};
std::vector<MarkerVertex> MarkerVertices(const PathData& path);

struct Polyline {
  std::vector<Point> points;
  bool closed = false;
};

// The path through m, curves within `tolerance`; subpaths of one point are
// dropped, and `close_all` closes every subpath (a filled region's outline).
// False when the budget runs out.
bool FlattenPath(const PathData& path, const Matrix& m, double tolerance, bool close_all,
                 PointBudget* budget, std::vector<Polyline>* out);

}  // namespace vdplot
