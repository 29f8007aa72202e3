// Affine fits by least squares, inverse mapping and raster warping.
#include "matching/enrollment/transform/affine_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {
namespace {

using FloatMatrixPtr = toolkit_detail::GridPtr<FloatMatrix>;

// A fit needs input points spread in two directions: the smaller principal
// variance of the input points must reach this many square pixels.
constexpr double kMinSpreadVariance = 1.0;
// Linear parts with a smaller determinant cannot be inverted sensibly.
constexpr double kMinDeterminant = 1e-6;

// The shape check used before any transform's coefficients are read.
bool isAffine(const FloatMatrix* t) {
  return t != nullptr && t->width == 1 && t->height == 6;
}

double element(const FloatMatrix* t, int32_t k) { return t->rows[k][0]; }

// Smaller eigenvalue of the covariance of the points of an n x 2 matrix.
double smallerPrincipalVariance(const FloatMatrix* points) {
  // Population covariance, divided by n. n must be positive, which fitAffineMatrix ensures before
  // calling.
  const int32_t n = points->height;
  double mx = 0.0, my = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    mx += points->rows[i][0];
    my += points->rows[i][1];
  }
  mx /= n;
  my /= n;
  double sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double dx = points->rows[i][0] - mx;
    const double dy = points->rows[i][1] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  sxx /= n;
  syy /= n;
  sxy /= n;
  const double half = (sxx + syy) / 2.0;
  const double root = std::sqrt(((sxx - syy) / 2.0) * ((sxx - syy) / 2.0) + sxy * sxy);
  // This is the smaller eigenvalue of [[sxx, sxy], [sxy, syy]]. Collinear points (0,0), (1,1),
  // (2,2) give sxx = syy = sxy = 2/3 and half = root = 2/3, so 0. The square corners (0,0), (2,0),
  // (0,2), (2,2) give 1.
  return half - root;
}

// The determinant of the 2 x 2 linear part [t0 t1; t3 t4].
double linearDeterminant(const FloatMatrix* t) {
  return element(t, 0) * element(t, 4) - element(t, 1) * element(t, 3);
}

bool allFinite(const FloatMatrix* m) {
  for (int64_t i = 0; i < int64_t(m->width) * m->height; ++i) {
    if (!std::isfinite(m->data[i])) return false;
  }
  return true;
}

}  // namespace

bool fitsFloat(double value) {
  return std::fabs(value) <= double(std::numeric_limits<float>::max());
}

