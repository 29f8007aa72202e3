// The edges of a minutia graph: Delaunay edges of the ridge minutiae, the
// other diagonal across neighbouring triangles, edges to the nearest
// neighbours; their lengths, directions and the end minutiae's angles
// relative to them (unchanged when the finger turns or shifts).
#pragma once

#include <cstdint>
#include <vector>

#include "matching/enrollment/graph/geometry_tables.h"
#include "matching/enrollment/graph/minutia_graph.h"

namespace ridgel {

class PairMatrix;

inline constexpr uint32_t kEdgesPerMinutia = 20;
inline constexpr int64_t kMaxEdgeLengthSquared = 359999;  // every edge < 600 px

// Stages that may add an edge while building (kept in the build's pair
// matrix, not in the edge).
enum GraphEdgeStage : uint8_t {
  kEdgeStageDelaunay = 1,
  kEdgeStageNeighbourTriangles = 2,
  kEdgeStageNearest = 3,
};

// Replaces the graph's edges: Delaunay (when asked and at least three ridge
// minutiae lie at distinct positions), the diagonals across neighbouring
// triangles (when asked), then the k nearest ridge neighbours of every ridge
// minutia; each pair once, of length minLength..599, sorted shortest first.
// Clears every derived-geometry flag first; 0 with fewer than two minutiae
// (or when memory runs out), else 1 with length and direction set.
int32_t buildGraphEdges(MinutiaGraph* graph, bool delaunay, bool neighbours, int32_t k,
                        int32_t minLength);

// Adds the edge between minutiae i and j unless one is a core or delta, the
// pair already has one, or its squared length lies outside minSq..359999.
// 1 when added (a full edge array drops it silently).
int32_t tryAddEdge(PairMatrix& matrix, MinutiaGraph* graph, int32_t i, int32_t j,
                   uint8_t stage, int64_t minSq);

// The first candidate when it is not -1 and none of the three corners; else
// the second under the same test; else the fallback.
int32_t otherVertex(int32_t first, int32_t second, int32_t fallback, const int* corners);

// Delaunay triangulation of the ridge minutiae: corners are minutia indices,
// neighbours triangle indices (-1 for none). Returns the triangle count (0 for
// fewer than three distinct, non-collinear positions).
int32_t triangulateMinutiae(std::vector<int>* corners, std::vector<int>* neighbours,
                            const MinutiaGraph* graph);

// Length and direction of every edge from the tables; sets edgeGeometryReady.
int32_t computeEdgeGeometry(MinutiaGraph* graph, const GeometryTables* tables);
// Both relative angles of every edge; 0 while edge geometry is not ready.
int32_t computeRelativeAngles(MinutiaGraph* graph);

// Orders edges by length, shortest first.
bool compareEdgeLength(const GraphEdge& a, const GraphEdge& b);

// Turns every minutia by angle degrees about half the box's extents
// ((maxX - minX) / 2, (maxY - minY) / 2) and shifts it by (dx, dy); drops
// edges, cores, deltas and point lists and clears the four flags.
int32_t rotateGraph(MinutiaGraph* graph, int32_t angle, int32_t dx, int32_t dy,
                    const GeometryTables* tables);
// x and y of every minutia and the box scaled by a / b, rounded; 0 when b = 0.
int32_t scaleGraph(MinutiaGraph* graph, int32_t a, int32_t b);
// The turn of rotateGraph applied to one point about (cx, cy).
int32_t rotatePoint(int32_t* x, int32_t* y, int32_t angle, int32_t cx, int32_t cy,
                    const GeometryTables* tables);

// Fixed-point (scaled by 256) turn of (x, y) about (cx, cy) with cosine kc and
// sine ks; the shift rounds towards minus infinity.
void turnFixedPoint(int32_t* x, int32_t* y, int32_t kc, int32_t ks, int32_t cx, int32_t cy);
// Angle taken into 0..359.
int32_t wrapDegrees(int32_t angle);

}  // namespace ridgel
