/*
 * Builds, measures and moves the edges of a minutia graph. buildGraphEdges clears the derived
 * flags and reserves 20 edge slots per minutia. It then feeds candidates from the Delaunay
 * triangles, the diagonals across neighbouring triangles and the nearest neighbours through
 * tryAddEdge, whose PairMatrix admits each pair once, and sorts the result by length.
 * computeEdgeGeometry recomputes lengths and directions from the tables, and computeRelativeAngles
 * needs its flag first. rotateGraph moves the minutiae and drops every edge, so buildGraphEdges
 * must run again afterwards.
 */
#include "matching/enrollment/graph/graph_edges.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "features/geometry/delaunay.h"
#include "features/segments/nearest_candidates.h"
#include "features/segments/segment_graph.h"

namespace ridgel {
namespace {

void addTriangleEdges(MinutiaGraph* graph, PairMatrix& matrix, bool neighbours, int64_t minSq) {
  std::vector<int> corners;
  std::vector<int> adjacent;
  const int triangles = triangulateMinutiae(&corners, &adjacent, graph);
  // Shared sides are offered from both triangles; the pair matrix turns the second offer away.
  for (int tri = 0; tri < triangles; ++tri) {
    const int* p = &corners[3 * size_t(tri)];
    tryAddEdge(matrix, graph, p[0], p[1], kEdgeStageDelaunay, minSq);
    tryAddEdge(matrix, graph, p[0], p[2], kEdgeStageDelaunay, minSq);
    tryAddEdge(matrix, graph, p[1], p[2], kEdgeStageDelaunay, minSq);
    if (!neighbours) continue;
    for (int side = 0; side < 3; ++side) {
      const int other = adjacent[3 * size_t(tri) + side];
      if (other == -1) continue;
      const int* back = &adjacent[3 * size_t(other)];
      // A neighbour that does not list this triangle back is skipped.
      if (back[0] != tri && back[1] != tri && back[2] != tri) continue;
      const int* q = &corners[3 * size_t(other)];
      // The corner of each triangle that the other lacks: the other diagonal.
      const int u = otherVertex(p[0], p[1], p[2], q);
      const int v = otherVertex(q[0], q[1], q[2], p);
      if (u != -1 && v != -1 && u != v) {
        tryAddEdge(matrix, graph, u, v, kEdgeStageNeighbourTriangles, minSq);
      }
    }
  }
}

int64_t squaredDistance(const GraphMinutia& a, const GraphMinutia& b) {
  const int64_t dx = int64_t(a.x) - b.x;
  const int64_t dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

void addNearestEdges(MinutiaGraph* graph, PairMatrix& matrix, int32_t k, int64_t minSq) {
  NearestCandidates nearest(k);
  const int n = static_cast<int>(graph->minutiaCount);
  for (int i = 0; i < n; ++i) {
    const GraphMinutia& mi = graph->minutiae[size_t(i)];
    // Cores and deltas neither get nor give nearest-neighbour edges.
    if (isGraphSingularPoint(mi.type)) continue;
    nearest.clear();
    for (int j = 0; j < n; ++j) {
      const GraphMinutia& mj = graph->minutiae[size_t(j)];
      if (j == i || isGraphSingularPoint(mj.type)) continue;
      const int64_t d2 = squaredDistance(mi, mj);
      // Partners closer than minLength are never offered. Pairs that the triangle stage already
      // joined are refused in tryAddEdge, so a minutia can gain fewer than k new edges.
      if (d2 >= minSq) nearest.offer(d2, j);
    }
    for (const auto& candidate : nearest.candidates()) {
      tryAddEdge(matrix, graph, i, candidate.index, kEdgeStageNearest, minSq);
    }
  }
}

int16_t clampToInt16(int32_t v) {
  return static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(v, INT16_MIN), INT16_MAX));
}

}  // namespace

int32_t otherVertex(int32_t first, int32_t second, int32_t fallback, const int* corners) {
  return terceiroVertice(first, second, fallback, corners[0], corners[1], corners[2]);
}

int32_t wrapDegrees(int32_t angle) {
  // C++ % keeps the sign of the dividend, so -30 % 360 is -30, which is lifted to 330.
  const int32_t r = angle % 360;
  return r < 0 ? r + 360 : r;
}

bool compareEdgeLength(const GraphEdge& a, const GraphEdge& b) { return a.length < b.length; }

