// Scores of a consensus: the live score rewards a large, tight consensus and
// penalises spread in rotation and translation; the overlap score lays graph
// B over graph A and counts minutiae that land on each other.
#pragma once

#include <cstdint>

#include "matching/enrollment/graph/geometry_tables.h"
#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/graph_match/pair_graph.h"

namespace ridgel {

int32_t scoreConsensus(int32_t* score, const GraphMatchResult* result,
                       const MinutiaGraph* graphA, const MinutiaGraph* graphB,
                       int32_t pairWeight, int32_t minutiaWeight);
// Turns and shifts graph B in place and crops both graphs to their common box.
int32_t scoreOverlap(int32_t* score, MinutiaGraph* graphA, MinutiaGraph* graphB,
                     int32_t rotation, int32_t dx, int32_t dy, const GeometryTables* tables);

// Means and variances over the result's pairs; 0 (nothing written) when the
// result has no pairs.
int32_t meanResultRotation(GraphMatchResult* result);
int32_t meanResultTranslation(GraphMatchResult* result);
int32_t meanResultSimilarity(GraphMatchResult* result);
int32_t resultRotationVariance(const GraphMatchResult* result, uint32_t* variance);
int32_t resultTranslationVariance(const GraphMatchResult* result, uint32_t* varianceX,
                                  uint32_t* varianceY);

}  // namespace ridgel
