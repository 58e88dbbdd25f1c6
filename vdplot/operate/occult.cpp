#include "vdplot/operate/occult.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vdplot/operate/sheet.h"

namespace vdplot {

namespace {

struct Seg {
  double ax, ay, bx, by;
  uint32_t region;
};

struct Bounds {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  void Add(double x, double y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
};

// The regions' edges and boxes in a uniform grid of cells.
class Index {
 public:
  explicit Index(const std::vector<Region>& regions) : regions_(regions) {
    Bounds all;
    std::size_t edge_count = 0;
    boxes_.resize(regions.size());
    first_edge_.push_back(0);
    for (uint32_t r = 0; r < regions.size(); ++r) {
      for (const std::vector<RegionPoint>& ring : regions[r].rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
          const RegionPoint a = ring[i], b = ring[(i + 1) % ring.size()];
          boxes_[r].Add(a.x, a.y);
          if (a.x != b.x || a.y != b.y) edges_.push_back({double(a.x), double(a.y), double(b.x), double(b.y), r});
        }
      }
      first_edge_.push_back(edges_.size());
      if (boxes_[r].x0 <= boxes_[r].x1) all.Add(boxes_[r].x0, boxes_[r].y0), all.Add(boxes_[r].x1, boxes_[r].y1);
    }
    edge_count = edges_.size();
    if (edge_count == 0) return;
    x0_ = all.x0, y0_ = all.y0;
    const double area = std::max(1.0, (all.x1 - all.x0) * (all.y1 - all.y0));
    // About a cell an edge; coarser where the regions' boxes would fill too
    // many cells, so that memory stays in proportion to the edges.
    cell_ = std::max(1.0, std::sqrt(area / static_cast<double>(edge_count)));
    for (;;) {
      columns_ = static_cast<int64_t>((all.x1 - all.x0) / cell_) + 1;
      rows_ = static_cast<int64_t>((all.y1 - all.y0) / cell_) + 1;
      double box_cells = 0;
      for (const Bounds& b : boxes_)
        if (b.x0 <= b.x1) box_cells += double(Column(b.x1) - Column(b.x0) + 1) * double(Row(b.y1) - Row(b.y0) + 1);
      if (box_cells <= 16.0 * edge_count + 1e6) break;
      cell_ *= 2;
    }
    Fill(edges_.size(), [&](uint32_t e, auto add) {
      const Seg& g = edges_[e];
      AlongSegment(g.ax, g.ay, g.bx, g.by, add);
    }, &edge_cells_);
    Fill(regions.size(), [&](uint32_t r, auto add) {
      if (boxes_[r].x0 <= boxes_[r].x1) ForCells(boxes_[r].x0, boxes_[r].y0, boxes_[r].x1, boxes_[r].y1, add);
    }, &region_cells_);
    edge_stamp_.assign(edges_.size(), 0);
  }

  // The parameters along a to b where it crosses an edge of a region placed
  // after `place`.
  void Crossings(double ax, double ay, double bx, double by, std::size_t place, std::vector<double>* ts) {
    if (edges_.empty()) return;
    ++stamp_;
    AlongSegment(ax, ay, bx, by, [&](uint64_t k) {
      for (uint32_t i = edge_cells_.first[k]; i < edge_cells_.first[k + 1]; ++i) {
        const uint32_t e = edge_cells_.items[i];
        if (edge_stamp_[e] == stamp_) continue;
        edge_stamp_[e] = stamp_;
        const Seg& s = edges_[e];
        if (regions_[s.region].place <= place) continue;
        double rx = bx - ax, ry = by - ay, sx = s.bx - s.ax, sy = s.by - s.ay;
        double den = rx * sy - ry * sx;
        if (den == 0) continue;
        double qx = s.ax - ax, qy = s.ay - ay;
        double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
        if (t > 0 && t < 1 && u >= 0 && u <= 1) ts->push_back(t);
      }
    });
  }

