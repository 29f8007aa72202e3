/*
 * Votes rotations into a 360-bin histogram and finds its peaks. addRotation counts a vote and
 * widens the seen range; findRotationPeaks copies the first six bins past the end so smoothing can
 * wrap, scans the seen range with a 7-bin weighted window, and keeps the highest committed peaks
 * in descending order. buildRotationHistogram runs both over a whole list.
 */
#include <algorithm>
#include <new>

#include "matching/enrollment/graph_match/rotation_translation_votes.h"

namespace ridgel {
namespace {

// Rotation r is stored at r + 179, mapping -179..180 onto bins 0..359.
constexpr int32_t kRotationOffset = 179;
constexpr int32_t kSmoothingReach = 3;
constexpr int32_t kCommitDelay = 5;  // a candidate commits once run exceeds this

// Weights 1, 1, 2, 3, 2, 1, 1 over i - 3..i + 3; the scan keeps i within 3..362, so reads stay
// inside the 366 bins.
int32_t smoothedAt(const EdgeRotationHistogram& h, int32_t i) {
  auto b = [&h](int32_t k) { return int32_t(static_cast<uint16_t>(h.bins[k])); };
  return b(i - 3) + b(i - 2) + 2 * b(i - 1) + 3 * b(i) + 2 * b(i + 1) + b(i + 2) + b(i + 3);
}

// While slots remain a fresh one (height 0) is taken, otherwise the new peak competes for the
// lowest. Centres past 359 are wrapped copies: 361 gives 361 - 360 - 179 = -178, the angle of bin
// 1. Bubbling keeps heights descending, with ties keeping the older peak first.
void commitPeak(EdgeRotationHistogram* h, int32_t centre, int32_t height, int32_t slots) {
  if (slots <= 0) return;
  if (h->committed < slots) ++h->committed;
  int32_t j = h->committed - 1;
  if (height <= h->peaks[size_t(j)].height) return;
  const int32_t angle = centre <= kRotationBins - 1 ? centre - kRotationOffset
                                                    : centre - kRotationBins - kRotationOffset;
  h->peaks[size_t(j)] = RotationPeak{static_cast<int16_t>(angle), height};
  while (j > 0 && h->peaks[size_t(j - 1)].height < h->peaks[size_t(j)].height) {
    std::swap(h->peaks[size_t(j - 1)], h->peaks[size_t(j)]);
    --j;
  }
}

}  // namespace

int32_t addRotation(EdgeRotationHistogram* h, int32_t rotation) {
  // An out-of-range rotation is not counted and leaves the range unchanged.
  if (rotation < -kRotationOffset || rotation > 180) return 0;
  ++h->bins[rotation + kRotationOffset];
  ++h->total;
  if (rotation < h->minRotation) h->minRotation = static_cast<int16_t>(rotation);
  if (rotation > h->maxRotation) h->maxRotation = static_cast<int16_t>(rotation);
  return 1;
}

int32_t findRotationPeaks(EdgeRotationHistogram* h, int32_t peaks, int32_t threshold) {
  const int32_t slots = std::max(peaks, 0);
  if (h->peaks.size() < size_t(slots)) {
    try {
      h->peaks.resize(size_t(slots));
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  // An empty histogram (min 181, max -180) gives start 360 and end -1, so nothing is scanned and
  // no peak is found.
  int32_t start = std::max(h->minRotation + kRotationOffset, 0);
  int32_t end = std::min(h->maxRotation + kRotationOffset, kRotationBins - 1);
  if (start <= 2) {  // the window wraps: scan the whole circle
    start = kSmoothingReach;
    end = kRotationBins + 2;
  }
  for (int32_t k = 0; k < kRotationBinsWrapped - kRotationBins; ++k) {
    h->bins[kRotationBins + k] = h->bins[k];
  }
  const int32_t floor = 3 * threshold;
  int32_t best = -1;
  int32_t candidate = 0;
  int32_t run = 0;
  // A higher smoothed value above 3 × threshold replaces the candidate; six further bins without
  // one commit it, and best returns to -1 so the next value above the floor starts a new
  // candidate. A candidate still pending when the scan ends is not committed.
  for (int32_t i = start; i <= end; ++i) {
    const int32_t s = smoothedAt(*h, i);
    if (s > floor && s > best) {
      best = s;
      candidate = i;
      run = 1;
      continue;
    }
    if (run > kCommitDelay && best > floor) {
      commitPeak(h, candidate, best, slots);
      best = -1;
    }
    ++run;
  }
  return 1;
}

// Out-of-range rotations are dropped silently, and findRotationPeaks cannot fail here because the
// peak slots are already sized; only an allocation failure returns 0.
int32_t buildRotationHistogram(EdgeRotationHistogram** out, const EdgePairList* list,
                               int32_t peaks, int32_t threshold) {
  *out = nullptr;
  auto* h = new (std::nothrow) EdgeRotationHistogram();
  if (h == nullptr) return 0;
  try {
    h->peaks.resize(size_t(std::max(peaks, 0)));
  } catch (const std::bad_alloc&) {
    delete h;
    return 0;
  }
  for (int32_t i = 0; i < list->count; ++i) addRotation(h, list->entries[size_t(i)].rotation);
  findRotationPeaks(h, peaks, threshold);
  *out = h;
  return 1;
}

int32_t freeRotationHistogram(EdgeRotationHistogram* histogram) {
  delete histogram;
  return 1;
}

}  // namespace ridgel
