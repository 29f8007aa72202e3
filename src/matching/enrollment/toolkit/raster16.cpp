// 16-bit rasters: marks of contour tracing and component labels.
#include <cstring>

#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

using toolkit_detail::elementCount;

Raster16* newRaster16(int32_t width, int32_t height) {
  return toolkit_detail::newGrid<Raster16>(width, height);
}

void freeRaster16(Raster16* raster) { toolkit_detail::freeGrid(raster); }

int32_t clearRaster16(Raster16* raster, uint8_t byte) {
  if (raster == nullptr) return 0;
  // Works byte by byte, so each pixel is the byte repeated: 0 gives pixels of 0, 0xFF gives -1,
  // and 0x01 gives 257.
  std::memset(raster->data, byte, elementCount(*raster) * sizeof(int16_t));
  return 1;
}

int32_t fillRaster16(Raster16* raster, int32_t value) {
  if (raster == nullptr) return 0;
  const size_t n = elementCount(*raster);
  // The cast keeps the low 16 bits in two's complement, so 70000 becomes 4464.
  for (size_t i = 0; i < n; ++i) raster->data[i] = static_cast<int16_t>(value);
  return 1;
}

int32_t raster16FromRaster(Raster16* raster16, const Raster* raster) {
  if (raster16 == nullptr || raster == nullptr || raster16->width != raster->width ||
      raster16->height != raster->height) {
    return 0;
  }
  const size_t n = elementCount(*raster);
  // Every 8-bit value 0..255 fits an int16 unchanged, so copied values stay non-negative.
  for (size_t i = 0; i < n; ++i) raster16->data[i] = raster->data[i];
  return 1;
}

int32_t raster16FromBytes(Raster16* raster16, const uint8_t* bytes) {
  if (raster16 == nullptr || bytes == nullptr) return 0;
  const size_t n = elementCount(*raster16);
  // bytes must hold width * height entries, one per 16-bit pixel.
  for (size_t i = 0; i < n; ++i) raster16->data[i] = bytes[i];
  return 1;
}

int32_t pasteRaster16(Raster16* destination, const Raster16* source, int32_t x, int32_t y) {
  // Shares pasteGrid with pasteRaster, so clipping works the same for both pixel widths.
  return toolkit_detail::pasteGrid(destination, source, x, y);
}

int32_t replaceValue16(Raster16* raster, int32_t oldValue, int32_t newValue) {
  if (raster == nullptr) return 0;
  const size_t n = elementCount(*raster);
  for (size_t i = 0; i < n; ++i) {
    // Pixels are compared as ints, so an oldValue outside -32768..32767 matches nothing.
    if (raster->data[i] == oldValue) raster->data[i] = static_cast<int16_t>(newValue);
  }
  return 1;
}

Raster16* cropRaster16(const Raster16* raster, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  return toolkit_detail::cropGrid(raster, x0, x1, y0, y1);
}

}  // namespace ridgel
