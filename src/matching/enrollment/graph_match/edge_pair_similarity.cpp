// The two all-pairs generators: every edge of B against every edge of A,
// gated by direction and relative angles, scored by a weighted similarity.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "matching/enrollment/graph_match/edge_pair_generators.h"

namespace ridgel {
namespace {

// Comparisons whose relative angles differ by more than 60 at either end are dropped before any
// scoring.
constexpr int32_t kRelativeAngleGate = 60;
// Floor for the reference length, so the ratio-based length tolerances of short edges are computed
// as for length 20.
constexpr int32_t kMinReferenceLength = 20;

// 1 - d^2 / t^2, at least -2; a zero tolerance accepts only d = 0.
float squaredSimilarity(int32_t d, int32_t tolerance) {
  if (tolerance == 0) return d == 0 ? 1.0f : -2.0f;
  const float t = float(tolerance);
  // Example: d 5 with tolerance 10 gives 0.75, and d 20 gives 1 - 4 = -3, clamped to -2.
  return std::max(1.0f - float(d) * float(d) / (t * t), -2.0f);
}

struct EdgeComparison {
  int32_t d1;  // relative angle differences at the two ends
  int32_t d2;
  int32_t dL;  // length difference
  int32_t dK;  // kind difference (0 unless both graphs store kinds)
  int32_t reference;  // max(longer length, 20)
};

// Scores one comparison, 0..1.
using Similarity = float (*)(const EdgeComparison&, const void* settings);

struct SquaredSettings {
  SimilarityWeights w;
  int32_t angleTolerance;
  float lengthRatio;
  int32_t kindTolerance;
};

float squaredScore(const EdgeComparison& c, const void* raw) {
  const auto& s = *static_cast<const SquaredSettings*>(raw);
  // Truncated: ratio 0.1 gives 4 for reference 45 and 2 for reference 20, and a ratio below 0.05
  // then gives 0, which demands equal lengths.
  const int32_t lengthTolerance = static_cast<int32_t>(s.lengthRatio * float(c.reference));
  const float s1 = squaredSimilarity(c.d1, s.angleTolerance);
  const float s2 = squaredSimilarity(c.d2, s.angleTolerance);
  const float s3 = squaredSimilarity(c.dL, lengthTolerance);
  const float s4 = squaredSimilarity(c.dK, s.kindTolerance);
  // The angle weight counts twice, once per end. Each term lies in -2..1, so with non-negative
  // weights the weighted mean does too.
  const float total = 2.0f * s.w.angle + s.w.length + s.w.kind;
  // All-zero weights score 0 instead of dividing by zero.
  if (total == 0.0f) return 0.0f;
  return (s.w.angle * s1 + s.w.angle * s2 + s.w.length * s3 + s.w.kind * s4) / total;
}

struct FuzzySettings {
  SimilarityWeights w;
  int32_t angleLow, angleHigh;
  float lengthLowRatio, lengthHighRatio;
  int32_t kindLow, kindHigh;
  bool kinds;
};

float fuzzyScore(const EdgeComparison& c, const void* raw) {
  const auto& s = *static_cast<const FuzzySettings*>(raw);
  const float m1 = fuzzyMembership(c.d1, 0, s.angleLow, s.angleHigh);
  const float m2 = fuzzyMembership(c.d2, 0, s.angleLow, s.angleHigh);
  const int32_t low = static_cast<int32_t>(s.lengthLowRatio * float(c.reference));
  const int32_t high = static_cast<int32_t>(s.lengthHighRatio * float(c.reference));
  const float mL = fuzzyMembership(c.dL, 0, low, high);
  // Without kinds in both graphs, the kind term is full membership, so the kind weight then adds
  // its whole share.
  const float mK = s.kinds ? fuzzyMembership(c.dK, 0, s.kindLow, s.kindHigh) : 1.0f;
  const float total = 2.0f * s.w.angle + s.w.length + s.w.kind;
  if (total == 0.0f) return 0.0f;
  return (s.w.angle * m1 + s.w.angle * m2 + s.w.length * mL + s.w.kind * mK) / total;
}

// -179..179 moved by 180 towards zero, for a pair whose ends are swapped.
int32_t reversedRotation(int32_t r) {
  // Example: 150 becomes -30 and -100 becomes 80.
  if (r > 0) return r - 180;
  if (r < 0) return r + 180;
  return 0;
}

int32_t generateAllPairs(EdgePairList** out, const MinutiaGraph* a, const MinutiaGraph* b,
                         Similarity score, const void* settings, float threshold,
                         int32_t window, uint8_t reversedPass) {
  *out = nullptr;
  // Both graphs need their relative angles computed beforehand; matchGraphsGeneral does this
  // before calling.
  if (!a->relAnglesReady || !b->relAnglesReady) return 0;
  EdgePairList* list = nullptr;
  if (!createEdgePairList(&list)) return 0;
  // Kind differences are used only when both graphs hold kinds; otherwise dK is 0.
  const bool kinds = a->kindValid && b->kindValid;
  const uint32_t edgesA = std::min(a->edgeCount, kMaxMatchedEdges);
  const uint32_t edgesB = std::min(b->edgeCount, kMaxMatchedEdges);

  auto consider = [&](const GraphEdge& ea, const GraphEdge& eb, uint32_t i, uint32_t j,
                      bool reversed) {
    EdgeComparison c;
    // For a reversed pair, B's first end is compared with A's second end, and B's second end with
    // A's first.
    c.d1 = eb.relAngleA - (reversed ? ea.relAngleB : ea.relAngleA);
    c.d2 = eb.relAngleB - (reversed ? ea.relAngleA : ea.relAngleB);
    if (std::abs(c.d1) > kRelativeAngleGate || std::abs(c.d2) > kRelativeAngleGate) return;
    c.reference = std::max<int32_t>(std::max(ea.length, eb.length), kMinReferenceLength);
    c.dL = eb.length - ea.length;
    c.dK = kinds ? eb.kind - ea.kind : 0;
    const float similarity = score(c, settings);
    // Written as a negation so that a NaN similarity is also rejected.
    if (!(similarity > threshold)) return;
    const int32_t r = ea.direction - eb.direction;
    pushEdgePair(list, int32_t(i), int32_t(j), reversed ? 1 : 0,
                 reversed ? reversedRotation(r) : r, similarity);
  };

  for (uint32_t j = 0; j < edgesB; ++j) {
    const GraphEdge& eb = b->edges[j];
    // The forward window is clipped to 0..180 without wrapping; the part past either end is
    // searched only by the reversed pass below, as reversed pairs.
    const int32_t lo = std::max(eb.direction - window, 0);
    const int32_t hi = std::min(eb.direction + window, 180);
    for (uint32_t i = 0; i < edgesA; ++i) {
      const GraphEdge& ea = a->edges[i];
      if (ea.direction < lo || ea.direction > hi) continue;
      consider(ea, eb, i, j, false);
    }
    if (!reversedPass) continue;
    const int32_t below = eb.direction - window;
    // r and q bound the part of the window that runs past 0 or 180, folded onto the other end.
    // Direction 10 with window 30 gives r 160 and q 0, so A directions from 160 up or at most 0
    // qualify. Direction 170 gives r 0 and q 20. Direction 90 gives r = q = 0 and skips the pass.
    const int32_t r = ((below <= 0 ? below : 0) + 180) % 180;
    const int32_t q = (std::max(eb.direction + window, 180) + 180) % 180;
    if (r == q) continue;
    for (uint32_t i = 0; i < edgesA; ++i) {
      const GraphEdge& ea = a->edges[i];
      const bool inside = r >= q ? (ea.direction >= r || ea.direction <= q)
                                 : (ea.direction >= r && ea.direction <= q);
      if (inside) consider(ea, eb, i, j, true);
    }
  }
  // The mean is taken over the entries actually kept, so pairs that did not fit are left out.
  meanEdgePairSimilarity(list);
  *out = list;
  return 1;
}

}  // namespace

// Example: lower 10 and upper 30 give 0.5 for a difference of 20. The division runs only when
// lower < d < upper, so its denominator is always positive.
float fuzzyMembership(int32_t a, int32_t b, int32_t lower, int32_t upper) {
  const int32_t d = std::abs(a - b);
  if (d <= lower) return 1.0f;
  if (d >= upper) return 0.0f;
  return float(upper - d) / float(upper - lower);
}

int32_t generateEdgePairs(EdgePairList** out, const MinutiaGraph* graphA,
                          const MinutiaGraph* graphB, SimilarityWeights weights,
                          int32_t angleTolerance, float lengthRatio, int32_t kindTolerance,
                          float threshold, int32_t directionWindow, uint8_t reversedPass) {
  // The settings live on this stack frame and reach the scorer as an untyped pointer, only for the
  // length of the call.
  const SquaredSettings settings{weights, angleTolerance, lengthRatio, kindTolerance};
  return generateAllPairs(out, graphA, graphB, squaredScore, &settings, threshold,
                          directionWindow, reversedPass);
}

int32_t generateEdgePairsFuzzy(EdgePairList** out, const MinutiaGraph* graphA,
                               const MinutiaGraph* graphB, SimilarityWeights weights,
                               int32_t angleLow, int32_t angleHigh, float lengthLowRatio,
                               float lengthHighRatio, int32_t kindLow, int32_t kindHigh,
                               float threshold, int32_t directionWindow,
                               uint8_t reversedPass) {
  // Kind membership is used only when both graphs hold kinds, matching the kinds test inside
  // generateAllPairs.
  const FuzzySettings settings{weights,         angleLow, angleHigh, lengthLowRatio,
                               lengthHighRatio, kindLow,  kindHigh,
                               graphA->kindValid && graphB->kindValid};
  return generateAllPairs(out, graphA, graphB, fuzzyScore, &settings, threshold,
                          directionWindow, reversedPass);
}

}  // namespace ridgel
