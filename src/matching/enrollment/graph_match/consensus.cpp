// findConsensus: the pair graph's stages in order, then the mean rotation and
// translation of the consensus pairs.
#include <new>

#include "matching/enrollment/graph_match/pair_graph.h"
#include "matching/enrollment/graph_match/rotation_translation_votes.h"

namespace ridgel {
namespace {

// Frees the pair graph on every return path and when an exception passes through.
struct PairGraphDeleter {
  void operator()(EdgePairGraph* g) const { freePairGraph(g); }
};

// Integer division truncates toward zero, so a sum of -7 over 2 gives -3. Callers reach it only
// with a nonzero pairCount.
int32_t meanOf(int64_t sum, int32_t count) { return static_cast<int32_t>(sum / count); }

// Each stage works on the pair graph left by the one before, so the order matters. Reaching zero
// pairs returns 1, with rotation and translation left as the result was constructed.
int32_t buildConsensus(GraphMatchResult* result, const EdgePairList* list,
                       const MinutiaGraph* graphA, const MinutiaGraph* graphB,
                       const GeometryTables* tables) {
  EdgePairGraph* raw = nullptr;
  if (!createPairGraph(&raw, list, graphA, graphB)) return 0;
  std::unique_ptr<EdgePairGraph, PairGraphDeleter> graph(raw);
  addPairsToGraph(raw, list, graphA, graphB);
  weightByDegree(raw);
  resolveConflicts(raw);
  labelPairGraphComponents(raw);
  summarizeConsensus(raw, &result->minutiaCount, &result->pairCount);
  if (result->pairCount == 0) return 1;
  collectConsensus(result, raw, list, graphA, graphB);
  if (result->pairCount == 0) return 1;

  int64_t sum = 0;
  for (const EdgePair& p : result->pairs) sum += p.rotation;
  result->rotation = static_cast<int16_t>(meanOf(sum, result->pairCount));
  // The translations depend on the mean rotation, so it must be computed first.
  if (!computePairTranslations(result->pairs.data(), result->pairCount, graphA, graphB,
                               result->rotation, tables)) {
    return 0;
  }
  int64_t sumX = 0;
  int64_t sumY = 0;
  for (const EdgePair& p : result->pairs) {
    sumX += p.dx;
    sumY += p.dy;
  }
  result->dx = static_cast<int16_t>(meanOf(sumX, result->pairCount));
  result->dy = static_cast<int16_t>(meanOf(sumY, result->pairCount));
  return 1;
}

}  // namespace

// The peak rotation and translation are accepted but not used. Any failure or bad_alloc frees the
// result and leaves *out null.
int32_t findConsensus(GraphMatchResult** out, const EdgePairList* list,
                      const MinutiaGraph* graphA, const MinutiaGraph* graphB,
                      int32_t /*peakRotation*/, int32_t /*peakDx*/, int32_t /*peakDy*/,
                      const GeometryTables* tables) {
  *out = nullptr;
  auto* result = new (std::nothrow) GraphMatchResult();
  if (result == nullptr) return 0;
  try {
    if (!buildConsensus(result, list, graphA, graphB, tables)) {
      delete result;
      return 0;
    }
  } catch (const std::bad_alloc&) {
    delete result;
    return 0;
  }
  *out = result;
  return 1;
}

// A null result gives 0.
int32_t freeGraphMatchResult(GraphMatchResult* result) {
  if (result == nullptr) return 0;
  delete result;
  return 1;
}

}  // namespace ridgel
