// Candidate correspondences between the edges of two minutia graphs A and B,
// and the two filters that thin them around a rotation and a translation.
// Lists are plain heap records of fixed capacity; whoever creates or copies a
// list frees it with freeEdgePairList.
#pragma once

#include <cstdint>
#include <vector>

namespace ridgel {

inline constexpr int32_t kEdgePairListCapacity = 10000;

struct EdgePair {
  int16_t edgeA = 0;     // edge index in graph A
  int16_t edgeB = 0;     // edge index in graph B
  uint8_t reversed = 0;  // 1: endA of edge A corresponds to endB of edge B
  int16_t rotation = 0;  // direction of A's edge minus direction of B's edge
  int16_t dx = 0;        // translation; 0 until computed
  int16_t dy = 0;
  float similarity = 0.0f;  // 0..1
};

struct EdgePairList {
  int32_t count = 0;
  int32_t capacity = 0;
  std::vector<EdgePair> entries;  // capacity entries, the first count in use
  float meanSimilarity = 0.0f;
};

// New empty list of capacity 10000; 0 (and *out null) when memory runs out.
int32_t createEdgePairList(EdgePairList** out);
// New list with the source's capacity, entries in use and mean similarity.
int32_t copyEdgePairList(EdgePairList** out, const EdgePairList* source);
// 0 for a null list.
int32_t freeEdgePairList(EdgePairList* list);
// Index of the first entry with both edges (copied to *out), or -1.
int32_t findEdgePair(const EdgePairList* list, int32_t edgeA, int32_t edgeB, EdgePair* out);
// Appends with dx = dy = 0; 0 when the list is full.
int32_t pushEdgePair(EdgePairList* list, int32_t edgeA, int32_t edgeB, uint8_t reversed,
                     int32_t rotation, float similarity);
// Mean of the similarities (0 for an empty list).
int32_t meanEdgePairSimilarity(EdgePairList* list);

// Keeps the entries whose rotation lies within tolerance of the angle (taken
// into -180..179 first); the difference does not wrap around the circle.
// Removal moves the last entry into the gap, so the order changes.
int32_t filterPairsByRotation(EdgePairList* list, int16_t angle, int16_t tolerance);
// Keeps the entries whose translation lies within squared distance maxSquared
// (read as unsigned 16-bit) of (px, py).
int32_t filterPairsByTranslation(EdgePairList* list, int16_t px, int16_t py,
                                 int16_t maxSquared);

struct EdgePairListDeleter {
  void operator()(EdgePairList* list) const { freeEdgePairList(list); }
};

}  // namespace ridgel
