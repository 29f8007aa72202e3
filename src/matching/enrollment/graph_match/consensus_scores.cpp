/*
 * Scores a graph match result and derives its summary statistics. scoreConsensus adds pair and
 * minutia counts, subtracts penalties for how widely the per-pair rotation and translation spread
 * about the result's stored centre, and adds a share bonus. scoreOverlap turns graph B onto A,
 * crops both graphs to their shared box and counts A minutiae that claim a nearby B minutia. The
 * mean helpers write the centres that the variance helpers and scoreConsensus measure against, so
 * variances are about the mean only after those helpers have run. Both scorers return 1 and leave
 * their score in *score.
 */
#include "matching/enrollment/graph_match/consensus_scores.h"

#include <algorithm>
#include <limits>

#include "matching/enrollment/graph/graph_edges.h"

namespace ridgel {
namespace {

constexpr int64_t kFreeVariance = 50;
constexpr int64_t kVariancePerPoint = 20;
constexpr int32_t kConsensusShareBonus = 10;
constexpr int32_t kOverlapShareBonus = 20;
constexpr int64_t kOverlapReachSquared = 224;
// Largest angle difference for a B minutia to count as landing on an A minutia; the squared reach
// of 224 admits distances up to about 14.97.
constexpr int32_t kOverlapAngleReach = 14;
// An A minutia whose nearest neighbour in A lies farther than this squared distance is isolated.
constexpr int64_t kIsolatedSquared = 225;

// Mean squared deviation of one field about a centre, divided as unsigned.
template <typename Field>
uint64_t varianceAbout(const GraphMatchResult& r, int32_t centre, Field field) {
  uint64_t sum = 0;
  for (int32_t i = 0; i < r.pairCount; ++i) {
    const int64_t d = int64_t(field(r.pairs[size_t(i)])) - centre;
    // The fields are 16-bit, so d * d fits easily in int64.
    sum += uint64_t(d * d);
  }
  // Truncating integer mean; pairCount must be positive, and every caller in this file checks that
  // before calling.
  return sum / uint64_t(r.pairCount);
}

// No penalty up to a variance of 69, then one point per 20.
int64_t spreadPenalty(uint64_t variance) {
  // Capping at half the int64 maximum keeps kFreeVariance - v from overflowing for huge variances.
  const int64_t v = variance > uint64_t(std::numeric_limits<int64_t>::max() / 2)
                        ? std::numeric_limits<int64_t>::max() / 2
                        : int64_t(variance);
  // Example: variance 110 gives (50 - 110) / 20 = -3, and variance 60 gives -10 / 20 = 0 by
  // truncation; below 50 p is positive and the next line turns it into 0.
  const int64_t p = (kFreeVariance - v) / kVariancePerPoint;
  return p > 0 ? 0 : p;
}

int32_t minutiaeOf(const MinutiaGraph* a, const MinutiaGraph* b) {
  return static_cast<int32_t>(std::min(a->minutiaCount, b->minutiaCount));
}

void cropToBox(MinutiaGraph* g, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
  // Counts down from the last index, so each index is tested once even while removeMinutia changes
  // the count.
  for (uint32_t i = g->minutiaCount; i-- > 0;) {
    const GraphMinutia& m = g->minutiae[i];
    if (m.x < minX || m.x > maxX || m.y < minY || m.y > maxY) removeMinutia(g, i);
  }
}

int64_t squaredDistance(const GraphMinutia& a, const GraphMinutia& b) {
  const int64_t dx = int64_t(a.x) - b.x;
  const int64_t dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

int32_t scoreConsensus(int32_t* score, const GraphMatchResult* result,
                       const MinutiaGraph* graphA, const MinutiaGraph* graphB,
                       int32_t pairWeight, int32_t minutiaWeight) {
  *score = 0;
  // An empty result scores 0 but still reports success; the variances below divide by pairCount
  // and need it positive.
  if (result->pairCount <= 0) return 1;
  const uint64_t vR = varianceAbout(*result, result->rotation,
                                    [](const EdgePair& p) { return p.rotation; });
  const uint64_t vX = varianceAbout(*result, result->dx, [](const EdgePair& p) { return p.dx; });
  const uint64_t vY = varianceAbout(*result, result->dy, [](const EdgePair& p) { return p.dy; });
  // Example: pairWeight 2 with 10 pairs, minutiaWeight 3 with 8 minutiae, and variances 30, 90 and
  // 150 give 20 + 24 + 0 - 2 - 5 = 37.
  int64_t total = int64_t(pairWeight) * result->pairCount +
                  int64_t(minutiaWeight) * int64_t(result->minutiaCount) + spreadPenalty(vR) +
                  spreadPenalty(vX) + spreadPenalty(vY);
  const int32_t smaller = minutiaeOf(graphA, graphB);
  // Share bonus: with 8 consensus minutiae and 16 in the smaller graph, 10 * 8 / 16 adds 5, making
  // 42; a graph with no minutiae skips the bonus instead of dividing by zero.
  if (smaller > 0) total += kConsensusShareBonus * int64_t(result->minutiaCount) / smaller;
  *score = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(total, INT32_MAX), 0));
  return 1;
}

int32_t scoreOverlap(int32_t* score, MinutiaGraph* graphA, MinutiaGraph* graphB,
                     int32_t rotation, int32_t dx, int32_t dy, const GeometryTables* tables) {
  *score = 0;
  // Moves graph B in place; with the crops below, the caller's graphs come back changed.
  rotateGraph(graphB, rotation, dx, dy, tables);
  // Intersection of the two graphs' bounding boxes, read after B has been moved.
  const int32_t minX = std::max(graphA->minX, graphB->minX);
  const int32_t maxX = std::min(graphA->maxX, graphB->maxX);
  const int32_t minY = std::max(graphA->minY, graphB->minY);
  const int32_t maxY = std::min(graphA->maxY, graphB->maxY);
  cropToBox(graphB, minX, maxX, minY, maxY);
  cropToBox(graphA, minX, maxX, minY, maxY);
  const int32_t smaller = minutiaeOf(graphA, graphB);
  if (smaller == 0) return 1;  // nothing left in common

  const uint32_t n = graphA->minutiaCount;
  std::vector<uint8_t> taken(graphB->minutiaCount, 0);
  int32_t matched = 0;
  int32_t ambiguous = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const GraphMinutia& a = graphA->minutiae[i];
    int64_t nearest = std::numeric_limits<int64_t>::max();
    // Nearest other A minutia by squared distance; with a single A minutia it stays at the int64
    // maximum, so that minutia counts as isolated.
    for (uint32_t k = 0; k < n; ++k) {
      if (k != i) nearest = std::min(nearest, squaredDistance(a, graphA->minutiae[k]));
    }
    int32_t count = 0;
    for (uint32_t j = 0; j < graphB->minutiaCount; ++j) {
      const GraphMinutia& b = graphB->minutiae[j];
      // Each B minutia is claimed by at most one A minutia, the first in A's order that reaches
      // it; count is how many this A minutia claims.
      if (taken[j] || squaredDistance(a, b) > kOverlapReachSquared ||
          std::abs(int32_t(a.angle) - b.angle) > kOverlapAngleReach) {
        continue;
      }
      taken[j] = 1;
      ++count;
    }
    if (count > 0) ++matched;
    // Only isolated A minutiae can be ambiguous, when they claim no B minutia or more than one.
    // With 12 matched, 20 in the smaller graph and 3 ambiguous, the score below is 12 + 20 * 12 /
    // 20 - 3 / 2 = 12 + 12 - 1 = 23.
    if (nearest > kIsolatedSquared && count != 1) ++ambiguous;
  }
  *score = matched + kOverlapShareBonus * matched / smaller - ambiguous / 2;
  return 1;
}

