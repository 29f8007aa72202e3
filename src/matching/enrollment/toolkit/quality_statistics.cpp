// Statistics of block contrast and quality maps.
#include "matching/enrollment/toolkit/foreground.h"
#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {
namespace {

// Rounds sum / (n + 1) to the nearest integer for non-negative sums: zero items give 0, and a sum
// of 10 over 4 items gives 0.5 + 10 / 5, so 2.
int32_t roundedMean(int64_t sum, int64_t n) {
  return static_cast<int32_t>(0.5 + static_cast<double>(sum) / static_cast<double>(n + 1));
}

int32_t roundedPercent(double x) { return static_cast<int32_t>(x + 0.5); }

// Writes low (1..3), medium (4..7) and high (8, 9) percentages of the
// levels counted in counts[0..9], dividing by 1 when none is 1..9.
void writeShares(const int64_t (&counts)[10], int32_t* low, int32_t* medium, int32_t* high) {
  int64_t total = 0;
  for (int32_t v = 1; v <= 9; ++v) total += counts[v];
  // Each share is rounded on its own, so the three need not add up to 100: one pixel each at
  // levels 2, 5 and 9 gives 33, 33 and 33.
  const double divisor = total > 0 ? static_cast<double>(total) : 1.0;
  auto share = [&](int32_t from, int32_t to) {
    double s = 0.0;
    for (int32_t v = from; v <= to; ++v) s += 100.0 * counts[v] / divisor;
    return roundedPercent(s);
  };
  if (low != nullptr) *low = share(1, 3);
  if (medium != nullptr) *medium = share(4, 7);
  if (high != nullptr) *high = share(8, 9);
}

}  // namespace

int32_t qualityHistogram(const Raster* map, int32_t* zeroShare, int32_t* low, int32_t* medium, int32_t* high) {
  if (map == nullptr) return 0;
  int64_t counts[10] = {};
  const size_t n = toolkit_detail::elementCount(*map);
  // Levels above 9 fall into the top bucket, so they count as high quality.
  for (size_t i = 0; i < n; ++i) ++counts[map->data[i] > 9 ? 9 : map->data[i]];
  int64_t s = 0;
  for (int32_t v = 1; v <= 9; ++v) s += counts[v];
  // The frame blocks are never evaluated; they are taken out of the zeros.
  const int64_t z = counts[0] - 4 * (static_cast<int64_t>(map->width) + map->height) + 8;
  if (zeroShare != nullptr) {
    const int64_t divisor = s + z != 0 ? s + z : 1;
    *zeroShare = roundedPercent(100.0 * static_cast<double>(z) / static_cast<double>(divisor));
  }
  writeShares(counts, low, medium, high);
  return 1;
}

int32_t maskedQualityHistogram(const Raster* map, const Raster* region, int32_t regionValue, int32_t* low,
                               int32_t* medium, int32_t* high) {
  if (!toolkit_detail::sameSize(map, region)) return 0;
  int64_t counts[10] = {};
  const size_t n = toolkit_detail::elementCount(*map);
  for (size_t i = 0; i < n; ++i) {
    // Only pixels whose region value matches are counted; zeros among them reach no share, since
    // writeShares reads levels 1..9 only.
    if (region->data[i] == regionValue) ++counts[map->data[i] > 9 ? 9 : map->data[i]];
  }
  writeShares(counts, low, medium, high);
  return 1;
}

int32_t meanLowValues(const Raster* map) {
  if (map == nullptr) return 0;
  int64_t sum = 0;
  int64_t count = 0;
  const size_t n = toolkit_detail::elementCount(*map);
  for (size_t i = 0; i < n; ++i) {
    // Values above 9 are skipped while zeros still count and lower the mean; a null map and a map
    // of only zeros both give 0.
    if (map->data[i] > 9) continue;
    sum += map->data[i];
    ++count;
  }
  return roundedMean(sum, count);
}

int32_t segmentationStatistics(const Raster* contrast, const Raster* region, int32_t* share) {
  if (share != nullptr) *share = 0;
  if (!toolkit_detail::sameSize(contrast, region)) return 0;
  int64_t strong = 0;  // region pixels of 7..9
  int64_t high = 0;    // region pixels of 7 and more
  int64_t outsideSum = 0;
  int64_t outsideCount = 0;
  const size_t n = toolkit_detail::elementCount(*contrast);
  for (size_t i = 0; i < n; ++i) {
    const int32_t v = contrast->data[i];
    if (region->data[i] != 0) {
      strong += v >= 7 && v <= 9 ? 1 : 0;
      high += v >= 7 ? 1 : 0;
    } else if (v <= 19) {
      outsideSum += v;
      ++outsideCount;
    }
  }
  // Nine region pixels at 7..9 and none above 9 give 100 * 9 / 10 = 90; values above 9 count only
  // in the divisor.
  if (share != nullptr) *share = static_cast<int32_t>(100 * strong / (high + 1));
  return roundedMean(outsideSum, outsideCount);
}

}  // namespace ridgel
