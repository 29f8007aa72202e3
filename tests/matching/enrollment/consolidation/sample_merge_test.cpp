// Merge arithmetic: angle means, the agreement filter, one merge step on
// identical graphs and the sample ranking.
#include <gtest/gtest.h>

#include <random>

#include "matching/enrollment/consolidation/sample_merge.h"
#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph_match/graph_match.h"
#include "matching/enrollment/graph_match/synthetic_graphs.h"

namespace ridgel {
namespace {

// The mean is taken on the circle, so 350 and 10 meet at 0. Results must stay within 0..359, and
// the tolerance of 1 allows for truncation. The wrap case is then checked exactly.
TEST(WeightedMeanAngle, Table) {
  struct Case {
    int a1, w1, a2, w2, expected;
  };
  const Case cases[] = {
      {350, 1, 10, 1, 0},   // across north, not 180
      {10, 1, 350, 1, 0},
      {90, 1, 90, 5, 90},
      {0, 1, 90, 1, 45},
      {180, 3, 200, 1, 185},  // 184.99.. truncated toward zero
      {300, 1, 340, 1, 320},
  };
  for (const Case& c : cases) {
    const int got = weightedMeanAngle(c.a1, c.w1, c.a2, c.w2);
    EXPECT_NEAR(got, c.expected, 1) << c.a1 << " " << c.a2;
    EXPECT_GE(got, 0);
    EXPECT_LT(got, 360);
  }
  EXPECT_EQ(weightedMeanAngle(350, 1, 10, 1), 0);
}

// agreementThreshold turns the graph quality into the ratio that found / covered must exceed. In
// this table the minutia's own quality changes only the 1/1 case: at 50 the minutia is dropped, at
// 51 it is kept.
TEST(AgreementFilter, FoundOverCoveredAgainstTheQualityThreshold) {
  struct Case {
    uint32_t graphQuality;
    int found, covered, quality;
    bool kept;
  };
  const Case cases[] = {
      {50, 2, 5, 50, false},  // 2/5 does not exceed 0.4
      {50, 3, 5, 50, true},
      {30, 3, 10, 50, false},  // 3/10 does not exceed 0.3
      {30, 4, 10, 50, true},
      {70, 3, 6, 50, false},  // 0.5 does not exceed 0.5
      {70, 1, 1, 50, false},  // seen once, by its only covering sample
      {70, 1, 1, 51, true},
      {50, 1, 2, 50, false},  // one sighting never suffices when covered twice
  };
  for (const Case& c : cases) {
    GraphMinutia m;
    m.foundCount = uint8_t(c.found);
    m.coverCount = uint8_t(c.covered);
    m.quality = uint8_t(c.quality);
    EXPECT_EQ(keepMergedMinutia(m, agreementThreshold(c.graphQuality)), c.kept)
        << c.found << "/" << c.covered << " at quality " << c.graphQuality;
  }
}

// Each minutia is marked as seen once by its single covering sample, with one vote for its own
// type. These are the counters of one sample before any merge, and the quality later feeds the
// merged graph's mean.
MinutiaGraphPtr sampleGraph(std::mt19937& rng, uint32_t quality) {
  MinutiaGraphPtr g = testing_graphs::randomGraph(rng, 30, 15);
  for (uint32_t i = 0; i < g->minutiaCount; ++i) {
    GraphMinutia& m = g->minutiae[i];
    m.foundCount = 1;
    m.coverCount = 1;
    m.typeVotes[m.type] = 1;
  }
  g->quality = quality;
  return g;
}

// The copy, at quality 60, is treated as the merge of one earlier sample, hence the count 1 passed
// last. mergeGraphPair consumes *merged, setting it to null, and returns a new graph owned here.
// 101 / 2 truncates to the quality 50, and every paired minutia's foundCount rises from 1 to 2.
TEST(MergeGraphPair, IdenticalGraphsPairEveryMinutia) {
  std::mt19937 rng(3);
  MinutiaGraphPtr sample = sampleGraph(rng, 41);
  MinutiaGraph* merged = copyMinutiaGraph(sample.get());
  merged->quality = 60;
  GraphMatchResult* raw = nullptr;
  const GraphMatchParams params = mergeMatchParams();
  ASSERT_GT(matchGraphs(sample.get(), merged, &params, &raw), kMergeMinScore);
  std::unique_ptr<GraphMatchResult, GraphMatchResultDeleter> result(raw);
  MinutiaGraph* next = mergeGraphPair(sample.get(), &merged, nullptr, nullptr, nullptr, nullptr,
                                      result.get(), 1);
  ASSERT_NE(next, nullptr);
  MinutiaGraphPtr out(next);
  EXPECT_EQ(merged, nullptr);
  EXPECT_EQ(out->quality, 50u);  // (1 x 60 + 41) / 2
  EXPECT_EQ(out->minutiaCount, sample->minutiaCount);
  for (uint32_t i = 0; i < out->minutiaCount; ++i) EXPECT_EQ(out->minutiae[i].foundCount, 2);
  EXPECT_GT(out->edgeCount, 0u);
}

// With only two correspondences mergeGraphPair returns null. It leaves *m pointing at the merged
// graph, which holder still owns and frees.
TEST(MergeGraphPair, TooFewCorrespondencesLeaveTheMergedGraph) {
  std::mt19937 rng(4);
  MinutiaGraphPtr sample = sampleGraph(rng, 50);
  MinutiaGraph* merged = copyMinutiaGraph(sample.get());
  MinutiaGraphPtr holder(merged);
  GraphMatchResult result;
  result.minutiaCount = 2;
  result.correspondences = {{0, 0}, {1, 1}};
  MinutiaGraph* m = merged;
  EXPECT_EQ(mergeGraphPair(sample.get(), &m, nullptr, nullptr, nullptr, nullptr, &result, 1),
            nullptr);
  EXPECT_EQ(m, merged);
}

// Slot 2 is null, yet the ranking returns one entry per slot and puts the empty slot last. Neither
// the stranger nor the empty slot may lead. With a count of 1, only slot 0 is ranked.
TEST(RankGraphSamples, AStrangerComesAfterTheAgreeingSamples) {
  std::mt19937 rng(5);
  MinutiaGraphPtr a = sampleGraph(rng, 50);
  testing_graphs::DistortedCopy b = testing_graphs::distortedCopy(*a, rng, 5, 6, -4, 2);
  testing_graphs::DistortedCopy c = testing_graphs::distortedCopy(*a, rng, -7, -5, 8, 2);
  MinutiaGraphPtr stranger = sampleGraph(rng, 50);
  MinutiaGraph* samples[5] = {stranger.get(), a.get(), nullptr, b.graph.get(), c.graph.get()};
  const std::vector<int32_t> order = rankGraphSamples(samples, 5, mergeMatchParams());
  ASSERT_EQ(order.size(), 5u);
  EXPECT_NE(order[0], 0);
  EXPECT_NE(order[0], 2);
  EXPECT_EQ(order[4], 2);  // the missing sample comes last
  EXPECT_EQ(rankGraphSamples(samples, 1, mergeMatchParams()), std::vector<int32_t>{0});
}

// The same graph fills all three slots. The image and mask outputs start null and are expected to
// stay null. n stays 3, a reference index is chosen, and every minutia is found by all three
// samples.
TEST(MergeGraphs, ThreeIdenticalSamplesKeepEveryMinutia) {
  std::mt19937 rng(6);
  MinutiaGraphPtr a = sampleGraph(rng, 50);
  MinutiaGraph* samples[3] = {a.get(), a.get(), a.get()};
  int32_t n = 3, reference = -1;
  Raster* image = nullptr;
  Raster* mask = nullptr;
  MinutiaGraphPtr out(mergeGraphs(samples, nullptr, nullptr, &n, &image, &mask, &reference));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(n, 3);
  EXPECT_GE(reference, 0);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(mask, nullptr);
  EXPECT_EQ(out->minutiaCount, a->minutiaCount);
  for (uint32_t i = 0; i < out->minutiaCount; ++i) EXPECT_EQ(out->minutiae[i].foundCount, 3);
}

}  // namespace
}  // namespace ridgel
