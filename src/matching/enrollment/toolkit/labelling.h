// Connected-component labelling (4-connectivity) with a fixed-capacity label
// table. Labels are 2, 3, 4, ...; 0 is background. Conventions as in raster.h.
#pragma once

#include <cstdint>

#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

// Relabels the nonzero pixels in place and returns the number of components.
// New labels are handed out while the next one is below capacity - 1; after
// that every further pixel becomes 0. An 8-bit raster keeps the low 8 bits of
// each label, so labels 256 apart collide there.
int32_t labelComponents(Raster* raster, int32_t capacity);
// The same for a 16-bit raster, foreground = pixels above 0; capacity is
// limited to 32768 so that labels fit.
int32_t labelComponents16(Raster16* raster, int32_t capacity);
// Labels with capacity 250 and keeps only the label with the most pixels
// (the lowest of equal counts); returns it, or 2 with fewer than 2 components.
int32_t keepLargestComponent(Raster* raster);
// thresholdRaster(t, 0, value), boxMean radius 1, keepLargestComponent;
// returns the mean raster.
Raster* thresholdLargestRegion(const Raster* raster, int32_t t, int32_t value);

}  // namespace ridgel
