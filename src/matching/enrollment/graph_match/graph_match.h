// Graph matcher drivers: candidate edge pairs are generated, their rotations
// voted; per leading rotation the candidates are filtered by rotation and
// translation, turned into a one-to-one consensus and scored. The best
// consensus is the match. Every call works only on what it allocates, so
// calls on different graphs may run on different threads at once.
#pragma once

#include <cstdint>

#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/graph_match/edge_pair_generators.h"
#include "matching/enrollment/graph_match/graph_match_params.h"
#include "matching/enrollment/graph_match/pair_graph.h"

namespace ridgel {

inline constexpr int32_t kLookupMaxLength = 600;
inline constexpr int32_t kLookupSlots = 5;
inline constexpr int32_t kIndexedRotationPeaks = 3;
inline constexpr int32_t kIndexedPeakThreshold = 2;
inline constexpr int32_t kTranslationGridMinPairs = 101;  // grid only above 100 pairs

// Best score (>= 0) and the best result (null when nothing scored; the
// caller frees it). Computes the relative angles of both graphs on the way.
int32_t matchGraphs(MinutiaGraph* graphA, MinutiaGraph* graphB, const GraphMatchParams* params,
                    GraphMatchResult** result);

// The indexed driver over a table of graph A; hands out the best result and
// the unfiltered candidate list (the caller frees both).
int32_t matchGraphsIndexed(const EdgeLookupTable* table, MinutiaGraph* graphA,
                           MinutiaGraph* graphB, GraphMatchResult** result,
                           const GraphMatchParams* params, EdgePairList** candidates);

// The general driver with the exhaustive or fuzzy generator; also gives the
// overlap score of the best result (which turns B and crops both graphs).
int32_t matchGraphsGeneral(MinutiaGraph* graphA, MinutiaGraph* graphB,
                           GraphMatchResult** result, const GraphMatchParams* params,
                           EdgePairList** candidates, int32_t* overlapScore);

// One rotation hypothesis of either driver: keeps the pairs within the
// rotation tolerance and, when more than 100 remain, votes their
// translations (pairs outside the grid leave) and keeps those near the
// grid's peak. 0 when memory runs out.
int32_t filterCandidatesAtRotation(EdgePairList* list, const MinutiaGraph* graphA,
                                   const MinutiaGraph* graphB, int16_t rotation,
                                   const GraphMatchParams* params, int32_t gridThreshold,
                                   const GeometryTables* tables);

// Runs the driver the mode selects and releases what it returns; 2 when a
// result came back (a candidate scored), else 0.
int32_t matchGraphsByMode(MinutiaGraph* graphA, MinutiaGraph* graphB, int32_t* score,
                          const GraphMatchParams* params);

}  // namespace ridgel
