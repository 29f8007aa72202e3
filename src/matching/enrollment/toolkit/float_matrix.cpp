// Float and 32-bit integer matrices.
#include "matching/enrollment/toolkit/float_matrix.h"

#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {

using toolkit_detail::elementCount;

FloatMatrix* newFloatMatrix(int32_t width, int32_t height) {
  // Null for negative sizes or for more than kMaxRasterPixels elements.
  return toolkit_detail::newGrid<FloatMatrix>(width, height);
}

void freeFloatMatrix(FloatMatrix* matrix) { toolkit_detail::freeGrid(matrix); }

// All width x height elements are set, and an empty matrix also returns 1.
int32_t fillFloatMatrix(FloatMatrix* matrix, float value) {
  if (matrix == nullptr) return 0;
  const size_t n = elementCount(*matrix);
  for (size_t i = 0; i < n; ++i) matrix->data[i] = value;
  return 1;
}

float argmaxFloatMatrix(const FloatMatrix* matrix, int32_t* column, int32_t* row) {
  // An empty matrix is one with zero width or zero height.
  if (matrix == nullptr || elementCount(*matrix) == 0) {
    if (column != nullptr) *column = -1;
    if (row != nullptr) *row = -1;
    return 0.0f;
  }
  const size_t n = elementCount(*matrix);
  size_t best = 0;
  // The strict comparison keeps the first maximum in row-major order.
  for (size_t i = 1; i < n; ++i) {
    if (matrix->data[i] > matrix->data[best]) best = i;
  }
  // The flat index is split by width; with width 4, index 9 is column 1, row 2.
  if (column != nullptr) *column = static_cast<int32_t>(best % static_cast<size_t>(matrix->width));
  if (row != nullptr) *row = static_cast<int32_t>(best / static_cast<size_t>(matrix->width));
  return matrix->data[best];
}

float maxFloatMatrix(const FloatMatrix* matrix) { return argmaxFloatMatrix(matrix, nullptr, nullptr); }

FloatMatrix* multiplyFloatMatrices(const FloatMatrix* a, const FloatMatrix* b) {
  if (a == nullptr || b == nullptr || a->width != b->height) return nullptr;
  // The result has B's width as columns and A's height as rows.
  FloatMatrix* out = newFloatMatrix(b->width, a->height);
  if (out == nullptr) return nullptr;
  for (int32_t i = 0; i < a->height; ++i) {
    for (int32_t j = 0; j < b->width; ++j) {
      // Each element is accumulated in long double and rounded to float only once.
      long double sum = 0.0L;
      for (int32_t k = 0; k < a->width; ++k) {
        sum += static_cast<long double>(a->rows[i][k]) * b->rows[k][j];
      }
      out->rows[i][j] = static_cast<float>(sum);
    }
  }
  return out;
}

Raster32* newRaster32(int32_t width, int32_t height) {
  return toolkit_detail::newGrid<Raster32>(width, height);
}

void freeRaster32(Raster32* matrix) { toolkit_detail::freeGrid(matrix); }

// Negative x or y clip the source's left or top part; whatever passes the destination's edge is
// dropped.
int32_t pasteRaster32(Raster32* destination, const Raster32* source, int32_t x, int32_t y) {
  return toolkit_detail::pasteGrid(destination, source, x, y);
}

// The bounds are half-open: x1 and y1 are excluded, so x0 == x1 gives an empty width.
Raster32* cropRaster32(const Raster32* matrix, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  return toolkit_detail::cropGrid(matrix, x0, x1, y0, y1);
}

Raster32* transposeRaster32(const Raster32* matrix) { return toolkit_detail::transposeGrid(matrix); }

}  // namespace ridgel
