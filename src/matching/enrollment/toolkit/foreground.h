// Foreground detection on grey fingerprint images (dark ridges on a light
// background, 255 for added borders). The main detector counts ridge
// crossings, short dark runs between a sharp fall and a sharp rise of the
// grey level, along rows and columns per 8 x 8 block. Block maps have one
// pixel per block (dimensions rounded up). Conventions as in raster.h.
#pragma once

#include <cstdint>

#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

inline constexpr int32_t kForegroundBlockSize = 8;

// 0/1 raster of the image's size marking the ridge runs found along rows
// with a fall and a rise of at least drop over three pixels.
Raster* ridgeRuns(const Raster* image, int32_t drop);
// Block map: 1 where the row and column runs put more than 16 marks in the
// block, then dilated once with a 3 x 3 structuring raster of ones.
Raster* foregroundBlocks(const Raster* image, int32_t drop);
// Raster of the image's size with, at the centre of each ridge run found
// along rows, the run's contrast (0 when it is 64 or more).
Raster* contrastRuns(const Raster* image, int32_t drop);
// Block map of ridge contrast levels 0..9 from row and column runs.
Raster* contrastBlocks(const Raster* image, int32_t drop);
// Map of contrast levels of the whole B x B blocks (ceil(width / B) x
// ceil(height / B), partial blocks 0), ignoring 255 pixels. When
// minimumMap is not null it receives a new map of the block minima / 4 (20
// for flat blocks and for those left out); the caller frees it.
Raster* blockContrast(const Raster* image, Raster** minimumMap, int32_t blockSize);
// blockContrast (B = 8), thresholdRaster(2, 0, 1), boxMean radius 1.
Raster* blockContrastMask(const Raster* image);
// 0 where the (2r + 1)^2 window sum (clipped) is below low, 1 where it is
// above high, the pixel's own value otherwise.
Raster* boxHysteresis(const Raster* map, int32_t radius, int32_t low, int32_t high);
// Pixels >= t become 1, others 0; then boxMean radius 1, erosion and
// dilation with a 3 x 3 structuring raster of ones.
Raster* thresholdOpen(const Raster* map, int32_t t);
// 3, 2 or 1 where the smoothed region mask of thresholdOpen(3), (2) or (1)
// is set (the highest wins), else 0.
Raster* threeLevelMask(const Raster* map);
// Block-level foreground mask with the drop chosen from block statistics.
Raster* autoSegment(const Raster* image);
// Three-level block mask cut at a level chosen from contrast statistics.
Raster* qualityLevelMask(const Raster* image);
// Rounded percentages of a quality map (values above 9 count as 9): zero
// share (frame blocks discounted), low (1..3), medium (4..7), high (8, 9).
int32_t qualityHistogram(const Raster* map, int32_t* zeroShare, int32_t* low, int32_t* medium, int32_t* high);
// low, medium and high over the pixels whose region map equals regionValue.
int32_t maskedQualityHistogram(const Raster* map, const Raster* region, int32_t regionValue, int32_t* low,
                               int32_t* medium, int32_t* high);
// truncate(0.5 + sum / (n + 1)) over the n pixels of value 0..9.
int32_t meanLowValues(const Raster* map);
// Over region pixels (nonzero in region): share = 100 x count(7..9) /
// (count(>= 7) + 1). Returns truncate(0.5 + sum / (n + 1)) over the n
// pixels outside the region with values 0..19.
int32_t segmentationStatistics(const Raster* contrast, const Raster* region, int32_t* share);

}  // namespace ridgel
