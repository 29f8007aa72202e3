// Sobel magnitude and ring sums.
#include <cmath>

#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/neighbourhood.h"

namespace ridgel {

Raster* sobelMagnitude(const Raster* raster) {
  if (raster == nullptr) return nullptr;
  Raster* out = newRaster(raster->width, raster->height);
  if (out == nullptr) return nullptr;
  fillRaster(out, 0);
  // The border rows and columns keep the 0 from the fill.
  for (int32_t y = 1; y + 1 < raster->height; ++y) {
    const uint8_t* up = raster->rows[y - 1];
    const uint8_t* mid = raster->rows[y];
    const uint8_t* down = raster->rows[y + 1];
    for (int32_t x = 1; x + 1 < raster->width; ++x) {
      // Each gradient lies within ±1020, so the magnitude can reach about 1442.
      const int32_t gx = (up[x + 1] + 2 * mid[x + 1] + down[x + 1]) - (up[x - 1] + 2 * mid[x - 1] + down[x - 1]);
      const int32_t gy = (down[x - 1] + 2 * down[x] + down[x + 1]) - (up[x - 1] + 2 * up[x] + up[x + 1]);
      // Truncated to an integer before the byte cast, so 300 is stored as 44.
      const int32_t magnitude = static_cast<int32_t>(std::sqrt(static_cast<double>(gx * gx + gy * gy)));
      out->rows[y][x] = static_cast<uint8_t>(magnitude);  // low 8 bits, no saturation
    }
  }
  return out;
}

int32_t ringSum(const Raster* raster, int32_t x, int32_t y, int32_t r) {
  // The centre must lie at least 2 from every edge, so the whole 5 x 5 window fits. Any other case
  // gives 0.
  if (raster == nullptr || r < 0 || r > 2 || x < 2 || y < 2 || x + 2 >= raster->width ||
      y + 2 >= raster->height) {
    return 0;
  }
  int32_t sum = 0;
  for (int32_t dy = -2; dy <= 2; ++dy) {
    for (int32_t dx = -2; dx <= 2; ++dx) {
      // This is the Chebyshev distance: ring 0 is the centre alone, ring 1 has 8 pixels and ring 2
      // has 16.
      const int32_t distance = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
      if (distance == r) sum += raster->rows[y + dy][x + dx];
    }
  }
  return sum;
}

}  // namespace ridgel
