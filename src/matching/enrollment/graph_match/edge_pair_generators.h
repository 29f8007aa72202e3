// Candidate edge pairs of two minutia graphs: through a lookup table built
// over graph A's edges (the live road), or by comparing every edge of B with
// every edge of A with a squared-difference or a fuzzy similarity.
#pragma once

#include <cstdint>
#include <vector>

#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/graph_match/edge_pair_list.h"

namespace ridgel {

inline constexpr int32_t kLookupAngleBins = 36;  // 10 degrees each
inline constexpr int32_t kLookupLayerWidth = 6;  // length units per layer
// Edge indices travel as int16 (and the table stores index + 1).
inline constexpr uint32_t kMaxMatchedEdges = 32766;

struct EdgeLookupTable {
  int32_t angleBins1 = kLookupAngleBins;
  int32_t angleBins2 = kLookupAngleBins;
  int32_t layers = 0;
  int32_t slots = 0;
  // Edge index of graph A + 1 (0 empty) at a2 + 36 a1 + 1296 L + 1296 layers s.
  std::vector<int16_t> cells;
};

// 1 and a table over graph A's edges (relative angles computed on the way);
// 0 when memory runs out or A's edge geometry is not ready.
int32_t buildEdgeLookupTable(EdgeLookupTable** out, MinutiaGraph* graphA, int32_t maxLength,
                             int32_t angleMargin, int32_t lengthMargin, int32_t slots);
int32_t fillEdgeLookupTable(const MinutiaGraph* graphA, EdgeLookupTable* table,
                            int32_t angleMargin, int32_t lengthMargin);
int32_t freeEdgeLookupTable(EdgeLookupTable* table);

// One lookup per edge of B; every entry has similarity 1. 0 when B's
// relative angles are not computed or memory runs out.
int32_t generateEdgePairsIndexed(EdgePairList** out, const MinutiaGraph* graphA,
                                 const MinutiaGraph* graphB, const EdgeLookupTable* table);

struct SimilarityWeights {
  float angle = 0.0f;
  float length = 0.0f;
  float kind = 0.0f;
};

int32_t generateEdgePairs(EdgePairList** out, const MinutiaGraph* graphA,
                          const MinutiaGraph* graphB, SimilarityWeights weights,
                          int32_t angleTolerance, float lengthRatio, int32_t kindTolerance,
                          float threshold, int32_t directionWindow, uint8_t reversedPass);

int32_t generateEdgePairsFuzzy(EdgePairList** out, const MinutiaGraph* graphA,
                               const MinutiaGraph* graphB, SimilarityWeights weights,
                               int32_t angleLow, int32_t angleHigh, float lengthLowRatio,
                               float lengthHighRatio, int32_t kindLow, int32_t kindHigh,
                               float threshold, int32_t directionWindow,
                               uint8_t reversedPass);

// 1 up to the lower bound of |a - b|, falling linearly to 0 at the upper.
float fuzzyMembership(int32_t a, int32_t b, int32_t lower, int32_t upper);

}  // namespace ridgel
