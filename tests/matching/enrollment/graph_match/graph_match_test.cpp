/*
 * Runs the graph matcher end to end on synthetic graphs from synthetic_graphs.h. Turned and
 * shifted copies must score above 10, with most correspondences true and the rotation recovered to
 * within 3 degrees. Unrelated pairs must rarely score above 10. Graphs without edges must yield no
 * result, and every generator mode must find a turned copy. The general driver must report its
 * candidate list and an overlap score. The translation filter must act only once more than 100
 * pairs are present.
 */
#include "matching/enrollment/graph_match/graph_match.h"

#include <gtest/gtest.h>

#include <memory>

#include "matching/enrollment/graph_match/synthetic_graphs.h"

namespace ridgel {
namespace {

using testing_graphs::distortedCopy;
using testing_graphs::randomGraph;

struct ResultDeleter {
  void operator()(GraphMatchResult* r) const { freeGraphMatchResult(r); }
};
using ResultPtr = std::unique_ptr<GraphMatchResult, ResultDeleter>;

// Returns a copy of the consolidation settings, so each test can use them as a const value.
GraphMatchParams consolidationParams() {
  GraphMatchParams p;
  setConsolidationGraphMatchParams(&p);
  return p;
}

TEST(GraphMatch, TurnedShiftedCopyMatchesWithTrueCorrespondences) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    auto sample = randomGraph(rng, 40);
    // rng() % 41 gives 0..40, so the turn lies between -25 and 15 degrees; the shifts lie between
    // -30 and 30 px.
    const double degrees = -25.0 + double(rng() % 41);
    const int shiftX = int(rng() % 61) - 30;
    const int shiftY = int(rng() % 61) - 30;
    auto copy = distortedCopy(*sample, rng, degrees, shiftX, shiftY, 3);
    // The copy plays graph A (the sample being merged), the original graph B.
    const GraphMatchParams params = consolidationParams();
    GraphMatchResult* raw = nullptr;
    const int32_t score = matchGraphs(copy.graph.get(), sample.get(), &params, &raw);
    ResultPtr result(raw);
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " rotation " << degrees);
    EXPECT_GT(score, 10);
    ASSERT_NE(result, nullptr);
    ASSERT_GT(result->minutiaCount, 0u);
    uint32_t trueOnes = 0;
    for (const MinutiaCorrespondence& c : result->correspondences) {
      if (copy.origin[size_t(c.minutiaA)] == c.minutiaB) ++trueOnes;
    }
    // At least 80% of the reported correspondences must point back to the minutia the copy came
    // from.
    EXPECT_GE(trueOnes * 10, result->minutiaCount * 8);
    // A's directions minus B's: the copy was turned by +degrees.
    EXPECT_NEAR(result->rotation, degrees, 3.0);
  }
}

TEST(GraphMatch, UnrelatedGraphsScoreTenOrLess) {
  int high = 0;
  const GraphMatchParams params = consolidationParams();
  for (uint32_t seed = 100; seed < 150; ++seed) {
    std::mt19937 rng(seed);
    auto a = randomGraph(rng, 40);
    auto b = randomGraph(rng, 40);
    GraphMatchResult* raw = nullptr;
    const int32_t score = matchGraphs(a.get(), b.get(), &params, &raw);
    ResultPtr result(raw);
    if (score > 10) ++high;
  }
  EXPECT_LE(high, 2);  // at least 95% of 50 seeds
}


// One minutia cannot form an edge, so buildGraphEdges reports 0 edges.
TEST(GraphMatchDrivers, GraphsWithoutEdgesNeverMatch) {
  std::mt19937 rng(7);
  auto full = testing_graphs::randomGraph(rng, 30);
  MinutiaGraphPtr lone(newMinutiaGraph(4, 1));
  lone->minutiae[0] = full->minutiae[0];
  lone->minutiaCount = 1;
  updateBounds(lone.get());
  EXPECT_EQ(buildGraphEdges(lone.get(), true, true, 8, 4), 0);
  GraphMatchParams params;
  setDefaultGraphMatchParams(&params);
  // The result pointer starts at a stack sentinel so the test can see that matchGraphs overwrites
  // it with nullptr.
  GraphMatchResult sentinel;
  GraphMatchResult* result = &sentinel;
  EXPECT_EQ(matchGraphs(lone.get(), full.get(), &params, &result), 0);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(matchGraphs(full.get(), lone.get(), &params, &result), 0);
  EXPECT_EQ(result, nullptr);
  int32_t score = -1;
  // The mode driver also returns 0 and sets the score to 0 rather than leaving the -1.
  EXPECT_EQ(matchGraphsByMode(full.get(), lone.get(), &score, &params), 0);
  EXPECT_EQ(score, 0);
}