  // Whether a region placed after `place` covers the point.
  bool Covered(double x, double y, std::size_t place) {
    if (edges_.empty()) return false;
    const uint64_t k = Key(Column(x), Row(y));
    for (uint32_t i = region_cells_.first[k]; i < region_cells_.first[k + 1]; ++i) {
      const uint32_t r = region_cells_.items[i];
      const Region& g = regions_[r];
      const Bounds& b = boxes_[r];
      if (g.place <= place || x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1) continue;
      const int winding = first_edge_[r + 1] - first_edge_[r] > kFewEdges ? WindingByCells(r, x, y) : Winding(r, x, y);
      if (g.rule == FillRule::kEvenOdd ? (winding & 1) != 0 : winding != 0) return true;
    }
    return false;
  }

 private:
  // A region with more edges counts its winding from the cells on the ray
  // to its right only.
  static constexpr std::size_t kFewEdges = 64;

  // How an edge winds round the point, by the ray to its right.
  static int Winds(const Seg& s, double x, double y) {
    if (s.ay <= y) return s.by > y && Cross(s, x, y) > 0 ? 1 : 0;
    return s.by <= y && Cross(s, x, y) < 0 ? -1 : 0;
  }

  int Winding(uint32_t r, double x, double y) const {
    int winding = 0;
    for (std::size_t e = first_edge_[r]; e < first_edge_[r + 1]; ++e) winding += Winds(edges_[e], x, y);
    return winding;
  }

  // Every edge the ray crosses lies in a cell of the point's row, from its
  // column to the region's right side.
  int WindingByCells(uint32_t r, double x, double y) {
    ++stamp_;
    int winding = 0;
    const int64_t row = Row(y);
    for (int64_t c = Column(x); c <= Column(boxes_[r].x1); ++c) {
      const uint64_t k = Key(c, row);
      for (uint32_t i = edge_cells_.first[k]; i < edge_cells_.first[k + 1]; ++i) {
        const uint32_t e = edge_cells_.items[i];
        if (edges_[e].region != r || edge_stamp_[e] == stamp_) continue;
        edge_stamp_[e] = stamp_;
        winding += Winds(edges_[e], x, y);
      }
    }
    return winding;
  }

  // The cells the segment passes through (and their neighbours where it
  // passes a corner), in order.
  template <typename F>
  void AlongSegment(double ax, double ay, double bx, double by, F f) const {
    // Only its part over the grid: outside it there are no edges.
    if (!ClipToRectangle(x0_, y0_, x0_ + columns_ * cell_, y0_ + rows_ * cell_, &ax, &ay, &bx, &by)) return;
    int64_t c = Column(ax), r = Row(ay);
    const int64_t c1 = Column(bx), r1 = Row(by);
    const double dx = bx - ax, dy = by - ay;
    const int64_t sc = dx > 0 ? 1 : -1, sr = dy > 0 ? 1 : -1;
    // The segment's parameter where it next leaves the cell across x and across y.
    auto next_x = [&](int64_t col) { return dx == 0 ? HUGE_VAL : ((x0_ + (col + (sc > 0 ? 1 : 0)) * cell_) - ax) / dx; };
    auto next_y = [&](int64_t row) { return dy == 0 ? HUGE_VAL : ((y0_ + (row + (sr > 0 ? 1 : 0)) * cell_) - ay) / dy; };
    double tx = next_x(c), ty = next_y(r);
    const int64_t steps = std::llabs(c1 - c) + std::llabs(r1 - r) + 2;
    for (int64_t k = 0; k < steps; ++k) {
      f(Key(c, r));
      if (c == c1 && r == r1) break;
      if (std::fabs(tx - ty) < 1e-12) {  // through a corner: the cells beside it too
        if (c + sc >= 0 && c + sc < columns_) f(Key(c + sc, r));
        if (r + sr >= 0 && r + sr < rows_) f(Key(c, r + sr));
      }
      if (tx < ty) {
        if (c == c1) break;
        c += sc, tx = next_x(c);
      } else {
        if (r == r1) break;
        r += sr, ty = next_y(r);
      }
    }
  }

  static double Cross(const Seg& s, double x, double y) { return (s.bx - s.ax) * (y - s.ay) - (x - s.ax) * (s.by - s.ay); }
  int64_t Column(double x) const { return std::clamp<int64_t>(static_cast<int64_t>(std::floor((x - x0_) / cell_)), 0, columns_ - 1); }
  int64_t Row(double y) const { return std::clamp<int64_t>(static_cast<int64_t>(std::floor((y - y0_) / cell_)), 0, rows_ - 1); }
  uint64_t Key(int64_t c, int64_t r) const { return static_cast<uint64_t>(c * rows_ + r); }

