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

GraphMatchParams consolidationParams() {
  GraphMatchParams p;
  setConsolidationGraphMatchParams(&p);
  return p;
}

TEST(GraphMatch, TurnedShiftedCopyMatchesWithTrueCorrespondences) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    auto sample = randomGraph(rng, 40);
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

}  // namespace
}  // namespace ridgel
