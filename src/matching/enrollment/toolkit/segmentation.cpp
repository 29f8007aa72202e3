// Foreground segmentation variants that choose their thresholds from block
// contrast statistics.
#include "matching/enrollment/toolkit/foreground.h"
#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/labelling.h"
#include "matching/enrollment/toolkit/neighbourhood.h"
#include "matching/enrollment/toolkit/region_mask.h"

namespace ridgel {
namespace {

using RasterPtr = toolkit_detail::GridPtr<Raster>;

// The ridge-run drop for autoSegment from the share t of strong blocks in
// the region, the mean level l outside it and the mean block minimum mn.
int32_t chooseDrop(int32_t t, int32_t l, int32_t mn) {
  // The share of strong blocks sets a starting level: above 20 gives 2, 11 to 20 gives 3, below 11
  // gives 4. Each later rule can only raise the level, up to 4.
  int32_t level = t > 20 ? 2 : t >= 11 ? 3 : 4;
  if (mn >= 5 && t >= 16) level = 3;
  if (mn < 3) level = 4;
  if (l >= 4) level = 4;
  if (l >= 3 && mn < 5) level = 4;
  // A low mean minimum together with a low outside level gives 10 whatever the level. Otherwise
  // the drop is twice the level, so 4, 6 or 8. Example: t = 25, l = 1, mn = 6 starts at 2, is
  // raised to 3 by the minimum rule and returns 6.
  return mn < 3 && l < 3 ? 10 : 2 * level;
}

// A percentage rounded half up. A zero or negative total counts as 1, so an empty tally gives 0.
// For example, 7 of 40 gives 17.5 + 0.5, truncated to 18.
int32_t roundedShare(int64_t part, int64_t total) {
  return static_cast<int32_t>(0.5 + 100.0 * static_cast<double>(part) / static_cast<double>(total > 0 ? total : 1));
}

}  // namespace

Raster* autoSegment(const Raster* image) {
  Raster* minimaRaw = nullptr;
  RasterPtr levels(blockContrast(image, &minimaRaw, kForegroundBlockSize));
  // Taking ownership before any check releases the minima on every return path below.
  RasterPtr minima(minimaRaw);
  if (!levels || !minima) return nullptr;
  RasterPtr binary(thresholdRaster(levels.get(), 2, 0, 1));
  if (!binary) return nullptr;
  RasterPtr region(boxMean(binary.get(), 1));
  if (!region) return nullptr;
  keepLargestComponent(region.get());

  int32_t t = 0;
  const int32_t l = segmentationStatistics(levels.get(), region.get(), &t);
  const int32_t mn = meanLowValues(minima.get());
  const int32_t drop = chooseDrop(t, l, mn);

  RasterPtr blocks(foregroundBlocks(image, drop));
  if (!blocks) return nullptr;
  RasterPtr first(boxHysteresis(blocks.get(), 1, 0, 3));
  if (!first) return nullptr;
  RasterPtr second(boxHysteresis(first.get(), 1, 5, 4));
  if (!second) return nullptr;
  RasterPtr mean(boxMean(second.get(), 1));
  return mean ? smoothRegionMask(mean.get()) : nullptr;
}

Raster* qualityLevelMask(const Raster* image) {
  RasterPtr levels(blockContrast(image, nullptr, kForegroundBlockSize));
  RasterPtr contrast(contrastBlocks(image, 2));
  if (!levels || !contrast) return nullptr;
  RasterPtr mask(threeLevelMask(contrast.get()));
  // Both rasters are indexed together below, so a size mismatch gives null.
  if (!mask || !toolkit_detail::sameSize(mask.get(), levels.get())) return nullptr;

  int64_t all = 0, allHigh = 0, inside = 0, insideLow = 0, insideHigh = 0;
  const size_t n = toolkit_detail::elementCount(*levels);
  for (size_t i = 0; i < n; ++i) {
    const int32_t v = levels->data[i];
    // Only block levels 1 to 9 are tallied, and only cells where the mask is 3 count as inside.
    if (v < 1 || v > 9) continue;
    ++all;
    allHigh += v >= 8 ? 1 : 0;
    if (mask->data[i] != 3) continue;
    ++inside;
    insideLow += v <= 3 ? 1 : 0;
    insideHigh += v >= 8 ? 1 : 0;
  }
  const int32_t s1 = roundedShare(allHigh, all);
  const int32_t lowShare = roundedShare(insideLow, inside);
  const int32_t highShare = roundedShare(insideHigh, inside);
  // A very high overall share of levels 8 and 9 gives 3. Failing that, a tiny share or too many
  // weak inside blocks gives 1. Failing that, a mostly strong inside gives 3. Otherwise the level
  // is 2.
  int32_t level = 2;
  if (s1 > 80) {
    level = 3;
  } else if (s1 <= 4 || lowShare > 15) {
    level = 1;
  } else if (highShare > 60) {
    level = 3;
  }
  for (size_t i = 0; i < n; ++i) {
    if (mask->data[i] < level) mask->data[i] = 0;
  }
  return mask.release();
}

}  // namespace ridgel
