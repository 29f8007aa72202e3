// Connected-component labelling and keeping the largest component.
#include "matching/enrollment/toolkit/labelling.h"

#include <vector>

#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/label_table.h"
#include "matching/enrollment/toolkit/neighbourhood.h"

namespace ridgel {

namespace {
// With capacity 250, labels are handed out only while next < 249, so the largest label is 248.
// That fits a uint8 without wrapping and stays inside the 256-entry size table used below.
constexpr int32_t kLargestComponentCapacity = 250;
// Labels stay below 32767, so they fit an int16.
constexpr int32_t kMaxLabel16Capacity = 32768;
}  // namespace

int32_t labelComponents(Raster* raster, int32_t capacity) {
  return toolkit_detail::unlessOutOfMemory<int32_t>(0, [&]() -> int32_t {
    if (raster == nullptr) return 0;
    std::vector<int32_t> labels;
    const int32_t count = toolkit_detail::labelPixels(
        raster->width, raster->height, capacity, [raster](size_t i) { return raster->data[i] != 0; }, labels);
    // labels holds width * height entries. Pixels beyond a full table have label 0 there, so they
    // become background. The cast keeps the low 8 bits.
    for (size_t i = 0; i < labels.size(); ++i) {
      if (raster->data[i] != 0) raster->data[i] = static_cast<uint8_t>(labels[i]);
    }
    return count;
  });
}

int32_t labelComponents16(Raster16* raster, int32_t capacity) {
  return toolkit_detail::unlessOutOfMemory<int32_t>(0, [&]() -> int32_t {
    if (raster == nullptr) return 0;
    if (capacity > kMaxLabel16Capacity) capacity = kMaxLabel16Capacity;
    std::vector<int32_t> labels;
    const int32_t count = toolkit_detail::labelPixels(
        raster->width, raster->height, capacity, [raster](size_t i) { return raster->data[i] > 0; }, labels);
    // Foreground here is above 0, so a negative pixel is nonzero but has label 0 and turns into
    // background.
    for (size_t i = 0; i < labels.size(); ++i) {
      if (raster->data[i] != 0) raster->data[i] = static_cast<int16_t>(labels[i]);
    }
    return count;
  });
}

int32_t keepLargestComponent(Raster* raster) {
  return toolkit_detail::unlessOutOfMemory<int32_t>(2, [&]() -> int32_t {
    if (raster == nullptr) return 2;
    const int32_t count = labelComponents(raster, kLargestComponentCapacity);
    // With no component the raster is already all 0; with one, its pixels already carry label 2
    // and nothing else survives.
    if (count < 2) return 2;
    // Indexed by pixel value; the count for 0 is gathered but never compared.
    std::vector<int32_t> sizes(256, 0);
    const size_t n = toolkit_detail::elementCount(*raster);
    for (size_t i = 0; i < n; ++i) ++sizes[raster->data[i]];
    int32_t best = 2;
    // Labels run 2..count + 1. The strict comparison keeps the lowest label on ties: with sizes 5,
    // 9, 9 for labels 2, 3, 4, the result is 3.
    for (int32_t label = 3; label < count + 2; ++label) {
      if (sizes[label] > sizes[best]) best = label;
    }
    for (size_t i = 0; i < n; ++i) {
      if (raster->data[i] != best) raster->data[i] = 0;
    }
    return best;
  });
}

Raster* thresholdLargestRegion(const Raster* raster, int32_t t, int32_t value) {
  // The binary raster is freed on return. The smoothed mean raster is handed to the caller, and
  // keepLargestComponent's returned label is dropped.
  toolkit_detail::GridPtr<Raster> binary(thresholdRaster(raster, t, 0, value));
  if (!binary) return nullptr;
  Raster* mean = boxMean(binary.get(), 1);
  if (mean != nullptr) keepLargestComponent(mean);
  return mean;
}

}  // namespace ridgel
