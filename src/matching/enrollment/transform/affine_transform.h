// Affine transforms fitted to matched minutiae, the mapping of points and
// graphs through them, and the resampling of rasters into another frame.
//
// An affine transform T is a 6 x 1 FloatMatrix (t0..t5):
//   x' = t0 x + t1 y + t2,   y' = t3 x + t4 y + t5.
// Records follow the toolkit's conventions (see raster.h): every operation
// that returns a matrix or raster hands a new one to the caller, or null.
#pragma once

#include <cstdint>

#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/graph_match/pair_graph.h"
#include "matching/enrollment/toolkit/float_matrix.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

// Fewest point pairs an affine fit accepts.
inline constexpr int32_t kMinAffinePoints = 3;

// Least-squares T mapping the input points onto the target points (both
// n x 2, (x, y) per row). Null when the shapes differ, n < 3, the input
// points are (nearly) collinear, or the fit is singular or not finite.
FloatMatrix* fitAffineMatrix(const FloatMatrix* input, const FloatMatrix* target);

// T fitted to the result's correspondences: each merged-graph minutia (graph
// B) is the input and its sample minutia (graph A) the target, so T maps the
// merged frame onto the sample frame. Null as fitAffineMatrix, or when a
// correspondence names a minutia the graphs do not hold.
FloatMatrix* fitAffine(const MinutiaGraph* sample, const MinutiaGraph* merged,
                       const GraphMatchResult* result);

// The 2 x 1 point (u, v) that T maps onto the 1 x 2 point (x, y); null when
// T's linear part is singular.
FloatMatrix* inverseAffinePoint(const FloatMatrix* transform, const FloatMatrix* point);
// The same on plain values: 1, or 0 (outputs untouched) for a singular T.
int32_t inverseAffine(const FloatMatrix* transform, double x, double y, double* u, double* v);

// Replaces every counted minutia's position by its inverse image under T,
// truncated toward zero and held inside the int16 range, and clears its
// merged flag; angles stay. 0 (graph unchanged) for a singular T.
int32_t mapGraphInverseAffine(MinutiaGraph* graph, const FloatMatrix* transform);

// Forward mapping, truncated toward zero (results outside the int32 range
// are clamped to it); the float form gives the untruncated values.
int32_t applyAffinePoint(const FloatMatrix* transform, int32_t x, int32_t y, int32_t* outX,
                         int32_t* outY);
int32_t applyAffinePointF(const FloatMatrix* transform, float x, float y, float* outX,
                          float* outY);

// New width x height raster set to fill; each destination pixel (column j,
// row i) takes the source pixel at (trunc(t0 j + t1 i + t2),
// trunc(t3 j + t4 i + t5)) when that lies inside the source (nearest
// neighbour by truncation).
Raster* warpRaster(const Raster* source, int32_t width, int32_t height,
                   const FloatMatrix* transform, int32_t fill);

// Whether a double converts to float without leaving its range (false for
// infinities and NaN).
bool fitsFloat(double value);

// Truncates toward zero into the int16 range, clamping values beyond it
// (a NaN gives 0).
int16_t truncateToInt16(double value);

}  // namespace ridgel
