#include "plot/nearest.h"

#include <algorithm>

namespace {

// At most this many cells for each point, and more than a quarter of it.
constexpr int64_t kCellsPerPoint = 1;
// The grid is made again once fewer than a sixteenth of its points are left,
// unless it was this small.
constexpr int32_t kLeastRebuilt = 64;

// |a - b|, which always fits in 32 bits without a sign.
uint32_t Distance(int32_t a, int32_t b) {
  const int64_t d = int64_t{a} - b;
  return static_cast<uint32_t>(d < 0 ? -d : d);
}

// The larger, then the smaller, axis distance as one number that orders both.
uint64_t DistanceKey(uint32_t dx, uint32_t dy) {
  return dx > dy ? uint64_t{dx} << 32 | dy : uint64_t{dy} << 32 | dx;
}

// The nearest so far, exactly: the distances in one word, the number apart.
struct Best {
  uint64_t key = UINT64_MAX;
  int32_t number = INT32_MAX;  // none yet

  explicit Best(const NearestSet&) {}
  void Consider(const NearestPoint& p, int32_t x, int32_t y) {
    const uint32_t dx = Distance(p.x, x), dy = Distance(p.y, y);
    if (uint64_t{dx > dy ? dx : dy} << 32 > key) return;  // farther on one axis alone
    const uint64_t k = DistanceKey(dx, dy);
    if (k < key || (k == key && p.number < number)) {
      key = k;
      number = p.number;
    }
  }
  bool Found() const { return number != INT32_MAX; }
  int64_t Far() const { return static_cast<int64_t>(key >> 32); }
  int32_t Number() const { return number; }
};

// The nearest so far as one word: the larger distance, the smaller and the
// number, each in its bits, so that one comparison without a branch orders
// them. A point whose larger distance does not fit counts as none: when no
// point is found the search is done again exactly.
struct PackedBest {
  int number_bits, distance_bits;
  uint64_t word = UINT64_MAX;  // none yet

