// Edge-pair lists, their filters, the lookup table and the pair generators.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "matching/enrollment/graph_match/edge_pair_generators.h"
#include "matching/enrollment/graph_match/edge_pair_list.h"

namespace ridgel {
namespace {

using ListPtr = std::unique_ptr<EdgePairList, EdgePairListDeleter>;

// Each array gives edgeA, edgeB, rotation, dx, dy. pushEdgePair takes no translation, so dx and dy
// are written into the entry it just appended.
ListPtr listOf(std::initializer_list<std::array<int, 5>> entries) {
  EdgePairList* raw = nullptr;
  EXPECT_EQ(createEdgePairList(&raw), 1);
  for (const auto& e : entries) {
    pushEdgePair(raw, e[0], e[1], 0, e[2], 1.0f);
    raw->entries[size_t(raw->count - 1)].dx = int16_t(e[3]);
    raw->entries[size_t(raw->count - 1)].dy = int16_t(e[4]);
  }
  return ListPtr(raw);
}

std::vector<int> edgesA(const EdgePairList& list) {
  std::vector<int> out;
  for (int i = 0; i < list.count; ++i) out.push_back(list.entries[size_t(i)].edgeA);
  return out;
}

TEST(EdgePairList, RotationFilterWorksInPlaceWithoutWrapping) {
  auto list = listOf({{0, 0, 90, 0, 0}, {1, 0, 10, 0, 0}, {2, 0, -10, 0, 0}});
  // A window of 45 keeps 10 and -10 and drops 90. The removed first entry is replaced by the last
  // one, hence the order 2, 1.
  filterPairsByRotation(list.get(), 0, 45);
  EXPECT_EQ(edgesA(*list), (std::vector<int>{2, 1}));  // the last moved into the gap

  auto wrap = listOf({{0, 0, 170, 0, 0}, {1, 0, -170, 0, 0}, {2, 0, -135, 0, 0},
                      {3, 0, -134, 0, 0}});
  // No wrapping: 170 is 350 from -180 and is dropped, -135 sits exactly on the boundary and is
  // kept, and -134 is dropped. Slot 0 is refilled twice, first with entry 3, then with entry 2.
  filterPairsByRotation(wrap.get(), 180, 45);  // read as -180
  EXPECT_EQ(edgesA(*wrap), (std::vector<int>{2, 1}));

  auto empty = listOf({});
  // Filtering an empty list still reports success and leaves count at 0.
  EXPECT_EQ(filterPairsByRotation(empty.get(), 10, 5), 1);
  EXPECT_EQ(empty->count, 0);
}

TEST(EdgePairList, TranslationFilterKeepsTheBoundary) {
  // (45, 25) lies 40^2 + 20^2 = 2000 from (5, 5).
  auto list = listOf({{0, 0, 0, 45, 25}, {1, 0, 0, 50, 5}, {2, 0, 0, 5, 5}});
  // (50, 5) lies 45^2 = 2025 away and is dropped, and entry 2 moves into its slot. (45, 25) at
  // exactly 2000 is kept.
  filterPairsByTranslation(list.get(), 5, 5, 2000);
  EXPECT_EQ(edgesA(*list), (std::vector<int>{0, 2}));
  filterPairsByTranslation(list.get(), 5, 5, 1999);
  EXPECT_EQ(edgesA(*list), (std::vector<int>{2}));
}

TEST(EdgePairList, CopyFindAndCapacity) {
  auto empty = listOf({});
  EdgePairList* copy = nullptr;
  ASSERT_EQ(copyEdgePairList(&copy, empty.get()), 1);
  ListPtr owned(copy);
  EXPECT_EQ(copy->count, 0);
  // A copy gets the full fixed capacity even when its source is empty.
  EXPECT_EQ(copy->capacity, kEdgePairListCapacity);

  auto list = listOf({{3, 4, 7, 0, 0}, {3, 4, -7, 0, 0}});
  EdgePair found;
  // Lookup matches the ordered pair (edgeA, edgeB) and returns the index of the first match. The
  // second entry, with rotation -7, is never reached.
  EXPECT_EQ(findEdgePair(list.get(), 3, 4, &found), 0);
  EXPECT_EQ(found.rotation, 7);
  found.rotation = 99;
  // A miss returns -1 and leaves the output untouched; the 99 shows that.
  EXPECT_EQ(findEdgePair(list.get(), 4, 3, &found), -1);
  EXPECT_EQ(found.rotation, 99);

  for (int i = list->count; i < kEdgePairListCapacity; ++i) {
    ASSERT_EQ(pushEdgePair(list.get(), 0, 0, 0, 0, 1.0f), 1);
  }
  // Once count reaches capacity, push returns 0 instead of growing the list.
  EXPECT_EQ(pushEdgePair(list.get(), 0, 0, 0, 0, 1.0f), 0);
  EXPECT_EQ(freeEdgePairList(nullptr), 0);
}

// A graph whose edges carry the given (relAngleA, relAngleB, length,
// direction); its geometry counts as computed.
MinutiaGraphPtr edgeGraph(std::initializer_list<std::array<int, 4>> edges) {
  // Every edge joins minutiae 0 and 1. Their coordinates are never set, so only the given edge
  // attributes carry information.
  MinutiaGraphPtr g(newMinutiaGraph(4, uint32_t(edges.size())));
  g->minutiaCount = 2;
  for (const auto& e : edges) {
    GraphEdge edge;
    edge.endA = 0;
    edge.endB = 1;
    edge.relAngleA = int16_t(e[0]);
    edge.relAngleB = int16_t(e[1]);
    edge.length = int16_t(e[2]);
    edge.direction = int16_t(e[3]);
    addEdge(g.get(), edge);
  }
  g->edgeGeometryReady = 1;
  g->relAnglesReady = 1;
  return g;
}

// Lets unique_ptr release an EdgeLookupTable through freeEdgeLookupTable.
struct TableDeleter {
  void operator()(EdgeLookupTable* t) const { freeEdgeLookupTable(t); }
};

// Candidates of graph A's table for B's edges: the edgeA of each entry.
std::vector<int> lookup(MinutiaGraph* a, MinutiaGraph* b, int angleMargin, int lengthMargin = 0) {
  // A's edges go into the table and B's edges are looked up in it. The edgeA of each resulting
  // pair shows which of A's edges came back, and how often.
  EdgeLookupTable* raw = nullptr;
  EXPECT_EQ(buildEdgeLookupTable(&raw, a, 600, angleMargin, lengthMargin, 5), 1);
  std::unique_ptr<EdgeLookupTable, TableDeleter> table(raw);
  EdgePairList* list = nullptr;
  EXPECT_EQ(generateEdgePairsIndexed(&list, a, b, table.get()), 1);
  ListPtr owned(list);
  return edgesA(*list);
}

TEST(EdgeLookupTable, LengthLayers) {
  auto a = edgeGraph({{50, 50, 100, 30}});
  struct Case { int length; bool found; };
  // Length 100 occupies layers 15..18 (lengths 90..113).
  for (const Case& c : {Case{100, true}, Case{90, true}, Case{113, true}, Case{89, false},
                        Case{114, false}}) {
    auto b = edgeGraph({{50, 50, c.length, 10}});
    EXPECT_EQ(lookup(a.get(), b.get(), 0).size(), c.found ? 1u : 0u) << c.length;
  }
  // B's 600-long edge finds nothing, even though A's 599-long edge sits in the table.
  auto tooLong = edgeGraph({{50, 50, 600, 10}});
  auto longA = edgeGraph({{50, 50, 599, 30}});
  EXPECT_TRUE(lookup(longA.get(), tooLong.get(), 0).empty());
}

TEST(EdgeLookupTable, AngleBinsFoldOnceAtTheEnds) {
  struct Case { int margin, relAngleB; bool found; };
  // A's first bin is 0 (relAngleA 5); B looks up first bins from its own angle.
  auto a = edgeGraph({{5, 185, 100, 30}});
  for (const Case& c : {Case{1, 355, true}, Case{1, 5, true}, Case{1, 15, true},
                        Case{1, 25, false}, Case{15, 355, true}, Case{15, 155, true},
                        Case{15, 165, false}, Case{15, 255, false}}) {
    // Only B's relAngleA varies. Its direction is 20 away from A's, and lookups still succeed, as
    // they do in the length cases.
    auto b = edgeGraph({{c.relAngleB, 185, 100, 10}});
    EXPECT_EQ(!lookup(a.get(), b.get(), c.margin).empty(), c.found)
        << "margin " << c.margin << " angle " << c.relAngleB;
  }
}

TEST(EdgeLookupTable, FoldedRangesFillEveryFreeSlotOfTheEndCell) {
  auto a = edgeGraph({{0, 0, 100, 30}});
  auto b = edgeGraph({{355, 355, 100, 10}});
  // A's single edge comes back five times, once for each slot of the end cell that the folded
  // range filled.
  EXPECT_EQ(lookup(a.get(), b.get(), 15), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(EdgeLookupTable, AFullCellDropsLaterEdges) {
  auto a = edgeGraph({{50, 50, 100, 1}, {50, 50, 100, 2}, {50, 50, 100, 3}, {50, 50, 100, 4},
                      {50, 50, 100, 5}, {50, 50, 100, 6}});
  auto b = edgeGraph({{50, 50, 100, 0}});
  // Six identical edges share one cell. Only the first five are returned; the sixth is dropped
  // rather than replacing one of them.
  EXPECT_EQ(lookup(a.get(), b.get(), 0), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(EdgeLookupTable, NeedsRelativeAngles) {
  auto a = edgeGraph({{50, 50, 100, 1}});
  a->relAnglesReady = 0;
  a->edgeGeometryReady = 0;
  EdgeLookupTable* table = nullptr;
  // Without relative angles the build fails and leaves the output pointer null.
  EXPECT_EQ(buildEdgeLookupTable(&table, a.get(), 600, 1, 0, 5), 0);
  EXPECT_EQ(table, nullptr);
}

TEST(EdgePairGenerators, SimilarityOfTheAllPairsGenerators) {
  auto a = edgeGraph({{100, 200, 80, 40}});
  auto same = edgeGraph({{100, 200, 80, 10}});
  const SimilarityWeights w{0.4f, 0.2f, 0.0f};
  EdgePairList* raw = nullptr;
  ASSERT_EQ(generateEdgePairs(&raw, a.get(), same.get(), w, 32, 0.35f, 3, 0.8f, 180, 0), 1);
  ListPtr exact(raw);
  ASSERT_EQ(exact->count, 1);
  EXPECT_FLOAT_EQ(exact->entries[0].similarity, 1.0f);
  // With equal edge geometry the rotation is A's direction minus B's: 40 - 10 = 30.
  EXPECT_EQ(exact->entries[0].rotation, 30);
  EXPECT_FLOAT_EQ(exact->meanSimilarity, 1.0f);

  // The three calls fit (outer - |x - y|) / (outer - inner). A difference of 20 with an inner of
  // 15 and an outer of 32 gives 12/17. A difference at or below the inner value gives 1, and a
  // difference at the outer value gives 0.
  EXPECT_FLOAT_EQ(fuzzyMembership(120, 100, 15, 32), 12.0f / 17.0f);
  EXPECT_FLOAT_EQ(fuzzyMembership(10, 20, 10, 30), 1.0f);
  EXPECT_FLOAT_EQ(fuzzyMembership(0, 32, 15, 32), 0.0f);

  // A relative-angle difference of 61 is never a candidate, whatever the weights.
  auto far = edgeGraph({{161, 200, 80, 10}});
  const SimilarityWeights lengthOnly{0.0f, 1.0f, 0.0f};
  ASSERT_EQ(generateEdgePairsFuzzy(&raw, a.get(), far.get(), lengthOnly, 15, 32, 0.11f, 0.35f,
                                   2, 3, 0.0f, 180, 0),
            1);
  ListPtr none(raw);
  EXPECT_EQ(none->count, 0);
  // A difference of 60 is still a candidate, so the cut falls between 60 and 61.
  auto near = edgeGraph({{160, 200, 80, 10}});
  ASSERT_EQ(generateEdgePairsFuzzy(&raw, a.get(), near.get(), lengthOnly, 15, 32, 0.11f, 0.35f,
                                   2, 3, 0.0f, 180, 0),
            1);
  ListPtr one(raw);
  EXPECT_EQ(one->count, 1);
}

TEST(EdgePairGenerators, ReversedPassSwapsTheEnds) {
  // B's direction 150 with window 60: direct pass 90..180, reversed 0..30.
  auto a = edgeGraph({{200, 100, 80, 20}});
  auto b = edgeGraph({{100, 200, 80, 150}});
  const SimilarityWeights w{0.4f, 0.2f, 0.0f};
  EdgePairList* raw = nullptr;
  // A's relative angles are B's swapped, and with the final argument 1 the only pair found is the
  // reversed one.
  ASSERT_EQ(generateEdgePairs(&raw, a.get(), b.get(), w, 32, 0.35f, 3, 0.8f, 60, 1), 1);
  ListPtr list(raw);
  ASSERT_EQ(list->count, 1);
  EXPECT_EQ(list->entries[0].reversed, 1);
  // A reversed pair adds 180 to the difference of directions: 20 - 150 + 180 = 50.
  EXPECT_EQ(list->entries[0].rotation, 20 - 150 + 180);
}

}  // namespace
}  // namespace ridgel
