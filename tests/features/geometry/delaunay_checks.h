// Exact checks of a Delaunay triangulation over integer points, shared by the
// adapter's unit, property and concurrency tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "features/geometry/delaunay.h"

namespace ridgel::testing_delaunay {

// Integer point for the exact checks below. The order is lexicographic, x first and then y.
// std::sort, std::unique and std::set depend on this order to collapse points that share a
// position.
struct IntPoint {
  int64_t x;
  int64_t y;
  bool operator<(const IntPoint& o) const { return x != o.x ? x < o.x : y < o.y; }
  bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
};

// Converts each point to the adapter's double type. The conversion is exact while coordinates stay
// within 2^53 in magnitude.
inline std::vector<DelaunayPoint> toDelaunay(const std::vector<IntPoint>& p) {
  std::vector<DelaunayPoint> out;
  for (const IntPoint& q : p) out.push_back({double(q.x), double(q.y)});
  return out;
}

// Twice the signed area of triangle a, b, c: positive when counter-clockwise, negative when
// clockwise, zero when collinear. For example, (0,0), (10,0), (0,10) gives 10*10 - 0*0 = 100.
inline int64_t orient(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// > 0 when d lies strictly inside the circle through the counter-clockwise
// triangle a, b, c; 0 on it.
inline __int128 inCircle(const IntPoint& a, const IntPoint& b, const IntPoint& c,
                         const IntPoint& d) {
  // The differences are widened to __int128 before any product. The determinant has terms of
  // degree four in them, which pass the int64 range when differences approach 2^16.
  __int128 adx = a.x - d.x, ady = a.y - d.y;
  __int128 bdx = b.x - d.x, bdy = b.y - d.y;
  __int128 cdx = c.x - d.x, cdy = c.y - d.y;
  __int128 ad = adx * adx + ady * ady;
  __int128 bd = bdx * bdx + bdy * bdy;
  __int128 cd = cdx * cdx + cdy * cdy;
  // Expands the 3x3 determinant whose rows are (dx, dy, dx*dx + dy*dy) for a, b and c, each taken
  // relative to d.
  return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) +
         ad * (bdx * cdy - bdy * cdx);
}

// Twice the area of the convex hull of the distinct points and the number of
// points on its boundary (collinear boundary points included).
inline std::pair<int64_t, int> hullOf(std::vector<IntPoint> pts) {
  // Sorting and then unique leaves one entry per position. The hull and its boundary count are
  // therefore over distinct positions only.
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  // Fewer than three distinct positions enclose no area.
  if (pts.size() < 3) return {0, int(pts.size())};
  // Monotone chain: the lower hull is built left to right, then the upper hull right to left, in
  // one buffer. Both passes together push at most 2n points.
  std::vector<IntPoint> hull(2 * pts.size());
  size_t k = 0;
  // A point is popped unless it makes a strict left turn. Collinear points thus never become hull
  // corners, and the loop further down counts them on the sides instead.
  for (size_t i = 0; i < pts.size(); ++i) {  // strict corners only
    while (k >= 2 && orient(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The upper pass starts from the second-to-last point. Setting t = k + 1 stops it from popping
  // any point of the lower chain.
  for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && orient(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The last point pushed repeats the first, so it is dropped.
  hull.resize(k - 1);
  // The shoelace sum over the counter-clockwise hull gives twice its area.
  int64_t area2 = 0;
  for (size_t i = 0; i < hull.size(); ++i) {
    const IntPoint& a = hull[i];
    const IntPoint& b = hull[(i + 1) % hull.size()];
    area2 += a.x * b.y - b.x * a.y;
  }
  // All points are collinear, so no triangle can be valid.
  if (area2 == 0) return {0, int(pts.size())};
  int boundary = 0;
  // A point counts once as boundary when it is collinear with some hull side and lies within that
  // side's bounding box. With hull (0,0), (20,0), (10,10), the point (10,0) lies on the first
  // side, so boundary is 4.
  for (const IntPoint& p : pts) {
    for (size_t i = 0; i < hull.size(); ++i) {
      const IntPoint& a = hull[i];
      const IntPoint& b = hull[(i + 1) % hull.size()];
      if (orient(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
          std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y)) {
        ++boundary;
        break;
      }
    }
  }
  return {area2, boundary};
}

// Checks every property of a Delaunay triangulation with convex-hull boundary;
// returns an empty string when all hold, else the first fault found.
inline std::string checkTriangulation(const std::vector<IntPoint>& pts,
                                      const DelaunayTriangulation& tri, int returned) {
  std::ostringstream fault;
  const int n = int(pts.size());
  const int t = tri.triangleCount();
  // Both arrays must hold exactly three entries per triangle, and the count the caller received
  // must agree with the triangulation.
  if (returned != t || int(tri.neighbours.size()) != 3 * t || int(tri.corners.size()) != 3 * t)
    return "sizes disagree";

  auto [hullArea2, boundary] = hullOf(pts);
  std::set<IntPoint> distinct(pts.begin(), pts.end());
  // A set without area passes only with zero triangles.
  if (hullArea2 == 0) return t == 0 ? "" : "triangles for a degenerate set";

  // used collects corner positions and usedIndex collects corner indices. edgeUse counts, per
  // undirected side keyed by its sorted index pair, how many triangles contain that side.
  std::set<IntPoint> used;
  std::set<int> usedIndex;
  std::map<std::pair<int, int>, int> edgeUse;
  int64_t area2 = 0;
  for (int i = 0; i < t; ++i) {
    const int* c = &tri.corners[3 * i];
    for (int k = 0; k < 3; ++k) {
      if (c[k] < 0 || c[k] >= n) return "corner index out of range";
      usedIndex.insert(c[k]);
      used.insert(pts[c[k]]);
    }
    // Only rotations are allowed, so each triangle has one canonical corner order.
    if (c[0] > c[1] || c[0] > c[2]) return "triangle does not start at its smallest index";
    int64_t o = orient(pts[c[0]], pts[c[1]], pts[c[2]]);
    // Zero area is refused as well, so triangles built on duplicated or collinear corners fail
    // here.
    if (o <= 0) {
      fault << "triangle " << i << " not counter-clockwise or zero area";
      return fault.str();
    }
    // The positive orient values sum to twice the total triangle area, which is compared with the
    // hull area after the loop.
    area2 += o;
    for (int k = 0; k < 3; ++k) {
      // Side k is the one opposite corner k, made of corners k+1 and k+2 modulo 3.
      // neighbours[3i+k] is the triangle across that side.
      int a = c[(k + 1) % 3], b = c[(k + 2) % 3];
      ++edgeUse[{std::min(a, b), std::max(a, b)}];
      int nb = tri.neighbours[3 * i + k];
      if (nb < -1 || nb >= t) return "neighbour index out of range";
      if (nb == -1) continue;
      const int* d = &tri.corners[3 * nb];
      // The neighbour shares the side opposite corner k and not corner k.
      int shared = 0, back = -1;
      // When the loop ends, back is the neighbour's one corner off the shared side. The
      // neighbour's entry for that corner must therefore point back to i.
      for (int j = 0; j < 3; ++j) {
        if (d[j] == a || d[j] == b) ++shared;
        else back = j;
        if (d[j] == c[k]) return "neighbour contains the opposite corner";
      }
      if (shared != 2) return "neighbour does not share the opposite side";
      if (tri.neighbours[3 * nb + back] != i) return "neighbours not symmetric";
    }
  }
  // This second pass runs once edgeUse is complete. A side used by one triangle lies on the hull
  // and must carry -1; a side used by two is interior and must name a neighbour.
  for (int i = 0; i < t; ++i) {
    const int* c = &tri.corners[3 * i];
    for (int k = 0; k < 3; ++k) {
      int a = c[(k + 1) % 3], b = c[(k + 2) % 3];
      int uses = edgeUse[{std::min(a, b), std::max(a, b)}];
      if (uses > 2) return "side used by more than two triangles";
      if ((uses == 1) != (tri.neighbours[3 * i + k] == -1)) return "hull side and -1 disagree";
    }
  }
  // Overlapping triangles would make the sum larger than the hull area, and gaps would make it
  // smaller.
  if (area2 != hullArea2) return "triangles do not tile the convex hull";
  if (used != distinct) return "a distinct position is not a corner";
  // Together with the check above, this allows at most one index per position.
  if (usedIndex.size() != distinct.size()) return "two points at one position both used";
  // With v distinct positions and b of them on the hull boundary, a triangulation has 2v - b - 2
  // triangles. A point inside a triangle gives v = 4, b = 3, so 3 triangles.
  if (t != 2 * int(distinct.size()) - boundary - 2) return "triangle count breaks Euler's formula";
  // Empty-circle test against every distinct position. A point exactly on a circumcircle gives 0
  // and passes, so cocircular sets such as a square may take either diagonal. The
  // counter-clockwise order checked earlier is what makes "> 0" mean inside.
  for (int i = 0; i < t; ++i) {
    const int* c = &tri.corners[3 * i];
    for (const IntPoint& p : distinct) {
      if (inCircle(pts[c[0]], pts[c[1]], pts[c[2]], p) > 0) {
        fault << "point inside the circumcircle of triangle " << i;
        return fault.str();
      }
    }
  }
  return "";
}

}  // namespace ridgel::testing_delaunay
