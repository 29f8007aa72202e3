// Operations that look at a pixel's neighbours: eight-direction stepping for
// contour tracing, erosion and dilation with a structuring raster, a box
// mean, and further filters (gradient, Sobel, ring sums, thinning,
// rotations). Conventions as in raster.h.
//
// Directions are numbered 0..7 counter-clockwise from east with y growing
// downwards: E, NE, N, NW, W, SW, S, SE. A structuring raster is a small
// Raster whose nonzero cells take part, centred on (width / 2, height / 2).
// Thinning templates are 3 x 3 rasters of 0 (background), 1 (foreground) and
// 2 (any).
#pragma once

#include <cstdint>

#include "matching/enrollment/toolkit/packed_position.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

inline constexpr int32_t kDirectionDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr int32_t kDirectionDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// Any integer brought into 0..7 (-1 is 7).
inline int32_t wrapDirection(int32_t direction) { return ((direction % 8) + 8) % 8; }

// The position one step away in the direction; no bounds check.
PackedPosition stepDirection(int32_t direction, PackedPosition position);
int32_t neighbourInside(const Raster* raster, int32_t direction, PackedPosition position);
int32_t neighbourInside16(const Raster16* raster, int32_t direction, PackedPosition position);
// The neighbour's pixel, or 0 when it lies outside.
int32_t neighbourValue(const Raster* raster, int32_t direction, PackedPosition position);
int32_t neighbourValue16(const Raster16* raster, int32_t direction, PackedPosition position);
// 1 when one of the eight neighbours inside the raster equals value (its low
// 8 bits for the 8-bit form).
int32_t hasNeighbourValue(const Raster* raster, int32_t value, PackedPosition position);
int32_t hasNeighbourValue16(const Raster16* raster, int32_t value, PackedPosition position);
// One step of contour tracing: tries eight directions from the given one,
// turning clockwise. For a neighbour inside the marks: -2 when it is the stop
// position; the direction when its mark is above 0 and the image holds value
// next to it. -1 when all eight fail.
int32_t traceStep(const Raster16* marks, const Raster* image, PackedPosition position,
                  PackedPosition stop, int32_t value, int32_t direction);

// In place: minimum under the structuring raster.
int32_t erodeRaster(Raster* raster, const Raster* element);
// In place: maximum under the reflected structuring raster; a cell of value 1
// ends the visit once a nonzero value was seen.
int32_t dilateRaster(Raster* raster, const Raster* element);
// |dilation - erosion| with a 3 x 3 structuring raster of ones.
Raster* morphologicalGradient(const Raster* raster);
// Mean over the (2r + 1)^2 window clipped to the raster, rounded half up.
Raster* boxMean(const Raster* raster, int32_t radius);
// sqrt(gx^2 + gy^2) truncated, low 8 bits kept, on interior pixels; border 0.
Raster* sobelMagnitude(const Raster* raster);
// Sum of the pixels of the 5 x 5 window at (x, y) whose Chebyshev distance
// from the centre is r (0..2); 0 unless the window lies inside the raster.
int32_t ringSum(const Raster* raster, int32_t x, int32_t y, int32_t r);
// One thinning pass with one template: results go to work (same size),
// which is then copied into the raster; 1 when a pixel changed.
int32_t hitOrMissStep(Raster* raster, const Raster* templ, Raster* work);
// Turns a square template by 90 degrees in place.
int32_t rotateTemplate90(Raster* templ);
// Thinning of a 0/255 raster; the raster loses its one-pixel border.
int32_t thinRaster(Raster* raster, int32_t passes);
// The source turned by angle degrees about its centre, bilinear; 255 outside.
Raster* rotateRaster(const Raster* raster, double angle);
// The source turned by -angle about its centre, then moved a pixels right
// and b pixels up; fill outside.
Raster* rotateShiftRaster(const Raster* raster, int32_t a, int32_t b, double angle, int32_t fill);

}  // namespace ridgel
