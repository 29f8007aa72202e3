// Monotone-chain hulls, the crossing-rule point test and shoelace areas.
#include "matching/enrollment/transform/convex_hull.h"

#include <algorithm>
#include <new>

namespace ridgel {

int64_t crossProduct(const GraphPoint& p0, const GraphPoint& p1, const GraphPoint& p2) {
  return int64_t(p1.x - p0.x) * (p2.y - p0.y) - int64_t(p2.x - p0.x) * (p1.y - p0.y);
}

int32_t convexHull(GraphPoint* p, int32_t n, GraphPoint* hull) {
  if (p == nullptr || hull == nullptr || n <= 0) return 0;
  // Sorting happens in place, so the caller's array order changes.
  std::sort(p, p + n, [](const GraphPoint& a, const GraphPoint& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  int32_t minmax = 0;
  while (minmax + 1 < n && p[minmax + 1].x == p[0].x) ++minmax;
  int32_t top = -1;
  // When all points lie in one column, the hull is bottom, top when distinct, then bottom again.
  // For example, (0,0) and (0,5) give three vertices.
  if (minmax == n - 1) {
    hull[++top] = p[0];
    if (p[minmax].y != p[0].y) hull[++top] = p[minmax];
    hull[++top] = p[0];
    return top + 1;
  }
  int32_t maxmin = n - 1;
  while (maxmin > 0 && p[maxmin - 1].x == p[n - 1].x) --maxmin;

  // Lower chain from the leftmost to the rightmost points.
  hull[++top] = p[0];
  for (int32_t i = minmax + 1; i <= maxmin; ++i) {
    // Interior points on or above the line from p[0] to p[maxmin] cannot be on the lower chain.
    // The pops drop right turns and collinear middles.
    if (i < maxmin && crossProduct(p[0], p[maxmin], p[i]) >= 0) continue;
    while (top > 0 && crossProduct(hull[top - 1], hull[top], p[i]) <= 0) --top;
    hull[++top] = p[i];
  }
  // Upper chain back.
  if (maxmin != n - 1) hull[++top] = p[n - 1];
  const int32_t base = top;
  for (int32_t i = maxmin - 1; i >= minmax; --i) {
    // This mirrors the lower pass: points on or below the line from p[n-1] back to p[minmax] are
    // skipped.
    if (i > minmax && crossProduct(p[n - 1], p[minmax], p[i]) >= 0) continue;
    while (top > base && crossProduct(hull[top - 1], hull[top], p[i]) <= 0) --top;
    hull[++top] = p[i];
  }
  if (minmax != 0) hull[++top] = p[0];
  return top + 1;
}

std::vector<GraphPoint> graphHull(const MinutiaGraph* graph) {
  std::vector<GraphPoint> hull;
  if (graph == nullptr || graph->minutiaCount <= 3) return hull;
  try {
    const int32_t n = int32_t(std::min<size_t>(graph->minutiaCount, graph->minutiae.size()));
    std::vector<GraphPoint> points(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      points[size_t(i)].x = graph->minutiae[size_t(i)].x;
      points[size_t(i)].y = graph->minutiae[size_t(i)].y;
    }
    // convexHull needs room for n + 1 vertices; the vector is then cut to the count written.
    hull.resize(size_t(n) + 1);
    hull.resize(size_t(convexHull(points.data(), n, hull.data())));
  } catch (const std::bad_alloc&) {
    hull.clear();
  }
  return hull;
}

int32_t pointInPolygon(int32_t count, const GraphPoint* polygon, int32_t x, int32_t y) {
  if (polygon == nullptr || count <= 0) return 0;
  int32_t inside = 0;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    const int32_t xi = polygon[i].x, yi = polygon[i].y;
    const int32_t xj = polygon[j].x, yj = polygon[j].y;
    // The half-open test counts a vertex on the scan line once and never takes a horizontal edge,
    // so the division below is never by zero.
    if ((yi <= y && y < yj) || (yj <= y && y < yi)) {
      // The x of the edge at height y, with the quotient truncated toward zero.
      const int64_t crossing = xi + int64_t(y - yi) * (xj - xi) / (yj - yi);
      if (x < crossing) inside ^= 1;
    }
  }
  return inside;
}

int64_t polygonArea(const GraphPoint* polygon, int32_t count) {
  if (polygon == nullptr || count < 3) return 0;
  int64_t twice = 0;
  for (int32_t i = 0; i < count; ++i) {
    const GraphPoint& a = polygon[i];
    const GraphPoint& b = polygon[(i + 1) % count];
    twice += int64_t(a.x) * b.y - int64_t(a.y) * b.x;
  }
  // A hull's repeated closing vertex adds a zero term. Example: the square (0,0), (2,0), (2,2),
  // (0,2) sums to 8, giving area 4.
  return (twice < 0 ? -twice : twice) / 2;
}

int64_t hullArea(const MinutiaGraph* graph) {
  const std::vector<GraphPoint> hull = graphHull(graph);
  return polygonArea(hull.data(), int32_t(hull.size()));
}

}  // namespace ridgel
