// DoubleMatrix linear algebra: products, Gauss-Jordan sweeps and least
// squares through the normal equations.
#include <cmath>

#include "features/image/double_matrix.h"

namespace ridgel {

namespace {

// Pivots smaller than this in magnitude mark a singular system.
constexpr double kTinyPivot = 1e-10;

}  // namespace

std::optional<DoubleMatrix> DoubleMatrix::multiply(const DoubleMatrix& a, const DoubleMatrix& b) {
  if (a.width_ != b.height_) return std::nullopt;
  // The result takes b's width and a's height: a 3 x 2 times a 4 x 3 (width x height) gives a 4 x
  // 2.
  DoubleMatrix out(b.width_, a.height_);
  for (int y = 0; y < a.height_; ++y) {
    for (int x = 0; x < b.width_; ++x) {
      float sum = 0.0f;
      // Each product is rounded to float before it is added to a float sum, so results carry
      // single precision even though the elements are double.
      for (int k = 0; k < a.width_; ++k) sum += static_cast<float>(a.at(k, y) * b.at(x, k));
      out.at(x, y) = sum;
    }
  }
  return out;
}

int DoubleMatrix::gaussJordanStep(int k) {
  if (k < 0 || k >= width_ || k >= height_) return 0;
  // The pivot is rounded to float before the size test and the divisions.
  const double p = static_cast<float>(at(k, k));
  // Written as !(>=) so that a NaN pivot is rejected too.
  if (!(std::fabs(p) >= kTinyPivot)) return 0;
  double* pivotRow = row(k);
  for (int x = 0; x < width_; ++x) pivotRow[x] /= p;
  for (int i = 0; i < height_; ++i) {
    if (i == k) continue;
    double* r = row(i);
    const double f = static_cast<float>(r[k]);
    for (int x = 0; x < width_; ++x) r[x] -= f * pivotRow[x];
    // Column k is overwritten with -f / p, and the pivot entry with 1 / p below; this keeps the
    // running inverse in place of the eliminated column.
    r[k] = -f / p;
  }
  pivotRow[k] = 1.0 / p;
  return 1;
}

std::optional<DoubleMatrix> DoubleMatrix::solveLeastSquares(const DoubleMatrix& a,
                                                            const DoubleMatrix& b) {
  const int n = a.width_;
  if (n == 0 || a.height_ != n || b.width_ != 1 || b.height_ != n) return std::nullopt;
  // [a | b], then its normal matrix [a | b]^T [a | b].
  DoubleMatrix augmented(n + 1, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) augmented.at(x, y) = a.at(x, y);
    augmented.at(n, y) = b.at(0, y);
  }
  // The optional always holds a value here, since the transpose is n wide and augmented is n high.
  // The normal matrix is (n + 1) x (n + 1).
  std::optional<DoubleMatrix> normal = multiply(augmented.transposed(), augmented);
  // Only the first n pivots are swept; the last column is left holding the solution.
  for (int k = 0; k < n; ++k) {
    if (normal->gaussJordanStep(k) == 0) return std::nullopt;
  }
  DoubleMatrix solution(1, n);
  // Column n, rows 0..n - 1, of the swept normal matrix is read out as x.
  for (int y = 0; y < n; ++y) solution.at(0, y) = normal->at(n, y);
  return solution;
}

}  // namespace ridgel