  // Items in cells, each cell's items together: those of cell k are
  // items[first[k] .. first[k + 1]).
  struct Cells {
    std::vector<uint32_t> first, items;
  };
  // Each(item, add) calls add(cell) for every cell of the item.
  template <typename Each>
  void Fill(std::size_t count, Each each, Cells* cells) const {
    cells->first.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    for (uint32_t i = 0; i < count; ++i) each(i, [&](uint64_t k) { ++cells->first[k + 1]; });
    for (std::size_t k = 1; k < cells->first.size(); ++k) cells->first[k] += cells->first[k - 1];
    cells->items.resize(cells->first.back());
    std::vector<uint32_t> next(cells->first.begin(), cells->first.end() - 1);
    for (uint32_t i = 0; i < count; ++i) each(i, [&](uint64_t k) { cells->items[next[k]++] = i; });
  }
  template <typename F>
  void ForCells(double x0, double y0, double x1, double y1, F f) const {
    for (int64_t c = Column(x0); c <= Column(x1); ++c)
      for (int64_t r = Row(y0); r <= Row(y1); ++r) f(Key(c, r));
  }

  const std::vector<Region>& regions_;
  std::vector<Bounds> boxes_;
  std::vector<Seg> edges_;
  std::vector<std::size_t> first_edge_;
  Cells edge_cells_, region_cells_;
  std::vector<uint32_t> edge_stamp_;
  uint32_t stamp_ = 0;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int64_t columns_ = 1, rows_ = 1;
};

int32_t Round(double v) { return static_cast<int32_t>(std::llround(v)); }

}  // namespace

void OccultDrawing(Drawing* drawing) {
  if (drawing->regions.empty()) return;
  Index index(drawing->regions);
  const std::vector<PlotCommand>& in = drawing->commands;
  std::vector<PlotCommand> out;
  out.reserve(in.size());
  std::vector<std::size_t> new_index;
  new_index.reserve(in.size() + 1);
  std::vector<double> ts;
  double x = 0, y = 0;   // where the input's pen stands
  bool at_pen = false;   // the output's pen is there, down or ready to be
  for (std::size_t i = 0; i < in.size(); ++i) {
    new_index.push_back(out.size());
    const PlotCommand& c = in[i];
    if (c.op == PlotOp::kMove) {
      out.push_back(c);
      at_pen = true;
    } else if (c.op == PlotOp::kDraw) {
      ts.assign({0.0, 1.0});
      index.Crossings(x, y, c.x, c.y, i, &ts);
      std::sort(ts.begin(), ts.end());
      const double dx = c.x - x, dy = c.y - y;
      for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
        double t0 = ts[k], t1 = ts[k + 1];
        if (t1 <= t0) continue;
        double tm = (t0 + t1) / 2;
        if (index.Covered(x + tm * dx, y + tm * dy, i)) {
          at_pen = false;
          continue;
        }
        if (!at_pen) out.push_back({PlotOp::kMove, 0, Round(x + t0 * dx), Round(y + t0 * dy)});
        out.push_back({PlotOp::kDraw, 0, Round(x + t1 * dx), Round(y + t1 * dy)});
        at_pen = true;
      }
    } else {
      out.push_back(c);
    }
    if (c.op == PlotOp::kMove || c.op == PlotOp::kDraw) x = c.x, y = c.y;
  }
  new_index.push_back(out.size());
  // A move straight before another leads nowhere.
  std::vector<std::size_t> kept_before(out.size() + 1);
  std::size_t kept = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    kept_before[k] = kept;
    if (out[k].op == PlotOp::kMove && k + 1 < out.size() && out[k + 1].op == PlotOp::kMove) continue;
    out[kept++] = out[k];
  }
  kept_before[out.size()] = kept;
  for (std::size_t& n : new_index) n = kept_before[n];
  out.resize(kept);
  for (Region& g : drawing->regions) g.place = new_index[g.place], g.outline_end = new_index[g.outline_end];
  drawing->commands.swap(out);
}

}  // namespace vdplot
