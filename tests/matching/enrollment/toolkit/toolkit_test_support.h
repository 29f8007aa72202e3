// Helpers for the toolkit tests: owning handles and rasters from literals.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {
namespace toolkit_test {

// Deleters that let unique_ptr free rasters through the toolkit's own free functions.
struct RasterFree {
  void operator()(Raster* r) const { freeRaster(r); }
};
struct Raster16Free {
  void operator()(Raster16* r) const { freeRaster16(r); }
};
using RasterPtr = std::unique_ptr<Raster, RasterFree>;
using Raster16Ptr = std::unique_ptr<Raster16, Raster16Free>;

inline RasterPtr makeRaster(int32_t width, int32_t height, std::initializer_list<int32_t> pixels) {
  std::vector<int32_t> values(pixels);
  // The list is sized to width * height: missing pixels become 0 and extra ones are dropped.
  values.resize(static_cast<size_t>(width) * height, 0);
  return RasterPtr(rasterFromInts(values.data(), width, height));
}

inline RasterPtr filledRaster(int32_t width, int32_t height, int32_t value) {
  RasterPtr r(newRaster(width, height));
  fillRaster(r.get(), value);
  return r;
}

// Copies width * height bytes row-major from data and widens them to int32_t so they compare
// against literal vectors.
inline std::vector<int32_t> pixelsOf(const Raster& r) {
  return std::vector<int32_t>(r.data, r.data + static_cast<size_t>(r.width) * r.height);
}

// Sets the rectangle [x0, x1) x [y0, y1) to value.
inline void fillRect(Raster* r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t value) {
  // There is no clipping, so the rectangle must lie inside the raster.
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) r->rows[y][x] = static_cast<uint8_t>(value);
  }
}

}  // namespace toolkit_test
}  // namespace ridgel
