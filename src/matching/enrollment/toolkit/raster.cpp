// Creating, copying and reshaping 8-bit rasters.
#include "matching/enrollment/toolkit/raster.h"

#include <cstring>

#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {

using toolkit_detail::elementCount;
using toolkit_detail::newGrid;

Raster* newRaster(int32_t width, int32_t height) { return newGrid<Raster>(width, height); }

void freeRaster(Raster* raster) { toolkit_detail::freeGrid(raster); }

int32_t fillRaster(Raster* raster, int32_t value) {
  if (raster == nullptr) return 0;
  // Only the low 8 bits of value are written, so 256 fills with 0 and -1 with 255.
  std::memset(raster->data, static_cast<uint8_t>(value), elementCount(*raster));
  return 1;
}

int32_t copyRaster(Raster* destination, const Raster* source) {
  if (!toolkit_detail::sameSize(destination, source)) return 0;
  // A raster copied onto itself needs no memcpy, whose buffers must not overlap.
  if (destination != source) std::memcpy(destination->data, source->data, elementCount(*source));
  return 1;
}

Raster* cloneRaster(const Raster* raster) { return toolkit_detail::cloneGrid(raster); }

Raster* rasterFromBuffer(const uint8_t* bytes, int32_t width, int32_t height) {
  if (bytes == nullptr) return nullptr;
  Raster* raster = newRaster(width, height);
  // bytes must hold at least width * height bytes; the new raster's element count decides how many
  // are read.
  if (raster != nullptr) std::memcpy(raster->data, bytes, elementCount(*raster));
  return raster;
}

int32_t fillRasterFromInts(Raster* raster, const int32_t* values) {
  if (raster == nullptr || values == nullptr) return 0;
  const size_t n = elementCount(*raster);
  for (size_t i = 0; i < n; ++i) raster->data[i] = static_cast<uint8_t>(values[i]);
  return 1;
}

Raster* rasterFromInts(const int32_t* values, int32_t width, int32_t height) {
  if (values == nullptr) return nullptr;
  Raster* raster = newRaster(width, height);
  if (raster != nullptr) fillRasterFromInts(raster, values);
  return raster;
}

Raster* paddedRaster(const Raster* raster, int32_t border, int32_t fill) {
  if (raster == nullptr || border < 0) return nullptr;
  // Sizes are summed in 64 bits so a border that would pass INT32_MAX is rejected instead of
  // wrapping; a 100 x 80 raster with border 5 becomes 110 x 90 with the source at (5, 5).
  const int64_t width = static_cast<int64_t>(raster->width) + 2 * static_cast<int64_t>(border);
  const int64_t height = static_cast<int64_t>(raster->height) + 2 * static_cast<int64_t>(border);
  if (width > INT32_MAX || height > INT32_MAX) return nullptr;
  Raster* out = newRaster(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (out == nullptr) return nullptr;
  fillRaster(out, fill);
  pasteRaster(out, raster, border, border);
  return out;
}

int32_t pasteRaster(Raster* destination, const Raster* source, int32_t x, int32_t y) {
  return toolkit_detail::pasteGrid(destination, source, x, y);
}

Raster* cropRaster(const Raster* raster, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  return toolkit_detail::cropGrid(raster, x0, x1, y0, y1);
}

Raster* transposeRaster(const Raster* raster) { return toolkit_detail::transposeGrid(raster); }

Raster* rotateRaster90(const Raster* raster) {
  if (raster == nullptr) return nullptr;
  Raster* out = newRaster(raster->height, raster->width);
  if (out == nullptr) return nullptr;
  for (int32_t y = 0; y < raster->height; ++y) {
    // Turns a quarter counter-clockwise: in a raster 3 wide, pixel (0, 0) lands in row 2 of column
    // 0 and pixel (2, 0) in row 0 of column 0.
    for (int32_t x = 0; x < raster->width; ++x) out->rows[raster->width - 1 - x][y] = raster->rows[y][x];
  }
  return out;
}

int32_t flipRasterRows(Raster* raster) {
  if (raster == nullptr) return 0;
  // Rows are swapped pairwise from both ends; with an odd height the middle row is never touched.
  for (int32_t top = 0, bottom = raster->height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = raster->rows[top];
    uint8_t* b = raster->rows[bottom];
    for (int32_t x = 0; x < raster->width; ++x) {
      const uint8_t t = a[x];
      a[x] = b[x];
      b[x] = t;
    }
  }
  return 1;
}

Raster* halfScaleRaster(const Raster* raster) {
  if (raster == nullptr) return nullptr;
  Raster* out = newRaster((raster->width + 1) / 2, (raster->height + 1) / 2);
  if (out == nullptr) return nullptr;
  for (int32_t y = 0; y < out->height; ++y) {
    // Sampling row 2y and column 2x stays inside: a source 5 wide gives 3 columns read from 0, 2
    // and 4.
    for (int32_t x = 0; x < out->width; ++x) out->rows[y][x] = raster->rows[2 * y][2 * x];
  }
  return out;
}

Raster* resizeBlocks(const Raster* raster, int32_t width, int32_t height) {
  // An empty source is rejected here because its width and height are divisors below.
  if (raster == nullptr || raster->width <= 0 || raster->height <= 0) return nullptr;
  Raster* out = newRaster(width, height);
  if (out == nullptr) return nullptr;
  // ceil(W / w) * w >= W, so x / fx stays below the block map's width.
  const int32_t fx = static_cast<int32_t>((static_cast<int64_t>(width) + raster->width - 1) / raster->width);
  const int32_t fy = static_cast<int32_t>((static_cast<int64_t>(height) + raster->height - 1) / raster->height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = raster->rows[y / fy];
    for (int32_t x = 0; x < width; ++x) out->rows[y][x] = in[x / fx];
  }
  return out;
}

int32_t setRasterBorder(Raster* raster, int32_t n, int32_t value) {
  if (raster == nullptr || n < 0) return 0;
  const uint8_t v = static_cast<uint8_t>(value);
  for (int32_t y = 0; y < raster->height; ++y) {
    // A frame wider than half the raster covers all of it; for a 10 x 10 raster and n = 2, rows 0,
    // 1, 8, 9 and columns 0, 1, 8, 9 change.
    const bool frameRow = y < n || y >= raster->height - n;
    for (int32_t x = 0; x < raster->width; ++x) {
      if (frameRow || x < n || x >= raster->width - n) raster->rows[y][x] = v;
    }
  }
  return 1;
}

}  // namespace ridgel
