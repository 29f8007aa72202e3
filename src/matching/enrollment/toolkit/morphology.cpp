// Erosion and dilation with a structuring raster, the morphological
// gradient and the box mean.
#include <cstdlib>
#include <vector>

#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/neighbourhood.h"

namespace ridgel {
namespace {

using RasterPtr = toolkit_detail::GridPtr<Raster>;

// Minimum (erode) or maximum (dilate) under the structuring raster, written
// to a scratch raster first so every pixel sees the unchanged image.
int32_t morph(Raster* raster, const Raster* element, bool dilate) {
  if (raster == nullptr || element == nullptr) return 0;
  // Results go to a scratch raster so that every pixel reads the unchanged input; they are copied
  // back at the end.
  RasterPtr out(newRaster(raster->width, raster->height));
  if (!out) return 0;
  // Offsets are measured from the element's centre, e.g. (1, 1) for a 3 x 3 element.
  const int32_t cx = element->width / 2;
  const int32_t cy = element->height / 2;
  for (int32_t y = 0; y < raster->height; ++y) {
    for (int32_t x = 0; x < raster->width; ++x) {
      // Start from the neutral extreme: 0 for a maximum, 255 for a minimum.
      int32_t m = dilate ? 0 : 255;
      bool done = false;
      for (int32_t v = 0; v < element->height && !done; ++v) {
        for (int32_t u = 0; u < element->width; ++u) {
          const int32_t cell = element->rows[v][u];
          if (cell == 0) continue;
          // Dilation looks through the reflected element.
          const int32_t ix = dilate ? x + cx - u : x + u - cx;
          const int32_t iy = dilate ? y + cy - v : y + v - cy;
          // Element cells that fall outside the raster are ignored rather than padded.
          if (ix < 0 || iy < 0 || ix >= raster->width || iy >= raster->height) continue;
          const int32_t p = raster->rows[iy][ix];
          if (dilate) {
            m = p > m ? p : m;
            // After a cell of value 1 has seen a nonzero value, dilation stops with the largest
            // value seen so far. Erosion stops at 0, which is already the smallest possible.
            done = cell == 1 && m != 0;
          } else {
            m = p < m ? p : m;
            done = cell == 1 && m == 0;
          }
          if (done) break;
        }
      }
      out->rows[y][x] = static_cast<uint8_t>(m);
    }
  }
  // The result is copyRaster's own result for moving the scratch into place.
  return copyRaster(raster, out.get());
}

// A 3 x 3 structuring raster with every cell 1, or null when allocation fails.
RasterPtr onesElement() {
  RasterPtr element(newRaster(3, 3));
  if (element) fillRaster(element.get(), 1);
  return element;
}

}  // namespace

int32_t erodeRaster(Raster* raster, const Raster* element) { return morph(raster, element, false); }

int32_t dilateRaster(Raster* raster, const Raster* element) { return morph(raster, element, true); }

Raster* morphologicalGradient(const Raster* raster) {
  RasterPtr element = onesElement();
  RasterPtr dilated(cloneRaster(raster));
  RasterPtr eroded(cloneRaster(raster));
  // Every allocation and both morph steps must succeed, otherwise the result is null and the
  // scoped owners free whatever was made.
  if (!element || !dilated || !eroded || !dilateRaster(dilated.get(), element.get()) ||
      !erodeRaster(eroded.get(), element.get())) {
    return nullptr;
  }
  const size_t n = toolkit_detail::elementCount(*raster);
  for (size_t i = 0; i < n; ++i) {
    // The absolute difference is stored into the dilated copy, which is returned and owned by the
    // caller.
    dilated->data[i] = static_cast<uint8_t>(std::abs(dilated->data[i] - eroded->data[i]));
  }
  return dilated.release();
}

Raster* boxMean(const Raster* raster, int32_t radius) {
  if (raster == nullptr || radius < 0) return nullptr;
  const int32_t w = raster->width;
  const int32_t h = raster->height;
  RasterPtr out(newRaster(w, h));
  if (!out) return nullptr;
  // Summed-area table with a zero first row and column.
  std::vector<int64_t> sums(static_cast<size_t>(w + 1) * (h + 1), 0);
  auto at = [&](int32_t x, int32_t y) -> int64_t& { return sums[static_cast<size_t>(y) * (w + 1) + x]; };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Inclusion-exclusion: the pixel plus the sums to its left and above, minus their shared
      // overlap.
      at(x + 1, y + 1) = raster->rows[y][x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
    }
  }
  // Kept in 64 bits so that y + r + 1 cannot overflow for a large radius.
  const int64_t r = radius;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t y0 = static_cast<int32_t>(y - r < 0 ? 0 : y - r);
    const int32_t y1 = static_cast<int32_t>(y + r + 1 > h ? h : y + r + 1);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t x0 = static_cast<int32_t>(x - r < 0 ? 0 : x - r);
      const int32_t x1 = static_cast<int32_t>(x + r + 1 > w ? w : x + r + 1);
      // The window is clipped to the raster: with radius 1, a corner pixel averages 2 x 2 = 4
      // pixels.
      const int64_t n = static_cast<int64_t>(x1 - x0) * (y1 - y0);
      const int64_t s = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
      // For s = 10 and n = 4 this gives 24 / 8 = 3, so 2.5 rounds up.
      out->rows[y][x] = static_cast<uint8_t>((2 * s + n) / (2 * n));  // truncate(s / n + 0.5)
    }
  }
  return out.release();
}

}  // namespace ridgel
