/*
 * Exercises the basic MinutiaGraph operations. It covers allocation, adding a minutia unless one
 * is already near, and removing one along with its edges. It also covers edge capacity, cores and
 * deltas taken from point lists, and bounds. Each test builds a small graph by hand, mostly from
 * endings made by at(), and checks the counts, indices and fields left behind.
 */
#include "matching/enrollment/graph/minutia_graph.h"

#include <gtest/gtest.h>

#include "matching/enrollment/toolkit/point_list.h"

namespace ridgel {
namespace {

GraphMinutia at(int x, int y) {
  GraphMinutia m;
  m.x = int16_t(x);
  m.y = int16_t(y);
  m.type = kGraphEnding;
  return m;
}

TEST(MinutiaGraph, NewGraphIsEmptyWithEdgeFlagsSet) {
  // A new graph marks an empty box with minX kEmptyBoxMin and maxX 0, and starts with both edge
  // flags set.
  MinutiaGraphPtr g(newMinutiaGraph(400, 50));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->minutiaCapacity, 400u);
  EXPECT_EQ(g->edges.size(), 50u);
  EXPECT_EQ(g->edgesPresent, 1);
  EXPECT_EQ(g->kindValid, 1);
  EXPECT_EQ(g->minX, kEmptyBoxMin);
  EXPECT_EQ(g->maxX, 0);
}

TEST(MinutiaGraph, AddMinutiaFindsNeighboursWithinTheRadiusAndStopsBeforeCapacity) {
  MinutiaGraphPtr g(newMinutiaGraph(3, 1));
  // Returns the index of the neighbour found or of the new minutia. (105, 95) is 5 off on each
  // axis and counts as a neighbour, though its straight-line distance is about 7.1. (106, 100) is
  // 6 off in x.
  EXPECT_EQ(addMinutia(g.get(), at(100, 100), 5), 0);
  EXPECT_EQ(addMinutia(g.get(), at(105, 95), 5), 0);   // the existing one
  EXPECT_EQ(addMinutia(g.get(), at(106, 100), 5), 1);  // added
  EXPECT_EQ(g->minutiaCount, 2u);
  // Capacity 3 holds two: a full graph says so instead of naming a minutia.
  EXPECT_EQ(addMinutia(g.get(), at(300, 300), 5), -1);
  // The neighbour lookup still works when the graph is full, and with two near it returns the
  // first.
  EXPECT_EQ(addMinutia(g.get(), at(104, 101), 5), 0);  // first in array order
}

TEST(MinutiaGraph, RemoveMinutiaDropsItsEdgesAndRenumbersTheRest) {
  MinutiaGraphPtr g(newMinutiaGraph(10, 10));
  for (int i = 0; i < 4; ++i) addMinutia(g.get(), at(10 * i, 0), 0);
  const std::pair<int, int> ends[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  for (const auto& e : ends) {
    GraphEdge edge;
    edge.endA = uint16_t(e.first);
    edge.endB = uint16_t(e.second);
    ASSERT_EQ(addEdge(g.get(), edge), 1);
  }
  // Index 4 is past the end and changes nothing. Removing 1 drops edges 0-1 and 1-2 and renumbers
  // 3 to 2 and 2 to 1.
  EXPECT_EQ(removeMinutia(g.get(), 4), 0);
  ASSERT_EQ(removeMinutia(g.get(), 1), 1);
  EXPECT_EQ(g->minutiaCount, 3u);
  EXPECT_EQ(g->minutiae[1].x, 20);
  ASSERT_EQ(g->edgeCount, 2u);
  int32_t index = 7;
  EXPECT_EQ(findEdge(&index, g.get(), 2, 1), 1);  // former 3-2
  EXPECT_EQ(index, 0);
  EXPECT_EQ(findEdge(&index, g.get(), 0, 2), 1);  // former 3-0
  // A missing edge sets the index to -1.
  EXPECT_EQ(findEdge(&index, g.get(), 0, 1), 0);
  EXPECT_EQ(index, -1);
}

TEST(MinutiaGraph, AddEdgeRefusesBeyondCapacity) {
  MinutiaGraphPtr g(newMinutiaGraph(4, 1));
  EXPECT_EQ(addEdge(g.get(), GraphEdge()), 1);
  EXPECT_EQ(addEdge(g.get(), GraphEdge()), 0);
}

TEST(MinutiaGraph, CoresAndDeltasFromPointListsKeepTenAtMost) {
  MinutiaGraphPtr g(newMinutiaGraph(4, 1));
  PointList* cores = newPointList(2);
  // Two runs of eight core points arrive, but only the first ten are kept, so cores[9] is the
  // second run's point at x 101.
  addPointRun(cores, 8, 0);
  for (int i = 0; i < 8; ++i) appendPoint(cores, packPosition(i, 2 * i), 0);
  addPointRun(cores, 8, 1);
  for (int i = 0; i < 8; ++i) appendPoint(cores, packPosition(100 + i, 0), 0);
  PointList* deltas = newPointList(1);
  g->deltas[0].x = 77;
  ASSERT_EQ(setCoresAndDeltas(g.get(), cores, deltas), 1);
  EXPECT_EQ(g->coreCount, 10u);
  EXPECT_EQ(g->cores[3].y, 6);
  EXPECT_EQ(g->cores[9].x, 101);
  EXPECT_EQ(g->deltaCount, 0u);
  EXPECT_EQ(g->deltas[0].x, 77);  // left as it was
  freePointList(cores);
  freePointList(deltas);
}

TEST(MinutiaGraph, UpdateBoundsCoversTheMinutiaeInUse) {
  MinutiaGraphPtr g(newMinutiaGraph(10, 1));
  addMinutia(g.get(), at(30, 40), 0);
  addMinutia(g.get(), at(10, 90), 0);
  updateBounds(g.get());
  EXPECT_EQ(g->minX, 10);
  EXPECT_EQ(g->maxX, 30);
  EXPECT_EQ(g->minY, 40);
  EXPECT_EQ(g->maxY, 90);
  // With no minutiae, the box returns to the empty marker.
  g->minutiaCount = 0;
  updateBounds(g.get());
  EXPECT_EQ(g->minY, kEmptyBoxMin);
}

}  // namespace
}  // namespace ridgel