int16_t truncateToInt16(double value) {
  if (std::isnan(value)) return 0;
  // Clamping before the cast keeps it defined, because converting an out-of-range double to an
  // integer type is not.
  if (value <= double(std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
  if (value >= double(std::numeric_limits<int16_t>::max())) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(value);
}

namespace {

int32_t truncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace

FloatMatrix* fitAffineMatrix(const FloatMatrix* input, const FloatMatrix* target) {
  if (input == nullptr || target == nullptr || input->width != 2 || target->width != 2 ||
      input->height != target->height || input->height < kMinAffinePoints) {
    return nullptr;
  }
  // Written as a negated >= so a NaN variance is rejected too.
  if (!(smallerPrincipalVariance(input) >= kMinSpreadVariance)) return nullptr;
  const int32_t n = input->height;
  // This builds a 2n x 6 system. Row 2i is the x' equation in t0..t2 and row 2i+1 the y' equation
  // in t3..t5; the other three columns are left zero by the fill.
  FloatMatrixPtr a(newFloatMatrix(6, 2 * n));
  FloatMatrixPtr b(newFloatMatrix(1, 2 * n));
  if (!a || !b) return nullptr;
  fillFloatMatrix(a.get(), 0.0f);
  for (int32_t i = 0; i < n; ++i) {
    const float x = input->rows[i][0];
    const float y = input->rows[i][1];
    float* rowX = a->rows[2 * i];
    float* rowY = a->rows[2 * i + 1];
    rowX[0] = x;
    rowX[1] = y;
    rowX[2] = 1.0f;
    rowY[3] = x;
    rowY[4] = y;
    rowY[5] = 1.0f;
    b->rows[2 * i][0] = target->rows[i][0];
    b->rows[2 * i + 1][0] = target->rows[i][1];
  }
  int32_t skipped = 0;
  FloatMatrixPtr t(solveLeastSquares(a.get(), b.get(), &skipped));
  if (!t || skipped != 0 || !allFinite(t.get()) ||
      !(std::fabs(linearDeterminant(t.get())) >= kMinDeterminant)) {
    return nullptr;
  }
  return t.release();
}

FloatMatrix* fitAffine(const MinutiaGraph* sample, const MinutiaGraph* merged,
                       const GraphMatchResult* result) {
  if (sample == nullptr || merged == nullptr || result == nullptr) return nullptr;
  // Counting no more pairs than the vector holds keeps the correspondence reads in range.
  const size_t m = std::min<size_t>(result->minutiaCount, result->correspondences.size());
  if (m < size_t(kMinAffinePoints)) return nullptr;
  FloatMatrixPtr input(newFloatMatrix(2, int32_t(m)));
  FloatMatrixPtr target(newFloatMatrix(2, int32_t(m)));
  if (!input || !target) return nullptr;
  for (size_t i = 0; i < m; ++i) {
    const MinutiaCorrespondence& c = result->correspondences[i];
    if (c.minutiaA < 0 || uint32_t(c.minutiaA) >= sample->minutiaCount || c.minutiaB < 0 ||
        uint32_t(c.minutiaB) >= merged->minutiaCount) {
      return nullptr;
    }
    const GraphMinutia& s = sample->minutiae[c.minutiaA];
    const GraphMinutia& r = merged->minutiae[c.minutiaB];
    input->rows[i][0] = r.x;
    input->rows[i][1] = r.y;
    target->rows[i][0] = s.x;
    target->rows[i][1] = s.y;
  }
  return fitAffineMatrix(input.get(), target.get());
}

// Solves [t0 t1; t3 t4](u, v) = (x - t2, y - t5) by Cramer's rule. Example: T = (2, 0, 1, 0, 2, 3)
// and (5, 7) give det 4 and bx = by = 4, so u = v = 2; forward, 2*2+1 = 5 and 2*2+3 = 7.
int32_t inverseAffine(const FloatMatrix* transform, double x, double y, double* u, double* v) {
  if (!isAffine(transform)) return 0;
  const double det = linearDeterminant(transform);
  // The negated test also refuses a NaN determinant.
  if (!(std::fabs(det) >= kMinDeterminant)) return 0;
  const double bx = x - element(transform, 2);
  const double by = y - element(transform, 5);
  *u = (bx * element(transform, 4) - element(transform, 1) * by) / det;
  *v = (element(transform, 0) * by - element(transform, 3) * bx) / det;
  return 1;
}

FloatMatrix* inverseAffinePoint(const FloatMatrix* transform, const FloatMatrix* point) {
  // The point arrives as one row of two values and leaves as one column of two.
  if (point == nullptr || point->width != 2 || point->height != 1) return nullptr;
  double u = 0.0, v = 0.0;
  if (!inverseAffine(transform, point->rows[0][0], point->rows[0][1], &u, &v) ||
      !fitsFloat(u) || !fitsFloat(v)) {
    return nullptr;
  }
  FloatMatrix* out = newFloatMatrix(1, 2);
  if (out == nullptr) return nullptr;
  out->rows[0][0] = float(u);
  out->rows[1][0] = float(v);
  return out;
}

int32_t mapGraphInverseAffine(MinutiaGraph* graph, const FloatMatrix* transform) {
  if (graph == nullptr || !isAffine(transform)) return 0;
  double u = 0.0, v = 0.0;
  // The determinant does not depend on the point. One trial at the origin therefore settles
  // singularity, and the calls inside the loop need no check.
  if (!inverseAffine(transform, 0.0, 0.0, &u, &v)) return 0;
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    GraphMinutia& m = graph->minutiae[i];
    inverseAffine(transform, m.x, m.y, &u, &v);
    m.x = truncateToInt16(u);
    m.y = truncateToInt16(v);
    m.merged = 0;
  }
  return 1;
}

int32_t applyAffinePointF(const FloatMatrix* transform, float x, float y, float* outX,
                          float* outY) {
  if (!isAffine(transform)) return 0;
  const float* t = transform->data;
  *outX = t[0] * x + t[1] * y + t[2];
  *outY = t[3] * x + t[4] * y + t[5];
  return 1;
}

int32_t applyAffinePoint(const FloatMatrix* transform, int32_t x, int32_t y, int32_t* outX,
                         int32_t* outY) {
  float fx = 0.0f, fy = 0.0f;
  if (!applyAffinePointF(transform, float(x), float(y), &fx, &fy)) return 0;
  *outX = truncateToInt32(fx);
  *outY = truncateToInt32(fy);
  return 1;
}

Raster* warpRaster(const Raster* source, int32_t width, int32_t height,
                   const FloatMatrix* transform, int32_t fill) {
  if (source == nullptr || !isAffine(transform)) return nullptr;
  Raster* out = newRaster(width, height);
  if (out == nullptr) return nullptr;
  fillRaster(out, fill);
  const float* t = transform->data;
  // i walks destination rows and j columns. The fill stays wherever the mapped point misses the
  // source.
  for (int32_t i = 0; i < height; ++i) {
    for (int32_t j = 0; j < width; ++j) {
      // Truncation toward zero: anything above -1 reads column or row 0.
      const float sx = t[0] * float(j) + t[1] * float(i) + t[2];
      const float sy = t[3] * float(j) + t[4] * float(i) + t[5];
      // Written negated so NaN coordinates are skipped as well.
      if (!(sx > -1.0f && sy > -1.0f && sx < float(source->width) &&
            sy < float(source->height))) {
        continue;
      }
      const int32_t x = static_cast<int32_t>(sx);
      const int32_t y = static_cast<int32_t>(sy);
      // This integer test holds the index inside the source even where float bounds are inexact
      // for large sizes.
      if (x >= source->width || y >= source->height) continue;
      out->rows[i][j] = source->rows[y][x];
    }
  }
  return out;
}

}  // namespace ridgel
