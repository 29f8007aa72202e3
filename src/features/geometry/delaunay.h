// Delaunay triangulation of a planar point set, the one adapter the whole
// library uses (segment graph, enrollment graph), built on reentrant qhull.
#pragma once

#include <vector>

namespace ridgel {

struct DelaunayPoint {
  double x;
  double y;
};

// The triangulation in the shape the segment graph expects: zero-based point
// indices, three per triangle in counter-clockwise order (positive signed
// area in the x-y plane) starting at the triangle's smallest point index, and
// three neighbour triangles per triangle, neighbour k lying opposite corner
// k, -1 where the side is on the convex hull. The order of the triangles
// themselves is not fixed.
struct DelaunayTriangulation {
  std::vector<int> corners;
  std::vector<int> neighbours;

  int triangleCount() const { return static_cast<int>(corners.size() / 3); }
  void clear() {
    corners.clear();
    neighbours.clear();
  }
};

// Triangulates count points. Returns the number of triangles written into
// *out (which is cleared first). Every point at a distinct position is a
// corner of some triangle; of several points at one position only one is used.
// Returns 0 (and leaves *out empty) for fewer than three distinct positions,
// for collinear input and when qhull fails; nothing is printed in any case.
// Thread-safe: every call runs its own qhull instance.
// Throws std::bad_alloc when the result arrays cannot be allocated.
int triangulateDelaunay(const DelaunayPoint* points, int count,
                        DelaunayTriangulation* out);

}  // namespace ridgel
