// Outlines of labelled regions and directions along them. Conventions as in
// raster.h.
#pragma once

#include <cstdint>

#include "matching/enrollment/toolkit/packed_position.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

struct ContourPoint {
  int16_t x = 0;
  int16_t y = 0;
};

struct ContourPoints {
  ContourPoint* points = nullptr;  // room for kContourCapacity points
  int32_t count = 0;
};

inline constexpr int32_t kContourCapacity = 10000;
// Traces of this many points or fewer are dropped as noise.
inline constexpr int32_t kShortestContour = 50;

// The outline of the region carrying label: a closed trace of more than 50
// boundary pixels, at most 10000 points. No such outline gives count 0. The
// count is also written to *count when count is not null. Null only for a
// null raster or when memory ran out.
ContourPoints* traceContour(const Raster* raster, int32_t label, int32_t* count);
void freeContourPoints(ContourPoints* contour);

// Counter-clockwise angle in degrees (0 <= angle < 360, y growing downwards)
// of the vector p -> q; 0 when p = q.
double pointDirection(PackedPosition p, PackedPosition q);
// Direction of the chord from point i - k to point i + k (points 0 and k near
// the start, count - k - 1 and count - 1 near the end); -1 when the contour
// has fewer than k + 1 points or i is not one of its points.
double contourChordDirection(const ContourPoints* contour, int32_t i, int32_t k);
// Direction from point i to point j; -1 when either is not a point.
double contourPointDirection(const ContourPoints* contour, int32_t i, int32_t j);

}  // namespace ridgel
