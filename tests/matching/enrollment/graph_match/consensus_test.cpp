// Pair graph consensus and its scores.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "matching/enrollment/graph_match/consensus_scores.h"
#include "matching/enrollment/graph_match/pair_graph.h"

namespace ridgel {
namespace {

// Lets unique_ptr release a GraphMatchResult through freeGraphMatchResult, so each test's result
// is freed even when an assertion ends the test early.
struct ResultDeleter {
  void operator()(GraphMatchResult* r) const { freeGraphMatchResult(r); }
};
using ResultPtr = std::unique_ptr<GraphMatchResult, ResultDeleter>;

// n minutiae on a line and the given edges.
MinutiaGraphPtr graphWithEdges(int n, std::initializer_list<std::pair<int, int>> edges) {
  // Capacity is one more than the n minutiae placed; minutiaCount is set separately below, after
  // the coordinates are written.
  MinutiaGraphPtr g(newMinutiaGraph(uint32_t(n) + 1, uint32_t(edges.size())));
  for (int i = 0; i < n; ++i) {
    // Minutia i sits at (10i, 5i), so every minutia has a distinct position along one line.
    g->minutiae[size_t(i)].x = int16_t(10 * i);
    g->minutiae[size_t(i)].y = int16_t(5 * i);
  }
  g->minutiaCount = uint32_t(n);
  for (const auto& e : edges) {
    GraphEdge edge;
    edge.endA = uint16_t(e.first);
    edge.endB = uint16_t(e.second);
    addEdge(g.get(), edge);
  }
  updateBounds(g.get());
  return g;
}

// Each test gets fresh trig tables and an empty edge-pair list, fills the list through pair(),
// then runs consensus(). The list is raw and is freed in TearDown. The tables are released by
// GeometryTablesPtr.
class Consensus : public ::testing::Test {
 protected:
  void SetUp() override {
    GeometryTables* raw = nullptr;
    buildTrigTables(&raw);
    tables_.reset(raw);
    createEdgePairList(&list_);
  }
  void TearDown() override { freeEdgePairList(list_); }
  // The argument order differs from pushEdgePair, which takes reversed before rotation. Every pair
  // gets similarity 1.0, so only the edges, rotation and reversal vary between tests.
  void pair(int edgeA, int edgeB, int rotation = 0, uint8_t reversed = 0) {
    pushEdgePair(list_, edgeA, edgeB, reversed, rotation, 1.0f);
  }
  ResultPtr consensus(const MinutiaGraph& a, const MinutiaGraph& b) {
    GraphMatchResult* raw = nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void. A failed call still hands back whatever was stored in raw.
    EXPECT_EQ(findConsensus(&raw, list_, &a, &b, 0, 0, 0, tables_.get()), 1);
    return ResultPtr(raw);
  }
  // Keeps the result's own order of correspondences, so the tests' vector comparisons also check
  // that order.
  static std::vector<std::pair<int, int>> matches(const GraphMatchResult& r) {
    std::vector<std::pair<int, int>> out;
    for (const auto& c : r.correspondences) out.emplace_back(c.minutiaA, c.minutiaB);
    return out;
  }
  GeometryTablesPtr tables_;
  EdgePairList* list_ = nullptr;
};

// The duplicate pair adds to pairCount but not to the correspondences: both ends map to themselves
// once each.
TEST_F(Consensus, APairListedTwiceJoinsTheSameTwoNodesTwice) {
  auto a = graphWithEdges(2, {{0, 1}});
  auto b = graphWithEdges(2, {{0, 1}});
  pair(0, 0);
  pair(0, 0);
  auto r = consensus(*a, *b);
  EXPECT_EQ(r->minutiaCount, 2u);
  EXPECT_EQ(r->pairCount, 2);
  EXPECT_EQ(matches(*r), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
}

// First part: (0,0) and (0,2) both claim A's minutia 0, and each has degree 1. The newer node
// (0,2) wins, so the pair (0,0)-(1,1) is dropped along with its (1,1).
TEST_F(Consensus, ConflictsGoToTheHigherDegreeThenToTheNewerNode) {
  auto a = graphWithEdges(3, {{0, 1}, {0, 2}});
  auto b = graphWithEdges(4, {{0, 1}, {2, 3}});
  pair(0, 0);  // (0,0)-(1,1)
  pair(1, 1);  // (0,2)-(2,3): A's minutia 0 also claims B's 2
  auto r = consensus(*a, *b);
  EXPECT_EQ(matches(*r), (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}}));
  EXPECT_EQ(r->pairCount, 1);