TEST(GraphMatchDrivers, EveryModeMatchesATurnedCopy) {
  // Each loop reseeds with 11, so all three modes face the same sample and copy.
  for (int32_t mode : {kGeneratorModeIndexed, 0, 1}) {
    std::mt19937 rng(11);
    auto sample = testing_graphs::randomGraph(rng, 40);
    auto copy = testing_graphs::distortedCopy(*sample, rng, 12.0, 9, -14, 3);
    GraphMatchParams params;
    setDefaultGraphMatchParams(&params);
    params.generatorMode = mode;
    int32_t score = 0;
    // The mode driver is expected to return 2 here, as opposed to the 0 it returns for graphs
    // without edges.
    EXPECT_EQ(matchGraphsByMode(copy.graph.get(), sample.get(), &score, &params), 2) << mode;
    EXPECT_GT(score, 10) << mode;
  }
}

TEST(GraphMatchDrivers, GeneralDriverGivesTheOverlapOfItsBestResult) {
  std::mt19937 rng(5);
  auto sample = testing_graphs::randomGraph(rng, 40);
  auto copy = testing_graphs::distortedCopy(*sample, rng, -8.0, 20, 5, 0);
  GraphMatchParams params;
  setDefaultGraphMatchParams(&params);
  GraphMatchResult* raw = nullptr;
  EdgePairList* candidates = nullptr;
  int32_t overlap = -1;
  const int32_t score =
      matchGraphsGeneral(copy.graph.get(), sample.get(), &raw, &params, &candidates, &overlap);
  ResultPtr result(raw);
  EXPECT_GT(score, 10);
  ASSERT_NE(candidates, nullptr);
  EXPECT_GT(candidates->count, 0);
  freeEdgePairList(candidates);
  EXPECT_NEAR(result->rotation, -8, 3);
  EXPECT_GT(overlap, 20);
}


TEST(GraphMatchDrivers, TranslationFilterOnlyAbove100Pairs) {
  GeometryTables* raw = nullptr;
  buildTrigTables(&raw);
  GeometryTablesPtr tables(raw);
  std::mt19937 rng(9);
  auto g = testing_graphs::randomGraph(rng, 30);
  // An edge whose first end lies far from edge 0's first end.
  uint32_t far = 1;
  // The loop finds the first edge whose first end is more than 2000 squared pixels from edge 0's
  // first end.
  const GraphMinutia& anchor = g->minutiae[g->edges[0].endA];
  while (far < g->edgeCount) {
    const GraphMinutia& m = g->minutiae[g->edges[far].endA];
    const int dx = m.x - anchor.x;
    const int dy = m.y - anchor.y;
    if (dx * dx + dy * dy > 2000) break;
    ++far;
  }
  ASSERT_LT(far, g->edgeCount);
  GraphMatchParams params;
  setConsolidationGraphMatchParams(&params);
  // 99 copies of the consistent pair plus the far one make 100 entries, and 100 plus the far one
  // make 101. The expected count is 100 both times.
  for (int consistent : {99, 100}) {
    EdgePairList* list = nullptr;
    createEdgePairList(&list);
    for (int i = 0; i < consistent; ++i) pushEdgePair(list, 0, 0, 0, 0, 1.0f);
    pushEdgePair(list, int32_t(far), 0, 0, 0, 1.0f);  // translation far from (0, 0)
    // Both graphs are g, and every consistent pair matches edge 0 with itself at rotation 0.
    ASSERT_EQ(filterCandidatesAtRotation(list, g.get(), g.get(), 0, &params, 2, tables.get()),
              1);
    // 100 pairs stay unfiltered; of 101 the far one leaves.
    EXPECT_EQ(list->count, 100) << consistent;
    freeEdgePairList(list);
  }
}

}  // namespace
}  // namespace ridgel