int32_t buildGraphEdges(MinutiaGraph* graph, bool delaunay, bool neighbours, int32_t k,
                        int32_t minLength) {
  // The flags are cleared before the early return, so a graph with fewer than two minutiae ends
  // with no edges and no ready flag.
  graph->edgeCount = 0;
  graph->edgeGeometryReady = 0;
  graph->edgesPresent = 0;
  graph->kindValid = 0;
  graph->relAnglesReady = 0;
  if (graph->minutiaCount < 2) return 0;
  const int64_t minSq = int64_t(minLength) * minLength;
  try {
    // Swapping in a fresh vector discards the old edges and sizes the array at 20 per minutia.
    std::vector<GraphEdge> edges(size_t(kEdgesPerMinutia) * graph->minutiaCount);
    graph->edges.swap(edges);
    graph->edgeCapacity = static_cast<uint32_t>(graph->edges.size());
    PairMatrix matrix(static_cast<int>(graph->minutiaCount));
    if (delaunay) addTriangleEdges(graph, matrix, neighbours, minSq);
    if (k > 0) addNearestEdges(graph, matrix, k, minSq);
  } catch (const std::bad_alloc&) {
    graph->edgeCount = 0;
    return 0;
  }
  // The stable sort keeps the insertion order among equal lengths, so Delaunay edges stay ahead of
  // nearest-neighbour edges of the same length.
  std::stable_sort(graph->edges.begin(), graph->edges.begin() + graph->edgeCount,
                   compareEdgeLength);
  graph->edgeGeometryReady = 1;
  graph->edgesPresent = 1;
  return 1;
}

int32_t tryAddEdge(PairMatrix& matrix, MinutiaGraph* graph, int32_t i, int32_t j,
                   uint8_t stage, int64_t minSq) {
  const GraphMinutia& mi = graph->minutiae[size_t(i)];
  const GraphMinutia& mj = graph->minutiae[size_t(j)];
  if (isGraphSingularPoint(mi.type) || isGraphSingularPoint(mj.type)) return 0;
  if (matrix.stage(i, j) != 0) return 0;
  const int64_t d2 = squaredDistance(mi, mj);
  if (d2 < minSq || d2 > kMaxEdgeLengthSquared) return 0;

  GraphEdge edge;
  // When the y values are equal, i becomes endA.
  const bool iAbove = mi.y < mj.y;  // the end with the larger y comes first
  edge.endA = static_cast<uint16_t>(iAbove ? j : i);
  edge.endB = static_cast<uint16_t>(iAbove ? i : j);
  // The length is the rounded square root, so (1, 1) gives 1 here. computeEdgeGeometry's
  // newtonDistance gives 2 for the same pair.
  edge.length = static_cast<int16_t>(std::sqrt(double(d2)) + 0.5);
  edge.direction = static_cast<int16_t>(directionBetween(mi.x, mi.y, mj.x, mj.y));
  edge.kind = kEdgeKindUnknown;
  addEdge(graph, edge);
  // The pair is marked whether or not addEdge found room, so it is never offered again during this
  // build.
  matrix.mark(i, j, stage);
  return 1;
}

int32_t triangulateMinutiae(std::vector<int>* corners, std::vector<int>* neighbours,
                            const MinutiaGraph* graph) {
  corners->clear();
  neighbours->clear();
  std::vector<DelaunayPoint> points;
  std::vector<int> minutiaOfPoint;
  points.reserve(graph->minutiaCount);
  minutiaOfPoint.reserve(graph->minutiaCount);
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    const GraphMinutia& m = graph->minutiae[i];
    if (isGraphSingularPoint(m.type)) continue;
    points.push_back({double(m.x), double(m.y)});
    // Cores and deltas are skipped, so point indices differ from minutia indices. For minutiae
    // ending, core, bifurcation, ending, the map is 0, 2, 3, and point 1 stands for minutia 2.
    minutiaOfPoint.push_back(static_cast<int>(i));
  }
  DelaunayTriangulation mesh;
  const int count = triangulateDelaunay(points.data(), int(points.size()), &mesh);
  for (int& c : mesh.corners) c = minutiaOfPoint[size_t(c)];
  *corners = std::move(mesh.corners);
  *neighbours = std::move(mesh.neighbours);
  return count;
}

int32_t computeEdgeGeometry(MinutiaGraph* graph, const GeometryTables* tables) {
  for (uint32_t e = 0; e < graph->edgeCount; ++e) {
    GraphEdge& edge = graph->edges[e];
    const GraphMinutia& a = graph->minutiae[edge.endA];
    const GraphMinutia& b = graph->minutiae[edge.endB];
    const int32_t dx = int32_t(b.x) - a.x;
    // dy is taken as A minus B because image y grows downwards, while lookupDirection expects y
    // pointing up.
    const int32_t dy = int32_t(a.y) - b.y;
    int32_t length;
    int32_t direction;
    lookupDistance(&length, dx, dy, tables);
    lookupDirection(&direction, dx, dy, tables);
    // Lengths follow newtonDistance, which beyond the 99 table range is unbounded, hence the clamp
    // to int16.
    edge.length = clampToInt16(length);
    edge.direction = static_cast<int16_t>(direction);
  }
  graph->edgeGeometryReady = 1;
  return 1;
}

