// 2-D float and 32-bit integer matrices of the enrollment module, and a
// least-squares solver built on the sweep operator. A list of n points is an
// n-row, 2-column matrix (x, y). Records follow the toolkit's conventions
// (see raster.h): made and freed by these functions, new results handed to
// the caller, null or 0 on unusable arguments.
#pragma once

#include <cstdint>

namespace ridgel {

struct FloatMatrix {
  int32_t width = 0;   // columns
  int32_t height = 0;  // rows
  float* data = nullptr;
  float** rows = nullptr;  // element (row i, column j) is rows[i][j]
};

struct Raster32 {
  int32_t width = 0;
  int32_t height = 0;
  int32_t* data = nullptr;
  int32_t** rows = nullptr;
};

// New matrix with elements not initialised; null for negative or huge sizes.
FloatMatrix* newFloatMatrix(int32_t width, int32_t height);
void freeFloatMatrix(FloatMatrix* matrix);
int32_t fillFloatMatrix(FloatMatrix* matrix, float value);
// Largest element; 0 for an empty matrix.
float maxFloatMatrix(const FloatMatrix* matrix);
// Largest element, the first one in row-major order, with its column and
// row; an empty matrix gives 0 with column and row -1.
float argmaxFloatMatrix(const FloatMatrix* matrix, int32_t* column, int32_t* row);
// Text dump: "%8.4f " per element, a newline after each row.
int32_t writeFloatMatrixText(const FloatMatrix* matrix, const char* path);
// A's height x B's width product, accumulated in extended precision; null
// unless A's width equals B's height.
FloatMatrix* multiplyFloatMatrices(const FloatMatrix* a, const FloatMatrix* b);
// The sweep operator on pivot k of a square matrix: 1, or 0 and no change
// when |M[k][k]| < 1e-10 (or k is outside the matrix).
int32_t sweepPivot(FloatMatrix* matrix, int32_t k);
// The n x 1 vector x minimising |A x - b|^2 for A of m rows and n columns and
// b of m rows and 1 column. Pivots whose cross-product diagonal is below
// 1e-10 are skipped; their count goes to skippedPivots (when not null), and a
// nonzero count means the system is singular and those unknowns are not
// meaningful. Null for mismatched shapes.
FloatMatrix* solveLeastSquares(const FloatMatrix* a, const FloatMatrix* b,
                               int32_t* skippedPivots = nullptr);

Raster32* newRaster32(int32_t width, int32_t height);
void freeRaster32(Raster32* matrix);
// Copies source into destination at (x, y), clipped.
int32_t pasteRaster32(Raster32* destination, const Raster32* source, int32_t x, int32_t y);
// Columns x0..x1-1 of rows y0..y1-1; null unless the rectangle lies inside.
Raster32* cropRaster32(const Raster32* matrix, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
Raster32* transposeRaster32(const Raster32* matrix);

}  // namespace ridgel
