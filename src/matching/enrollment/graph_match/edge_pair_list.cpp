/*
 * Manages fixed-capacity lists of candidate edge pairs. Creation reserves all 10000 entries up
 * front, pushes fill them in order, and the two filters drop entries in place by moving the last
 * entry into the gap. count marks the entries in use; storage beyond it is left as it was.
 * Allocation failure is reported as 0 with *out left null rather than thrown.
 */
#include "matching/enrollment/graph_match/edge_pair_list.h"

#include <cstdlib>
#include <new>

namespace ridgel {
namespace {

// Removes in place every entry that fails keep(), moving the last entry into
// each gap and testing it again.
template <typename Keep>
void removeFailing(EdgePairList* list, Keep keep) {
  // i advances only when an entry is kept, because the entry moved into a removed slot has not
  // been tested yet; entries A B C with B failing end as A C.
  int32_t i = 0;
  while (i < list->count) {
    if (keep(list->entries[size_t(i)])) {
      ++i;
    } else {
      list->entries[size_t(i)] = list->entries[size_t(list->count - 1)];
      --list->count;
    }
  }
}

}  // namespace

int32_t createEdgePairList(EdgePairList** out) {
  *out = nullptr;
  // The outer try catches failure of new itself; the inner one frees the record when only the
  // entry storage cannot be allocated.
  try {
    auto* list = new EdgePairList();
    list->capacity = kEdgePairListCapacity;
    try {
      list->entries.resize(size_t(kEdgePairListCapacity));
    } catch (const std::bad_alloc&) {
      delete list;
      return 0;
    }
    *out = list;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int32_t copyEdgePairList(EdgePairList** out, const EdgePairList* source) {
  *out = nullptr;
  try {
    auto* list = new EdgePairList();
    try {
      // Copies the whole entry storage, including slots past count, so the copy can take pushes up
      // to the same capacity.
      list->entries = source->entries;
    } catch (const std::bad_alloc&) {
      delete list;
      return 0;
    }
    list->capacity = source->capacity;
    list->count = source->count;
    list->meanSimilarity = source->meanSimilarity;
    *out = list;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int32_t freeEdgePairList(EdgePairList* list) {
  if (list == nullptr) return 0;
  delete list;
  return 1;
}

// Linear scan that returns only the first match; *out is untouched when nothing matches.
int32_t findEdgePair(const EdgePairList* list, int32_t edgeA, int32_t edgeB, EdgePair* out) {
  for (int32_t i = 0; i < list->count; ++i) {
    const EdgePair& p = list->entries[size_t(i)];
    if (p.edgeA == edgeA && p.edgeB == edgeB) {
      *out = p;
      return i;
    }
  }
  return -1;
}

int32_t pushEdgePair(EdgePairList* list, int32_t edgeA, int32_t edgeB, uint8_t reversed,
                     int32_t rotation, float similarity) {
  // A full list drops the pair and reports 0 without changing count.
  if (list->count >= list->capacity) return 0;
  EdgePair& p = list->entries[size_t(list->count++)];
  // Indices and rotation are narrowed to 16 bits; the generators cap edge indices at 32766 so they
  // fit.
  p.edgeA = static_cast<int16_t>(edgeA);
  p.edgeB = static_cast<int16_t>(edgeB);
  p.reversed = reversed;
  p.rotation = static_cast<int16_t>(rotation);
  p.dx = 0;
  p.dy = 0;
  p.similarity = similarity;
  return 1;
}

int32_t meanEdgePairSimilarity(EdgePairList* list) {
  float sum = 0.0f;
  for (int32_t i = 0; i < list->count; ++i) sum += list->entries[size_t(i)].similarity;
  list->meanSimilarity = list->count > 0 ? sum / float(list->count) : 0.0f;
  return 1;
}

int32_t filterPairsByRotation(EdgePairList* list, int16_t angle, int16_t tolerance) {
  int32_t centre = angle;
  // Brings the centre into -180..179 once: angle 350 becomes -10.
  if (centre > 179) centre -= 360;
  if (centre < -180) centre += 360;
  removeFailing(list, [centre, tolerance](const EdgePair& p) {
    // Example: centre -10 with tolerance 10 keeps rotation 0 and drops rotation 5, whose
    // difference is 15.
    const int16_t d = static_cast<int16_t>(p.rotation - centre);
    return std::abs(int32_t(d)) <= tolerance;
  });
  return 1;
}

int32_t filterPairsByTranslation(EdgePairList* list, int16_t px, int16_t py,
                                 int16_t maxSquared) {
  // A negative maxSquared such as -1 reads as 65535.
  const int64_t limit = static_cast<uint16_t>(maxSquared);
  removeFailing(list, [px, py, limit](const EdgePair& p) {
    const int16_t ex = static_cast<int16_t>(std::abs(int32_t(p.dx) - px));
    const int16_t ey = static_cast<int16_t>(std::abs(int32_t(p.dy) - py));
    // Example: peak (3, -2) and translation (7, 1) give 16 + 9 = 25, kept when the limit is 25 or
    // more.
    return int64_t(ex) * ex + int64_t(ey) * ey <= limit;
  });
  return 1;
}

}  // namespace ridgel
