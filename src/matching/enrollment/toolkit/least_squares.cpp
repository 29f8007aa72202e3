// Least squares through the sweep operator on the cross-product matrix.
#include <cmath>
#include <vector>

#include "matching/enrollment/toolkit/float_matrix.h"
#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {
namespace {

constexpr double kSmallestPivot = 1e-10;

// Sweeps pivot k of the n x n matrix whose row i starts at m + i * stride.
template <typename T>
bool sweep(T* m, int32_t n, int32_t stride, int32_t k) {
  T* rowK = m + static_cast<size_t>(k) * stride;
  const T p = rowK[k];
  if (std::fabs(static_cast<double>(p)) < kSmallestPivot) return false;
  for (int32_t j = 0; j < n; ++j) rowK[j] /= p;
  for (int32_t i = 0; i < n; ++i) {
    if (i == k) continue;
    T* rowI = m + static_cast<size_t>(i) * stride;
    const T q = rowI[k];
    for (int32_t j = 0; j < n; ++j) rowI[j] -= rowK[j] * q;
    rowI[k] = -q / p;
  }
  rowK[k] = static_cast<T>(1) / p;
  return true;
}

}  // namespace

int32_t sweepPivot(FloatMatrix* matrix, int32_t k) {
  if (matrix == nullptr || matrix->width != matrix->height || k < 0 || k >= matrix->width) return 0;
  return sweep(matrix->data, matrix->width, matrix->width, k) ? 1 : 0;
}

FloatMatrix* solveLeastSquares(const FloatMatrix* a, const FloatMatrix* b, int32_t* skippedPivots) {
  if (skippedPivots != nullptr) *skippedPivots = 0;
  if (a == nullptr || b == nullptr || b->width != 1 || a->height != b->height || a->width < 1 ||
      a->width >= 4096) {
    return nullptr;
  }
  const int32_t n = a->width;
  const int32_t size = n + 1;
  // The cross-product matrix of [A | b]; it is kept and swept in double so
  // that fits on pixel coordinates (sums of squares in the millions) keep
  // their digits.
  std::vector<double> cross(static_cast<size_t>(size) * size);
  auto column = [&](int32_t row, int32_t c) -> long double {
    return c < n ? a->rows[row][c] : b->rows[row][0];
  };
  for (int32_t i = 0; i < size; ++i) {
    for (int32_t j = i; j < size; ++j) {
      long double sum = 0.0L;
      for (int32_t r = 0; r < a->height; ++r) sum += column(r, i) * column(r, j);
      cross[static_cast<size_t>(i) * size + j] = static_cast<double>(sum);
      cross[static_cast<size_t>(j) * size + i] = static_cast<double>(sum);
    }
  }
  int32_t skipped = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (!sweep(cross.data(), size, size, k)) ++skipped;
  }
  if (skippedPivots != nullptr) *skippedPivots = skipped;
  FloatMatrix* x = newFloatMatrix(1, n);
  if (x == nullptr) return nullptr;
  for (int32_t i = 0; i < n; ++i) x->rows[i][0] = static_cast<float>(cross[static_cast<size_t>(i) * size + n]);
  return x;
}

}  // namespace ridgel
