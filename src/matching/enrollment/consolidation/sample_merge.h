// Merging the sample graphs of one finger into one minutia graph: samples
// are ranked by how well they match the others, the best becomes the
// reference, every other sample is aligned onto the growing merged graph
// (graph matcher, then an affine fit over the matched minutiae) and merged
// into it, and only the minutiae that enough samples agree on are kept.
//
// Plain-structure operations in the style of the graph module: new graphs
// and rasters are handed to the caller; samples are never changed apart from
// their merge bookkeeping (the matcher computes their relative angles).
#pragma once

#include <cstdint>
#include <vector>

#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/graph_match/graph_match_params.h"
#include "matching/enrollment/graph_match/pair_graph.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

inline constexpr int32_t kMergeMinScore = 10;        // a sample merges above this score
inline constexpr uint32_t kMergedMinutiaCapacity = 400;
inline constexpr uint32_t kMergedEdgeCapacity = 2000;
inline constexpr int32_t kSameMinutiaRadius = 5;     // addMinutia radius
inline constexpr int32_t kPairDistanceLimit = 8;
inline constexpr int32_t kOverlapProbe = 10;         // four-point test offset
inline constexpr int32_t kMaxMergePairs = 200;
inline constexpr int32_t kPairAngleTolerance = 9;    // degrees, unwrapped difference

// The matcher parameters of consolidation: the defaults with a 60-degree
// window, a 20-degree rotation tolerance and exact table margins.
GraphMatchParams mergeMatchParams();

// Sample indices, best reference first; missing samples (null) come last.
// Empty when n < 1 or memory runs out.
std::vector<int32_t> rankGraphSamples(MinutiaGraph* const* samples, int32_t n,
                                      const GraphMatchParams& params);

// Merges the n samples (entries may be null; masks and images may be null
// per sample). *n becomes the number of samples merged. When more than one
// merged, *mergedImage, *mergedMask (either may come out null) and
// *reference are written; a null out pointer gets its raster released.
// Null when no sample is present or memory runs out.
MinutiaGraph* mergeGraphs(MinutiaGraph* const* samples, Raster* const* masks,
                          Raster* const* images, int32_t* n, Raster** mergedImage,
                          Raster** mergedMask, int32_t* reference);

// Aligns sample onto merged with the match result (sample is graph A) and
// returns the new merged graph of step `step`; *merged is then released and
// the merged image and mask are updated in place. Null, with *merged, the
// image and the mask untouched, when the correspondences admit no affine fit
// (too few or collinear) or memory runs out before the rasters change.
MinutiaGraph* mergeGraphPair(const MinutiaGraph* sample, MinutiaGraph** merged,
                             const Raster* sampleImage, Raster* mergedImage,
                             const Raster* sampleMask, Raster* mergedMask,
                             GraphMatchResult* result, int32_t step);

// Pairs the aligned copy Q with M: first the result's correspondences lying
// closer than limit, then greedily any unpaired minutiae closer than limit
// whose angles differ by at most 9 degrees. Marks the paired minutiae merged.
int32_t pairMinutiae(MinutiaGraph* aligned, MinutiaGraph* merged, int32_t limit,
                     const GraphMatchResult* result, std::vector<int32_t>* alignedIndices,
                     std::vector<int32_t>* mergedIndices);

// The result's rotation becomes the mean rotation of its edge pairs (integer
// mean, truncated toward zero).
void meanPairRotation(GraphMatchResult* result);
// The result's dx, dy become the mean of (merged point - sample point turned
// by the result's rotation about (500, 500)).
void meanPairTranslation(GraphMatchResult* result, const MinutiaGraph* sample,
                         const MinutiaGraph* merged);

// Sets inOverlap of every minutia by the four-point test against the raster
// (255 ten pixels left, right, above and below); returns how many passed.
int32_t markMaskInterior(const Raster* raster, MinutiaGraph* graph);

// Circular mean of two angles in degrees weighted w1 and w2, truncated
// toward zero into 0..359.
int32_t weightedMeanAngle(int32_t angle1, int32_t weight1, int32_t angle2, int32_t weight2);

// The share of covering samples that must have found a minutia for it to be
// kept, from the merged graph's quality.
float agreementThreshold(uint32_t quality);
// Whether a merged minutia goes into the final graph.
bool keepMergedMinutia(const GraphMinutia& minutia, float threshold);

}  // namespace ridgel
