// The nearest of a set of numbered points to a position, by the larger of the
// two axis distances, then the smaller, then the lowest number: the point that
// a plain scan of the numbers from 0 up, keeping only a strictly better one,
// would choose. Points can be taken out. A k-d tree holds the points; each
// leaf keeps those still in at the start of its stretch. The search starts
// in the leaf whose part of the plane holds the position (the pen mostly
// stands on the point taken out last) and climbs only as far as the nearest
// point found so far leaves that part.
#pragma once
#include <cstdint>
#include <vector>

struct NearestPoint {
  int32_t x, y;
  int32_t number;  // 0 or more, each once
};

struct NearestNode {
  int32_t min_x, min_y, max_x, max_y;  // around every point it was built with
  // Its part of the plane: no point outside the node lies inside it (its
  // edges may hold points of a neighbour too).
  int32_t from_x, from_y, to_x, to_y;
  int32_t first;                       // its stretch of points starts here
  int32_t low, high;                   // children, or -1 for a leaf
  int32_t parent;
  // A leaf: its points still in, points[first .. first + left). An inner
  // node: its children that hold any.
  int32_t left;
};

struct NearestSet {
  std::vector<NearestPoint> points;  // in the tree's order
  std::vector<NearestNode> nodes;    // nodes[0] is the root
  std::vector<int32_t> place;        // by number: the place in `points`, or -1 once taken out
  std::vector<int32_t> leaf;         // by place: its leaf
  int32_t last_leaf = -1;            // the leaf of the point taken out last
};

// Builds the set from `points`, in any order.
void nearest_build(NearestSet* set, const std::vector<NearestPoint>& points);
// Takes the point of `number` out; nothing when it is out already or was
// never in.
void nearest_remove(NearestSet* set, int32_t number);
// The number of the nearest point left to (x, y), or -1 when none is left;
// *far gets its larger axis distance (INT32_MAX when none is left).
int32_t nearest_find(const NearestSet& set, int32_t x, int32_t y, int32_t* far);