int32_t meanResultRotation(GraphMatchResult* r) {
  if (r->pairCount <= 0) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < r->pairCount; ++i) sum += r->pairs[size_t(i)].rotation;
  // Truncates toward zero: rotations 3, 4 and -1 give 2, and a sum of -7 over two pairs gives -3.
  r->rotation = static_cast<int16_t>(sum / r->pairCount);
  return 1;
}

int32_t meanResultTranslation(GraphMatchResult* r) {
  if (r->pairCount <= 0) return 0;
  int64_t sumX = 0;
  int64_t sumY = 0;
  for (int32_t i = 0; i < r->pairCount; ++i) {
    sumX += r->pairs[size_t(i)].dx;
    sumY += r->pairs[size_t(i)].dy;
  }
  // The means are cast back to the 16-bit width the result stores.
  r->dx = static_cast<int16_t>(sumX / r->pairCount);
  r->dy = static_cast<int16_t>(sumY / r->pairCount);
  return 1;
}

int32_t meanResultSimilarity(GraphMatchResult* r) {
  if (r->pairCount <= 0) return 0;
  float sum = 0.0f;
  for (int32_t i = 0; i < r->pairCount; ++i) sum += r->pairs[size_t(i)].similarity;
  r->meanSimilarity = sum / float(r->pairCount);
  return 1;
}

// The centre is the rotation stored in the result, so this is a variance about the mean only after
// meanResultRotation has run.
int32_t resultRotationVariance(const GraphMatchResult* r, uint32_t* variance) {
  if (r->pairCount <= 0) return 0;
  *variance = static_cast<uint32_t>(
      varianceAbout(*r, r->rotation, [](const EdgePair& p) { return p.rotation; }));
  return 1;
}

// Measured about the stored dx and dy, which meanResultTranslation sets.
int32_t resultTranslationVariance(const GraphMatchResult* r, uint32_t* varianceX,
                                  uint32_t* varianceY) {
  if (r->pairCount <= 0) return 0;
  *varianceX = static_cast<uint32_t>(varianceAbout(*r, r->dx, [](const EdgePair& p) { return p.dx; }));
  *varianceY = static_cast<uint32_t>(varianceAbout(*r, r->dy, [](const EdgePair& p) { return p.dy; }));
  return 1;
}

}  // namespace ridgel
