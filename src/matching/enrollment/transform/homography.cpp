// Homography fits by least squares and their point mappings.
#include "matching/enrollment/transform/homography.h"

#include <cmath>
#include <memory>

#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/transform/affine_transform.h"

namespace ridgel {
namespace {

using FloatMatrixPtr = toolkit_detail::GridPtr<FloatMatrix>;

// The smallest magnitude accepted for the projective denominator and for the inverse system's
// determinant.
constexpr double kMinDenominator = 1e-9;

// The shape check shared by both point mappings.
bool isHomography(const FloatMatrix* h) { return h != nullptr && h->width == 1 && h->height == 8; }

}  // namespace

FloatMatrix* fitHomography(const FloatMatrix* source, const FloatMatrix* destination) {
  if (source == nullptr || destination == nullptr || source->width != 2 ||
      destination->width != 2 || source->height != destination->height ||
      source->height < kMinHomographyPoints) {
    return nullptr;
  }
  const int32_t n = source->height;
  FloatMatrixPtr a(newFloatMatrix(8, 2 * n));
  FloatMatrixPtr b(newFloatMatrix(1, 2 * n));
  if (!a || !b) return nullptr;
  fillFloatMatrix(a.get(), 0.0f);
  // Each pair gives two linear rows. The first comes from x'(h6 x + h7 y + 1) = h0 x + h1 y + h2
  // with the x' terms moved left, and the second likewise for y'. The zero fill leaves the unused
  // columns empty.
  for (int32_t i = 0; i < n; ++i) {
    const float x = source->rows[i][0];
    const float y = source->rows[i][1];
    const float dx = destination->rows[i][0];
    const float dy = destination->rows[i][1];
    float* rowX = a->rows[2 * i];
    float* rowY = a->rows[2 * i + 1];
    rowX[0] = x;
    rowX[1] = y;
    rowX[2] = 1.0f;
    rowX[6] = -x * dx;
    rowX[7] = -y * dx;
    rowY[3] = x;
    rowY[4] = y;
    rowY[5] = 1.0f;
    rowY[6] = -x * dy;
    rowY[7] = -y * dy;
    b->rows[2 * i][0] = dx;
    b->rows[2 * i + 1][0] = dy;
  }
  int32_t skipped = 0;
  FloatMatrixPtr h(solveLeastSquares(a.get(), b.get(), &skipped));
  // Any skipped count other than 0 rejects the fit, as does any non-finite coefficient below.
  if (!h || skipped != 0) return nullptr;
  for (int32_t k = 0; k < 8; ++k) {
    if (!std::isfinite(h->data[k])) return nullptr;
  }
  return h.release();
}

int32_t applyHomography(const FloatMatrix* h, float x, float y, float* outX, float* outY) {
  if (!isHomography(h)) return 0;
  const float* c = h->data;
  // Evaluated in double. A near-zero or NaN w means the point maps toward infinity, so it is
  // refused.
  const double w = double(c[6]) * x + double(c[7]) * y + 1.0;
  if (!(std::fabs(w) >= kMinDenominator)) return 0;
  const double mappedX = (double(c[0]) * x + double(c[1]) * y + c[2]) / w;
  const double mappedY = (double(c[3]) * x + double(c[4]) * y + c[5]) / w;
  if (!fitsFloat(mappedX) || !fitsFloat(mappedY)) return 0;
  *outX = float(mappedX);
  *outY = float(mappedY);
  return 1;
}

int32_t inverseHomographyPoint(const FloatMatrix* h, float x, float y, float* u, float* v) {
  if (!isHomography(h)) return 0;
  const float* c = h->data;
  // Multiplying out x(h6 u + h7 v + 1) = h0 u + h1 v + h2, and the same for y, gives a 2 x 2
  // linear system in u and v, solved here by Cramer's rule.
  const double a11 = double(c[0]) - double(x) * c[6];
  const double a12 = double(c[1]) - double(x) * c[7];
  const double a21 = double(c[3]) - double(y) * c[6];
  const double a22 = double(c[4]) - double(y) * c[7];
  const double b1 = double(x) - c[2];
  const double b2 = double(y) - c[5];
  const double det = a11 * a22 - a12 * a21;
  if (!(std::fabs(det) >= kMinDenominator)) return 0;
  const double mappedU = (b1 * a22 - a12 * b2) / det;
  const double mappedV = (a11 * b2 - a21 * b1) / det;
  // Range-checked before the float casts, as in applyHomography.
  if (!fitsFloat(mappedU) || !fitsFloat(mappedV)) return 0;
  *u = float(mappedU);
  *v = float(mappedV);
  return 1;
}

}  // namespace ridgel
