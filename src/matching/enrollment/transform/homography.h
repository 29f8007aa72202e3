// Projective transforms (homographies) fitted to point pairs, with their
// forward and inverse point mappings. H is an 8 x 1 FloatMatrix (h0..h7,
// the ninth coefficient fixed at 1):
//   x' = (h0 x + h1 y + h2) / (h6 x + h7 y + 1)
//   y' = (h3 x + h4 y + h5) / (h6 x + h7 y + 1)
#pragma once

#include <cstdint>

#include "matching/enrollment/toolkit/float_matrix.h"

namespace ridgel {

inline constexpr int32_t kMinHomographyPoints = 4;

// Least-squares H mapping the source points onto the destination points
// (both n x 2). Null when the shapes differ, n < 4, or the system is
// singular or its solution not finite.
FloatMatrix* fitHomography(const FloatMatrix* source, const FloatMatrix* destination);

// 1, or 0 (outputs untouched) when H is not 8 x 1 or the point maps to
// infinity.
int32_t applyHomography(const FloatMatrix* h, float x, float y, float* outX, float* outY);

// The point (u, v) that H maps onto (x, y): 1, or 0 (outputs untouched)
// when H is not 8 x 1 or the system is singular.
int32_t inverseHomographyPoint(const FloatMatrix* h, float x, float y, float* u, float* v);

}  // namespace ridgel
