/*
 * Checks how buildGraphEdges joins pairs of ridge minutiae by length, and how
 * computeRelativeAngles, computeEdgeGeometry and the rotate and scale transforms treat the result.
 * graphOf builds a graph of one minutia type with its bounds set. Edges are then either built or
 * added by hand and checked through findEdge and the edge fields. Order matters: relative angles
 * need edge geometry first, and rebuilding edges clears relAnglesReady.
 */
#include "matching/enrollment/graph/graph_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

namespace ridgel {
namespace {

// Graphs hold up to 400 minutiae and 10 edges. Bounds are set before any edges are built.
MinutiaGraphPtr graphOf(std::initializer_list<std::pair<int, int>> points, int8_t type = 1) {
  MinutiaGraphPtr g(newMinutiaGraph(400, 10));
  for (const auto& p : points) {
    GraphMinutia m;
    m.x = int16_t(p.first);
    m.y = int16_t(p.second);
    m.type = type;
    g->minutiae[g->minutiaCount++] = m;
  }
  updateBounds(g.get());
  return g;
}

bool hasEdge(const MinutiaGraph& g, int a, int b) {
  int32_t index;
  return findEdge(&index, &g, a, b) == 1;
}

TEST(GraphEdges, LengthBoundsDecideWhetherTwoMinutiaeAreJoined) {
  struct Case { int dx, dy, minLength; bool joined; };
  // Accepted lengths run from minLength to 599. (425, 425) is about 601 long and stays apart.
  for (const Case& c : {Case{599, 0, 4, true}, Case{600, 0, 4, false}, Case{3, 0, 4, false},
                        Case{4, 0, 4, true}, Case{425, 425, 4, false}}) {
    auto g = graphOf({{0, 0}, {c.dx, c.dy}});
    EXPECT_EQ(buildGraphEdges(g.get(), true, true, 8, c.minLength), 1);
    EXPECT_EQ(g->edgeCount, c.joined ? 1u : 0u) << c.dx << "," << c.dy;
  }
}

TEST(GraphEdges, FewerThanTwoMinutiaeOrOnePositionGiveNoEdges) {
  // One minutia returns 0 and clears edgesPresent, which a new graph starts with set. Coincident
  // points return 1 with no edges, being shorter than minLength.
  auto one = graphOf({{5, 5}});
  EXPECT_EQ(buildGraphEdges(one.get(), true, true, 8, 4), 0);
  EXPECT_EQ(one->edgesPresent, 0);
  auto same = graphOf({{7, 7}, {7, 7}, {7, 7}});
  EXPECT_EQ(buildGraphEdges(same.get(), true, true, 8, 4), 1);
  EXPECT_EQ(same->edgeCount, 0u);
}

TEST(GraphEdges, CoresAndDeltasNeverTakePart) {
  // The core at index 3 is skipped, leaving the three edges among the other points.
  auto g = graphOf({{0, 0}, {50, 0}, {0, 50}, {30, 30}});
  g->minutiae[3].type = kGraphCore;
  buildGraphEdges(g.get(), true, true, 8, 4);
  EXPECT_EQ(g->edgeCount, 3u);
  for (uint32_t e = 0; e < g->edgeCount; ++e) {
    EXPECT_NE(g->edges[e].endA, 3);
    EXPECT_NE(g->edges[e].endB, 3);
  }
}

TEST(GraphEdges, EdgeStartsAtTheLowerMinutiaAndCarriesItsGeometry) {
  // Length 50 and direction 127 follow from dx 30, dy 40. atan(40/30) is about 53 degrees, taken
  // from 180 because the second point lies lower in the image.
  auto g = graphOf({{0, 0}, {30, 40}});
  buildGraphEdges(g.get(), false, false, 1, 4);
  ASSERT_EQ(g->edgeCount, 1u);
  const GraphEdge& e = g->edges[0];
  EXPECT_EQ(e.endA, 1);  // larger y
  EXPECT_EQ(e.endB, 0);
  EXPECT_EQ(e.length, 50);
  EXPECT_EQ(e.direction, 127);  // 180 - 53: y grows downwards in the image
  EXPECT_EQ(e.kind, kEdgeKindUnknown);
  EXPECT_EQ(g->edgeGeometryReady, 1);
  EXPECT_EQ(g->edgesPresent, 1);
  EXPECT_EQ(g->kindValid, 0);
}

TEST(GraphEdges, RebuildingClearsRelativeAnglesAndReplacesTheEdgeArray) {
  // Rebuilding must drop the relative angles computed for the old edges. The edge array grows to
  // 60 slots although the graph was made with 10.
  auto g = graphOf({{0, 0}, {30, 40}, {80, 10}});
  buildGraphEdges(g.get(), true, false, 0, 4);
  ASSERT_EQ(computeRelativeAngles(g.get()), 1);
  EXPECT_EQ(g->relAnglesReady, 1);
  buildGraphEdges(g.get(), true, false, 0, 4);
  EXPECT_EQ(g->relAnglesReady, 0);
  EXPECT_EQ(g->edgeCount, 3u);
  EXPECT_EQ(g->edgeCapacity, 60u);
}

TEST(GraphEdges, RelativeAnglesOfBothEnds) {
  // relAngleA is A's angle minus the direction: 10 - 20 = -10, wrapped to 350. relAngleB is
  // measured from the reversed direction: 200 - (20 + 180) = 0.
  auto g = graphOf({{0, 0}, {10, 0}});
  g->minutiae[0].angle = 10;
  g->minutiae[1].angle = 200;
  GraphEdge e;
  e.endA = 0;
  e.endB = 1;
  e.direction = 20;
  addEdge(g.get(), e);
  EXPECT_EQ(computeRelativeAngles(g.get()), 0);  // geometry not ready yet
  g->edgeGeometryReady = 1;
  EXPECT_EQ(computeRelativeAngles(g.get()), 1);
  EXPECT_EQ(g->edges[0].relAngleA, 350);
  EXPECT_EQ(g->edges[0].relAngleB, 0);
}

TEST(GraphEdges, StoredEdgesGetTheirGeometryFromTheTables) {
  GeometryTables* raw = nullptr;
  buildGeometryTables(&raw);
  GeometryTablesPtr tables(raw);
  // From (0, 10) to (6, 4) is 6 right and 6 up, hence the tabled 9 rather than 8.
  auto g = graphOf({{0, 10}, {6, 4}});
  GraphEdge e;
  e.endA = 0;
  e.endB = 1;
  addEdge(g.get(), e);
  computeEdgeGeometry(g.get(), tables.get());
  EXPECT_EQ(g->edges[0].length, 9);      // the tabled distance of (6, 6)
  EXPECT_EQ(g->edges[0].direction, 45);  // up and to the right
  EXPECT_EQ(g->edgeGeometryReady, 1);
}

TEST(GraphEdges, SquareGetsBothDiagonals) {
  // Four points give all six pairs, both diagonals included.
  auto g = graphOf({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  buildGraphEdges(g.get(), true, true, 0, 4);
  EXPECT_EQ(g->edgeCount, 6u);
  EXPECT_TRUE(hasEdge(*g, 0, 2));
  EXPECT_TRUE(hasEdge(*g, 1, 3));
}

TEST(GraphEdges, RandomPointSetsGiveSortedUniqueEdgesWithinBounds) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    // Sizes run from 3 to 150, with about one delta in twenty. Each round checks that lengths lie
    // within 4..599 and relative angles within 0..359. It also checks that the higher-y end comes
    // first, that lengths ascend and that no pair appears twice in either order.
    const int n = 3 + int(rng() % 148);
    MinutiaGraphPtr g(newMinutiaGraph(400, 10));
    const int shape = round % 4;  // 0 spread, 1 duplicates, 2 collinear, 3 cluster
    for (int i = 0; i < n; ++i) {
      GraphMinutia m;
      m.type = (rng() % 20 == 0) ? kGraphDelta : kGraphEnding;
      m.angle = int16_t(rng() % 360);
      if (shape == 1 && i > 0 && rng() % 2) {
        // A duplicate takes x and y from two earlier minutiae that may differ.
        m.x = g->minutiae[rng() % i].x;
        m.y = g->minutiae[rng() % i].y;
      } else if (shape == 2) {
        m.x = int16_t(rng() % 500);
        m.y = int16_t(m.x / 2 + 7);
      } else if (shape == 3) {
        m.x = int16_t(200 + rng() % 9);
        m.y = int16_t(200 + rng() % 9);
      } else {
        m.x = int16_t(rng() % 800);
        m.y = int16_t(rng() % 800);
      }
      g->minutiae[g->minutiaCount++] = m;
    }
    ASSERT_EQ(buildGraphEdges(g.get(), true, true, 8, 4), 1);
    ASSERT_EQ(computeRelativeAngles(g.get()), 1);
    std::set<std::pair<int, int>> seen;
    for (uint32_t e = 0; e < g->edgeCount; ++e) {
      const GraphEdge& edge = g->edges[e];
      EXPECT_GE(edge.length, 4);
      EXPECT_LE(edge.length, 599);
      EXPECT_TRUE(edge.relAngleA >= 0 && edge.relAngleA < 360);
      EXPECT_TRUE(edge.relAngleB >= 0 && edge.relAngleB < 360);
      EXPECT_GE(g->minutiae[edge.endA].y, g->minutiae[edge.endB].y);
      if (e > 0) {
        EXPECT_LE(g->edges[e - 1].length, edge.length);
      }
      const std::pair<int, int> key(std::min(edge.endA, edge.endB),
                                    std::max(edge.endA, edge.endB));
      EXPECT_TRUE(seen.insert(key).second) << "duplicate edge in round " << round;
    }
  }
}

TEST(GraphTransforms, RotateTurnsAboutHalfTheExtentsAndDropsEdges) {
  GeometryTables* raw = nullptr;
  buildTrigTables(&raw);
  GeometryTablesPtr tables(raw);
  auto g = graphOf({{0, 0}, {100, 50}, {60, 25}});
  g->minutiae[0].angle = 300;
  buildGraphEdges(g.get(), true, true, 2, 4);
  ASSERT_GT(g->edgeCount, 0u);
  // Bounds are 0..100 by 0..50, so the pivot is (50, 25). After a 90-degree turn and a shift of
  // (3, -2), (0, 0) lands at (28, 73), angle 300 becomes 30, and every edge is dropped.
  rotateGraph(g.get(), 90, 3, -2, tables.get());
  // Pivot (50, 25): (0, 0) -> (25, 75) with cos 0 and sin 1 (x' = y - cy + cx).
  EXPECT_EQ(g->minutiae[0].x, 0 - 25 + 50 + 3);
  EXPECT_EQ(g->minutiae[0].y, -(0 - 50) + 25 - 2);
  EXPECT_EQ(g->minutiae[0].angle, 30);
  EXPECT_EQ(g->edgeCount, 0u);
  EXPECT_EQ(g->edgesPresent, 0);
  // The other points land at x 78 and 53, so the recomputed minX is 28.
  EXPECT_EQ(g->minX, 28);
  int32_t x = 10;
  int32_t y = 0;
  // A turn of -360 leaves the point where it was.
  rotatePoint(&x, &y, -360, 0, 0, tables.get());
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
}

TEST(GraphTransforms, ScaleRoundsHalvesUp) {
  auto g = graphOf({{3, 5}, {10, 1}});
  // A factor of 1/2 rounds halves up: 3 gives 2, 5 gives 3 and 10 gives maxX 5. A zero divisor
  // returns 0.
  scaleGraph(g.get(), 1, 2);
  EXPECT_EQ(g->minutiae[0].x, 2);
  EXPECT_EQ(g->minutiae[0].y, 3);
  EXPECT_EQ(g->maxX, 5);
  EXPECT_EQ(scaleGraph(g.get(), 1, 0), 0);
}

}  // namespace
}  // namespace ridgel