int32_t computeRelativeAngles(MinutiaGraph* graph) {
  if (graph->relAnglesReady) return 1;
  if (!graph->edgeGeometryReady) return 0;
  for (uint32_t e = 0; e < graph->edgeCount; ++e) {
    GraphEdge& edge = graph->edges[e];
    const int32_t angleA = graph->minutiae[edge.endA].angle;
    const int32_t angleB = graph->minutiae[edge.endB].angle;
    edge.relAngleA = static_cast<int16_t>(wrapDegrees(angleA - edge.direction));
    // B looks back along the edge, hence the extra 180. With direction 30 and both minutia angles
    // at 50, relAngleA is 20 and relAngleB is 200.
    edge.relAngleB = static_cast<int16_t>(wrapDegrees(angleB - edge.direction + 180));
  }
  graph->relAnglesReady = 1;
  return 1;
}

void turnFixedPoint(int32_t* x, int32_t* y, int32_t kc, int32_t ks, int32_t cx, int32_t cy) {
  // Floor division by 256 is the arithmetic shift, portable for negatives.
  auto shift8 = [](int64_t v) { return static_cast<int32_t>(v >= 0 ? v / 256 : -((-v + 255) / 256)); };
  const int64_t rx = int64_t(*x) - cx;
  const int64_t ry = int64_t(*y) - cy;
  *x = shift8(kc * rx + ks * ry) + cx;
  *y = shift8(kc * ry - ks * rx) + cy;
}

int32_t rotatePoint(int32_t* x, int32_t* y, int32_t angle, int32_t cx, int32_t cy,
                    const GeometryTables* tables) {
  const int32_t a = wrapDegrees(angle);
  // The cast truncates towards zero; 256 times cos 60 degrees gives 128.
  turnFixedPoint(x, y, static_cast<int32_t>(256.0 * tables->cosine[a]),
                 static_cast<int32_t>(256.0 * tables->sine[a]), cx, cy);
  return 1;
}

int32_t rotateGraph(MinutiaGraph* graph, int32_t angle, int32_t dx, int32_t dy,
                    const GeometryTables* tables) {
  // The pivot is half the box's width and height, not its midpoint. For a box from 100 to 300 in
  // x, cx is 100.
  const int32_t cx = (graph->maxX - graph->minX) / 2;
  const int32_t cy = (graph->maxY - graph->minY) / 2;
  const int32_t a = wrapDegrees(angle);
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    GraphMinutia& m = graph->minutiae[i];
    int32_t x = m.x;
    int32_t y = m.y;
    rotatePoint(&x, &y, a, cx, cy, tables);
    m.x = static_cast<int16_t>(x + dx);
    m.y = static_cast<int16_t>(y + dy);
    m.angle = static_cast<int16_t>(wrapDegrees(m.angle + a));
  }
  // Moved minutiae invalidate all edge geometry and the singular-point counts, so these are zeroed
  // and the bounds are recomputed from the new positions.
  graph->edgeCount = 0;
  graph->coreCount = 0;
  graph->deltaCount = 0;
  graph->pointCountA = 0;
  graph->pointCountB = 0;
  graph->relAnglesReady = 0;
  graph->edgeGeometryReady = 0;
  graph->edgesPresent = 0;
  graph->kindValid = 0;
  updateBounds(graph);
  return 1;
}

int32_t scaleGraph(MinutiaGraph* graph, int32_t a, int32_t b) {
  if (b == 0) return 0;
  // Adding 0.5 before truncating rounds half up for non-negative values only. With a = 2, b = 3
  // and v = 100, 66.67 becomes 67.
  auto scale = [a, b](int32_t v) { return static_cast<int32_t>(double(v) * a / b + 0.5); };
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    GraphMinutia& m = graph->minutiae[i];
    m.x = static_cast<int16_t>(scale(m.x));
    m.y = static_cast<int16_t>(scale(m.y));
  }
  graph->minX = scale(graph->minX);
  graph->maxX = scale(graph->maxX);
  graph->minY = scale(graph->minY);
  graph->maxY = scale(graph->maxY);
  return 1;
}

}  // namespace ridgel