  explicit PackedBest(const NearestSet& set)
      : number_bits(set.number_bits), distance_bits((64 - set.number_bits) / 2) {}
  void Consider(const NearestPoint& p, int32_t x, int32_t y) {
    const uint64_t dx = Distance(p.x, x), dy = Distance(p.y, y);
    const uint64_t far = dx > dy ? dx : dy, near = dx > dy ? dy : dx;
    const uint64_t w = far >> distance_bits != 0
                           ? UINT64_MAX
                           : (far << distance_bits | near) << number_bits | static_cast<uint32_t>(p.number);
    word = w < word ? w : word;
  }
  bool Found() const { return word != UINT64_MAX; }
  int64_t Far() const { return static_cast<int64_t>(word >> (number_bits + distance_bits)); }
  int32_t Number() const { return static_cast<int32_t>(word & ((uint64_t{1} << number_bits) - 1)); }
};

// The column or row of a coordinate `offset` from the grid's corner; outside
// the grid, the nearest one.
int32_t CellIndex(int64_t offset, int shift, int32_t count) {
  if (offset < 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(offset >> shift, count - 1));
}

int32_t CellOf(const NearestSet& set, const NearestPoint& p) {
  return CellIndex(p.y - set.min_y, set.shift, set.rows) * set.columns +
         CellIndex(p.x - set.min_x, set.shift, set.columns);
}

// The side of a cell (a power of two) for `count` points over a box of
// `width` by `height`, and the grid's columns and rows: at most
// kCellsPerPoint cells a point.
void ChooseCells(int64_t width, int64_t height, int64_t count, NearestSet* set) {
  const int64_t cells = std::max<int64_t>(1, count * kCellsPerPoint);
  for (int shift = 0;; ++shift) {
    const int64_t columns = (width >> shift) + 1, rows = (height >> shift) + 1;
    if ((columns <= cells && rows <= cells && columns * rows <= cells) || (columns == 1 && rows == 1)) {
      set->shift = shift;
      set->columns = static_cast<int32_t>(columns);
      set->rows = static_cast<int32_t>(rows);
      return;
    }
  }
}

// Makes the grid of `points`, numbered below `numbers`.
void MakeGrid(NearestSet* set, const std::vector<NearestPoint>& points, size_t numbers) {
  const auto count = static_cast<int32_t>(points.size());
  set->place.assign(numbers, -1);
  const size_t largest = numbers > 0 ? numbers - 1 : 0;
  for (set->number_bits = 0; largest >> set->number_bits != 0;) ++set->number_bits;
  set->left = set->built = count;
  int32_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;
  for (const NearestPoint& p : points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  set->min_x = count > 0 ? min_x : 0;
  set->min_y = count > 0 ? min_y : 0;
  ChooseCells(count > 0 ? int64_t{max_x} - min_x : 0, count > 0 ? int64_t{max_y} - min_y : 0, count, set);
  const size_t cells = size_t{static_cast<uint32_t>(set->columns)} * static_cast<uint32_t>(set->rows);
  set->cells.assign(cells, NearestCell{0, 0});
  set->cell_of.resize(numbers);
  for (const NearestPoint& p : points) ++set->cells[set->cell_of[p.number] = CellOf(*set, p)].live;
  int32_t first = 0;
  for (NearestCell& cell : set->cells) {
    cell.first = first;
    first += cell.live;
    cell.live = 0;
  }
  set->points.resize(points.size());
  for (int32_t i = 0; i < count; ++i) {
    NearestCell& cell = set->cells[set->cell_of[points[i].number]];
    const int32_t place = cell.first + cell.live++;
    set->points[place] = points[i];
    set->place[points[i].number] = place;
  }
}

// The points still in.
std::vector<NearestPoint> PointsLeft(const NearestSet& set) {
  std::vector<NearestPoint> left;
  left.reserve(static_cast<size_t>(set.left));
  for (const NearestCell& cell : set.cells)
    left.insert(left.end(), set.points.begin() + cell.first, set.points.begin() + cell.first + cell.live);
  return left;
}

template <typename Best>
void ScanCell(const NearestSet& set, int32_t cell, int32_t x, int32_t y, Best* best) {
  const NearestCell& c = set.cells[cell];
  for (int32_t i = c.first; i < c.first + c.live; ++i) best->Consider(set.points[i], x, y);
}

// Scans the cells of the square ring r round the cell (cx, cy) that lie in
// the grid.
template <typename Best>
void ScanRing(const NearestSet& set, int32_t cx, int32_t cy, int32_t r, int32_t x, int32_t y, Best* best) {
  const int32_t from_x = std::max(cx - r, 0), to_x = std::min(cx + r, set.columns - 1);
  for (int32_t row : {cy - r, cy + r}) {
    if (row >= 0 && row < set.rows)
      for (int32_t column = from_x; column <= to_x; ++column) ScanCell(set, row * set.columns + column, x, y, best);
    if (r == 0) return;
  }
  const int32_t from_y = std::max(cy - r + 1, 0), to_y = std::min(cy + r - 1, set.rows - 1);
  for (int32_t column : {cx - r, cx + r})
    if (column >= 0 && column < set.columns)
      for (int32_t row = from_y; row <= to_y; ++row) ScanCell(set, row * set.columns + column, x, y, best);
}

// The columns or rows of the cells that points within `far` of v may lie in.
void Span(int64_t v, int64_t corner, int64_t far, int shift, int32_t count, int32_t* from, int32_t* to) {
  *from = CellIndex(v - far - corner, shift, count);
  *to = CellIndex(v + far - corner, shift, count);
}

// Goes round the pen's cell in growing squares of cells up to the first
// point, then scans the cells that any point at most as far may lie in.
template <typename Best>
void Search(const NearestSet& set, int32_t x, int32_t y, Best* best) {
  const int32_t cx = CellIndex(int64_t{x} - set.min_x, set.shift, set.columns);
  const int32_t cy = CellIndex(int64_t{y} - set.min_y, set.shift, set.rows);
  // Beyond this the squares hold the whole grid.
  const int32_t widest = std::max({cx, set.columns - 1 - cx, cy, set.rows - 1 - cy});
  int32_t r = 0;
  while (!best->Found()) {
    if (r > widest) return;
    ScanRing(set, cx, cy, r++, x, y, best);
  }
  const int64_t far = best->Far();
  int32_t from_x, to_x, from_y, to_y;
  Span(x, set.min_x, far, set.shift, set.columns, &from_x, &to_x);
  Span(y, set.min_y, far, set.shift, set.rows, &from_y, &to_y);
  // The squares up to r - 1 are scanned.
  for (int32_t row = from_y; row <= to_y; ++row) {
    const bool row_scanned = row > cy - r && row < cy + r;
    for (int32_t column = from_x; column <= to_x; ++column)
      if (!row_scanned || column <= cx - r || column >= cx + r) ScanCell(set, row * set.columns + column, x, y, best);
  }
}

}  // namespace

void nearest_build(NearestSet* set, const std::vector<NearestPoint>& points) {
  int32_t numbers = 0;
  for (const NearestPoint& p : points) numbers = std::max(numbers, p.number + 1);
  MakeGrid(set, points, static_cast<size_t>(numbers));
}

void nearest_remove(NearestSet* set, int32_t number) {
  if (number < 0 || static_cast<size_t>(number) >= set->place.size()) return;
  const int32_t place = set->place[number];
  if (place < 0) return;
  set->place[number] = -1;
  // The cell's last point still in takes the place.
  NearestCell& cell = set->cells[set->cell_of[number]];
  const int32_t last = cell.first + --cell.live;
  if (last != place) {
    set->points[place] = set->points[last];
    set->place[set->points[place].number] = place;
  }
  if (--set->left < set->built / 16 && set->built >= kLeastRebuilt) MakeGrid(set, PointsLeft(*set), set->place.size());
}

namespace {

template <typename Best>
int32_t Nearest(const Best& best, int32_t* far) {
  *far = static_cast<int32_t>(std::min<int64_t>(best.Far(), INT32_MAX));
  return best.Number();
}

}  // namespace

int32_t nearest_find(const NearestSet& set, int32_t x, int32_t y, int32_t* far) {
  *far = INT32_MAX;
  if (set.left == 0) return -1;
  PackedBest packed(set);
  Search(set, x, y, &packed);
  if (packed.Found()) return Nearest(packed, far);
  Best best(set);
  Search(set, x, y, &best);
  return Nearest(best, far);
}