  // A third pair gives (0,0) degree 2: it now survives.
  auto a2 = graphWithEdges(4, {{0, 1}, {0, 2}, {0, 3}});
  auto b2 = graphWithEdges(5, {{0, 1}, {2, 3}, {0, 4}});
  // Empties the list in place, so only the three pairs below feed the second consensus.
  list_->count = 0;
  pair(0, 0);
  pair(1, 1);
  pair(2, 2);  // (0,0)-(3,4)
  auto r2 = consensus(*a2, *b2);
  EXPECT_EQ(matches(*r2), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {3, 4}}));
}

// The paths 0-1-2-3 and 4-5-6-7 each give four nodes and three pairs, while 8-9-10 gives three
// nodes and two pairs. The first path wins the tie because its nodes come first.
TEST_F(Consensus, TheFirstLargestGroupInNodeOrderWins) {
  auto g = graphWithEdges(11, {{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 6}, {6, 7}, {8, 9}, {9, 10}});
  // Edge e gets rotation 10, except edge 1, which gets 11, and edge 2, which gets 13. Only the
  // first path's edges carry the odd values, so the winning group's mean is 34 / 3.
  for (int e = 0; e < 8; ++e) pair(e, e, 10 + (e == 1 ? 1 : 0) + (e == 2 ? 3 : 0));
  auto r = consensus(*g, *g);
  EXPECT_EQ(matches(*r), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(r->pairCount, 3);
  EXPECT_EQ(r->rotation, 11);  // rotations 10, 11, 13
}

TEST_F(Consensus, MeanRotationTruncatesTowardsZeroAndEmptyListsGiveNothing) {
  // No pairs were pushed yet, so consensus still returns a result, but every field the test checks
  // is zero.
  auto empty = consensus(*graphWithEdges(2, {{0, 1}}), *graphWithEdges(2, {{0, 1}}));
  EXPECT_EQ(empty->minutiaCount, 0u);
  EXPECT_EQ(empty->pairCount, 0);
  EXPECT_EQ(empty->rotation, 0);
  EXPECT_EQ(empty->dx, 0);

  auto g = graphWithEdges(3, {{0, 1}, {1, 2}});
  pair(0, 0, -1);
  pair(1, 1, -2);
  auto r = consensus(*g, *g);
  // The mean of -1 and -2 is -1.5. Truncation gives -1, where flooring would give -2.
  EXPECT_EQ(r->rotation, -1);
}

// A reversed pair maps A's first end to B's second end and A's second end to B's first.
TEST_F(Consensus, ReversedPairsCrossTheEnds) {
  auto a = graphWithEdges(2, {{0, 1}});
  auto b = graphWithEdges(2, {{0, 1}});
  pair(0, 0, 0, 1);
  auto r = consensus(*a, *b);
  EXPECT_EQ(matches(*r), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
}

// Builds a result by hand for the scorer, without running consensus. Only the first
// rotations.size() pairs get a rotation; the rest keep their defaults.
GraphMatchResult resultWith(int pairs, int minutiae, std::vector<int> rotations = {}) {
  GraphMatchResult r;
  r.pairCount = pairs;
  r.minutiaCount = uint32_t(minutiae);
  r.pairs.resize(size_t(pairs));
  for (size_t i = 0; i < rotations.size(); ++i) r.pairs[i].rotation = int16_t(rotations[i]);
  return r;
}

TEST(ConsensusScores, LiveScoreTerms) {
  auto a = graphWithEdges(30, {});
  auto b = graphWithEdges(40, {});
  auto big = graphWithEdges(100, {});
  int32_t score = -1;
  struct Case { GraphMatchResult r; const MinutiaGraph* other; int expected; const char* what; };
  const Case cases[] = {
      {resultWith(5, 5), b.get(), 1, "worked example: 10 - 10 + 0 + 50 / 30"},
      {resultWith(5, 5, {10, 10, 10, 7, 1}), b.get(), 0, "rotation variance 70 costs 1"},
      {resultWith(5, 5, {10, 10, 10, 6, 3}), b.get(), 1, "rotation variance 69 costs none"},
      {resultWith(4, 5), big.get(), 0, "a tree scores 0, not -2"},
      {resultWith(0, 0), b.get(), 0, "no pairs"},
      {resultWith(12, 8, {}), b.get(), 10, "24 - 16 + 80 / 30"},
  };
  for (const Case& c : cases) {
    // The same score variable is reused; the expected values show that each call overwrites it.
    scoreConsensus(&score, &c.r, a.get(), c.other, 2, -2);
    EXPECT_EQ(score, c.expected) << c.what;
  }
  // A large variance still lowers the score (signed arithmetic, 64-bit squares).
  GraphMatchResult spread = resultWith(40, 10, std::vector<int>(40, 0));
  // Twenty dx values of 30000 against a mean of 0 square to 9e8 each, 1.8e10 in total, which is
  // beyond 32 bits. The pair and minutia terms alone would give 80 - 20 = 60, so the expected 0
  // shows the spread lowering the score instead of wrapping.
  for (int i = 0; i < 40; i += 2) spread.pairs[size_t(i)].dx = 30000;
  spread.dx = 0;
  scoreConsensus(&score, &spread, a.get(), b.get(), 2, -2);
  EXPECT_EQ(score, 0);
  uint32_t variance = 0;
  // Every rotation is 0, so the rotation variance stays 0 whatever the translation spread.
  EXPECT_EQ(resultRotationVariance(&spread, &variance), 1);
  EXPECT_EQ(variance, 0u);
}

// Places the given (x, y, angle) minutiae in a graph that has no edges, with room for 16.
MinutiaGraphPtr pointsGraph(std::initializer_list<std::array<int, 3>> points) {
  MinutiaGraphPtr g(newMinutiaGraph(16, 1));
  for (const auto& p : points) {
    GraphMinutia m;
    m.x = int16_t(p[0]);
    m.y = int16_t(p[1]);
    m.angle = int16_t(p[2]);
    g->minutiae[g->minutiaCount++] = m;
  }
  updateBounds(g.get());
  return g;
}

// Moving the middle B minutia from (100,100,10) to (114,95,24) is 14 px and 5 px away, a squared
// distance of 221. That still matches and lifts the score from 15 to 23. A squared distance of
// 225, or an angle difference of 15, does not match.
TEST(ConsensusScores, OverlapCountsMinutiaeThatLandOnEachOther) {
  GeometryTables* raw = nullptr;
  buildTrigTables(&raw);
  GeometryTablesPtr tables(raw);
  struct Case { int x, y, angle, expected; };
  // Two corners always match; the middle A minutia is isolated.
  for (const Case& c : {Case{114, 95, 24, 23},    // 221 px^2, 14 degrees: matched
                        Case{115, 100, 10, 15},   // 225 px^2: not
                        Case{100, 100, 25, 15}}) {  // 15 degrees: not
    auto a = pointsGraph({{0, 0, 0}, {200, 200, 0}, {100, 100, 10}});
    auto b = pointsGraph({{0, 0, 0}, {200, 200, 0}, {c.x, c.y, c.angle}});
    int32_t score = -1;
    scoreOverlap(&score, a.get(), b.get(), 0, 0, 0, tables.get());
    EXPECT_EQ(score, c.expected) << c.x << "," << c.y << "," << c.angle;
  }
  // Two B minutiae within reach of one isolated A minutia are both taken,
  // and the A minutia counts as ambiguous (two of them cost one point).
  auto a = pointsGraph({{0, 0, 0}, {200, 200, 0}, {100, 100, 0}, {100, 160, 0}});
  auto b = pointsGraph({{0, 0, 0}, {200, 200, 0}, {100, 100, 0}, {105, 100, 0}, {100, 160, 0},
                        {103, 160, 0}});
  int32_t score = -1;
  scoreOverlap(&score, a.get(), b.get(), 0, 0, 0, tables.get());
  EXPECT_EQ(score, 4 + 20 - 1);
  // A crop that leaves nothing in common scores 0.
  auto left = pointsGraph({{0, 0, 0}, {10, 10, 0}});
  // Every right minutia is at least 290 px away in x and y from every left one, so nothing falls
  // within reach.
  auto right = pointsGraph({{300, 300, 0}, {310, 310, 0}});
  scoreOverlap(&score, left.get(), right.get(), 0, 0, 0, tables.get());
  EXPECT_EQ(score, 0);
}

}  // namespace
}  // namespace ridgel
