// Per-block contrast levels and the map filters built on block maps.
#include "matching/enrollment/toolkit/foreground.h"
#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/neighbourhood.h"
#include "matching/enrollment/toolkit/region_mask.h"

namespace ridgel {
namespace {

using RasterPtr = toolkit_detail::GridPtr<Raster>;

// A block whose grey range is below 12 counts as flat and gets minimum 20 in place of lo / 4.
constexpr int32_t kFlatBlockRange = 12;
constexpr int32_t kFlatBlockMinimum = 20;

// Grey-range divisor by the block's darkest pixel: dark blocks need less
// range for the same level.
int32_t contrastDivisor(int32_t lo) {
  // For example, lo 30 with range 60 takes divisor 5, giving level round(12) = 12.
  if (lo >= 49) return 6;
  if (lo >= 25) return 5;
  if (lo >= 13) return 4;
  return 3;
}

}  // namespace

Raster* blockContrast(const Raster* image, Raster** minimumMap, int32_t blockSize) {
  if (minimumMap != nullptr) *minimumMap = nullptr;
  if (image == nullptr || blockSize <= 0) return nullptr;
  // Rounding up is done in 64 bits, so width + blockSize - 1 cannot overflow.
  const int32_t bw = static_cast<int32_t>((static_cast<int64_t>(image->width) + blockSize - 1) / blockSize);
  const int32_t bh = static_cast<int32_t>((static_cast<int64_t>(image->height) + blockSize - 1) / blockSize);
  RasterPtr levels(newRaster(bw, bh));
  RasterPtr minima(newRaster(bw, bh));
  if (!levels || !minima) return nullptr;
  fillRaster(levels.get(), 0);
  fillRaster(minima.get(), 255);
  // Only whole blocks are visited. Partial blocks in the last column or row keep the fill values
  // set above.
  for (int32_t by = 0; by < image->height / blockSize; ++by) {
    for (int32_t bx = 0; bx < image->width / blockSize; ++bx) {
      int32_t hi = 0;
      int32_t lo = 255;
      for (int32_t y = by * blockSize; y < (by + 1) * blockSize; ++y) {
        for (int32_t x = bx * blockSize; x < (bx + 1) * blockSize; ++x) {
          const int32_t p = image->rows[y][x];
          // Pixels of 255 are skipped, so added borders never widen the range.
          if (p == 255) continue;
          hi = p > hi ? p : hi;
          lo = p < lo ? p : lo;
        }
      }
      // A block without pixels has a negative range and ends at level 0.
      const int32_t level =
          static_cast<int32_t>(0.5 + static_cast<double>(hi - lo) / contrastDivisor(lo));
      // An all-255 block leaves hi 0 and lo 255, so 0.5 - 255 / 6 truncates to -42 and is stored
      // as 0. Levels of 64 or more are also stored as 0.
      levels->rows[by][bx] = static_cast<uint8_t>(level >= 64 || level < 0 ? 0 : level);
      // An empty block's range of -255 counts as flat, so it gets 20.
      minima->rows[by][bx] = static_cast<uint8_t>(hi - lo < kFlatBlockRange ? kFlatBlockMinimum : lo / 4);
    }
  }
  // The minima map is handed over only when requested; otherwise its owner frees it on return.
  if (minimumMap != nullptr) *minimumMap = minima.release();
  return levels.release();
}

Raster* blockContrastMask(const Raster* image) {
  RasterPtr levels(blockContrast(image, nullptr, kForegroundBlockSize));
  if (!levels) return nullptr;
  // Levels of 2 or more become 1 before the radius-1 mean.
  RasterPtr binary(thresholdRaster(levels.get(), 2, 0, 1));
  return binary ? boxMean(binary.get(), 1) : nullptr;
}

Raster* boxHysteresis(const Raster* map, int32_t radius, int32_t low, int32_t high) {
  if (map == nullptr || radius < 0) return nullptr;
  Raster* out = newRaster(map->width, map->height);
  if (out == nullptr) return nullptr;
  for (int32_t y = 0; y < map->height; ++y) {
    for (int32_t x = 0; x < map->width; ++x) {
      int64_t sum = 0;
      // Indices are 64-bit so y ± radius cannot overflow. The window is clipped, so sums near the
      // border cover fewer pixels.
      for (int64_t v = y - static_cast<int64_t>(radius); v <= y + static_cast<int64_t>(radius); ++v) {
        if (v < 0 || v >= map->height) continue;
        for (int64_t u = x - static_cast<int64_t>(radius); u <= x + static_cast<int64_t>(radius); ++u) {
          if (u >= 0 && u < map->width) sum += map->rows[v][u];
        }
      }
      // Sums from low to high inclusive keep the pixel's own value.
      out->rows[y][x] = sum < low ? 0 : sum > high ? 1 : map->rows[y][x];
    }
  }
  return out;
}

Raster* thresholdOpen(const Raster* map, int32_t t) {
  RasterPtr binary(thresholdRaster(map, t, 0, 1));
  RasterPtr ones(newRaster(3, 3));
  if (!binary || !ones) return nullptr;
  fillRaster(ones.get(), 1);
  RasterPtr mean(boxMean(binary.get(), 1));
  // Erosion followed by dilation is an opening with the 3 x 3 ones raster.
  if (!mean || !erodeRaster(mean.get(), ones.get()) || !dilateRaster(mean.get(), ones.get())) return nullptr;
  return mean.release();
}

Raster* threeLevelMask(const Raster* map) {
  if (map == nullptr) return nullptr;
  RasterPtr out(newRaster(map->width, map->height));
  if (!out) return nullptr;
  fillRaster(out.get(), 0);
  // Lower levels first, so each higher level overwrites them.
  for (int32_t level = 1; level <= 3; ++level) {
    RasterPtr opened(thresholdOpen(map, level));
    if (!opened) return nullptr;
    RasterPtr mask(smoothRegionMask(opened.get()));
    if (!mask) return nullptr;
    const size_t n = toolkit_detail::elementCount(*map);
    for (size_t i = 0; i < n; ++i) {
      if (mask->data[i] != 0) out->data[i] = static_cast<uint8_t>(level);
    }
  }
  return out.release();
}

}  // namespace ridgel
