// The nearest of a set of numbered points to a position, by the larger of the
// two axis distances, then the smaller, then the lowest number: the point that
// a plain scan of the numbers from 0 up, keeping only a strictly better one,
// would choose. Points can be taken out. A grid of square cells holds the
// points. The search goes round the position's cell in growing squares up to
// the first point, then scans the cells that a point as near may lie in.
// Once most points are out, the grid is made again from those left.
#pragma once
#include <cstdint>
#include <vector>

struct NearestPoint {
  int32_t x, y;
  int32_t number;  // 0 or more, each once
};

struct NearestCell {
  int32_t first;  // its points still in: points[first .. first + live)
  int32_t live;
};

struct NearestSet {
  std::vector<NearestPoint> points;  // cell by cell
  std::vector<NearestCell> cells;    // row by row
  std::vector<int32_t> cell_of;      // by number: its cell
  std::vector<int32_t> place;        // by number: the place in `points`, or -1 once taken out
  int64_t min_x = 0, min_y = 0;      // the corner of cell 0
  int shift = 0;                     // a cell's side is 2^shift
  int32_t columns = 0, rows = 0;
  int number_bits = 0;  // enough for every number
  int32_t left = 0;   // points still in
  int32_t built = 0;  // points when the grid was made
};

// Builds the set from `points`, in any order.
void nearest_build(NearestSet* set, const std::vector<NearestPoint>& points);
// Takes the point of `number` out; nothing when it is out already or was
// never in.
void nearest_remove(NearestSet* set, int32_t number);
// The number of the nearest point left to (x, y), or -1 when none is left;
// *far gets its larger axis distance (INT32_MAX when none is left).
int32_t nearest_find(const NearestSet& set, int32_t x, int32_t y, int32_t* far);
