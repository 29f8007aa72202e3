// Convex hulls of point sets and minutia graphs, point-in-polygon tests and
// polygon areas. A polygon is an array of GraphPoint vertices in order.
#pragma once

#include <cstdint>
#include <vector>

#include "matching/enrollment/graph/minutia_graph.h"

namespace ridgel {

// (p1.x - p0.x)(p2.y - p0.y) - (p2.x - p0.x)(p1.y - p0.y).
int64_t crossProduct(const GraphPoint& p0, const GraphPoint& p1, const GraphPoint& p2);

// Andrew's monotone chain over n points, which are sorted in place (by x,
// then y). Writes the hull's vertices in order to hull, which must hold
// n + 1 points: the first vertex is repeated at the end when several points
// share the smallest x. Returns the number written (0 for n <= 0).
int32_t convexHull(GraphPoint* points, int32_t n, GraphPoint* hull);

// The hull of the graph's counted minutiae; empty for 3 minutiae or fewer
// (and when memory runs out).
std::vector<GraphPoint> graphHull(const MinutiaGraph* graph);

// 1 when (x, y) lies inside the polygon by the crossing rule, else 0 (also
// for an empty polygon).
int32_t pointInPolygon(int32_t count, const GraphPoint* polygon, int32_t x, int32_t y);

// Shoelace area, truncated; 0 for fewer than three vertices.
int64_t polygonArea(const GraphPoint* polygon, int32_t count);
// Area of the graph's hull; 0 for an empty hull.
int64_t hullArea(const MinutiaGraph* graph);

}  // namespace ridgel
