// DoubleMatrix: a raster of doubles for the FFT segmentation windows, with
// element-wise arithmetic and a small linear-algebra kit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "features/image/matrix_base.h"

namespace ridgel {

// A width x height matrix of doubles, rows back to back; element (x, y) is
// row(y)[x] (x the column). Copying copies the elements. Operations that
// combine matrices check their sizes and give nullopt on a mismatch. Not
// thread-safe.
class DoubleMatrix : public MatrixBase {
 public:
  DoubleMatrix() = default;
  // Elements start at 0 (callers must not rely on any value). Throws
  // std::invalid_argument for a negative side, std::bad_alloc when too large.
  DoubleMatrix(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  double* data() { return elements_.data(); }
  const double* data() const { return elements_.data(); }
  // REQUIRES: 0 <= y < height().
  double* row(int y) { return elements_.data() + static_cast<std::size_t>(y) * width_; }
  const double* row(int y) const { return elements_.data() + static_cast<std::size_t>(y) * width_; }
  // REQUIRES: contains(x, y).
  double& at(int x, int y) { return row(y)[x]; }
  double at(int x, int y) const { return row(y)[x]; }

  void fill(double value);
  // Divides every element by value (IEEE rules for a zero value).
  void divideBy(double value);
  // Text dump: "%8.4f" per element, a newline per row. Returns false,
  // writing nothing, when the file cannot be opened.
  bool dumpText(const std::string& path) const;

  // Statistics over all elements; an empty matrix gives 0.
  double maxValue() const;
  double minValue() const;
  double mean() const;
  // Population standard deviation.
  double stdDev() const;
  // Largest element and its position, the first in row-major order; an
  // empty matrix gives 0 at (-1, -1).
  double argMax(int* x, int* y) const;

  // Elements closer than r to the centre (column width / 2, row height / 2)
  // become 0.
  void zeroDisc(double r);
  // Copies other into this with its top-left element at (x, y), clipped.
  void paste(const DoubleMatrix& other, int x, int y);

  DoubleMatrix divided(double value) const;
  DoubleMatrix absolute() const;
  DoubleMatrix transposed() const;
  std::optional<DoubleMatrix> minus(const DoubleMatrix& other) const;
  std::optional<DoubleMatrix> plus(const DoubleMatrix& other) const;
  // this / other element by element, keeping this element where
  // abs(other) < 1e-10.
  std::optional<DoubleMatrix> dividedElementwise(const DoubleMatrix& other) const;
  // Columns x0..x1 - 1 and rows y0..y1 - 1; requires 0 <= x0 <= x1 <= width
  // and 0 <= y0 <= y1 <= height.
  std::optional<DoubleMatrix> subMatrix(int x0, int x1, int y0, int y1) const;

  // The product a x b (a's width must equal b's height); each sum is
  // accumulated in single precision.
  static std::optional<DoubleMatrix> multiply(const DoubleMatrix& a, const DoubleMatrix& b);

  // One Gauss-Jordan sweep on pivot (k, k): returns 1, or 0 without change
  // when the pivot (in single precision) is below 1e-10 in magnitude or k
  // lies outside the matrix.
  int gaussJordanStep(int k);

  // Least-squares solution x (an n x 1 column) of a x = b for an n x n matrix
  // a and an n x 1 column b, through the normal equations. nullopt when the
  // sizes do not fit or the system is singular (a pivot below 1e-10).
  static std::optional<DoubleMatrix> solveLeastSquares(const DoubleMatrix& a,
                                                       const DoubleMatrix& b);

 private:
  bool sameSize(const DoubleMatrix& other) const {
    return width_ == other.width_ && height_ == other.height_;
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<double> elements_;
};

}  // namespace ridgel
