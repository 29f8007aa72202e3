// IntMatrix: a raster of int32 elements for orientation, Poincare and
// ridge-map working images, with integer convolution and gradient magnitudes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "features/image/matrix_base.h"
#include "features/image/neighbours.h"

namespace ridgel {

// A width x height matrix of int32, rows back to back; element (x, y) is
// row(y)[x]. Copying copies the elements. Not thread-safe.
class IntMatrix : public MatrixBase {
 public:
  IntMatrix() = default;
  // Elements start at 0 (callers must not rely on any value). Throws
  // std::invalid_argument for a negative side, std::bad_alloc when too large.
  IntMatrix(int width, int height);
  IntMatrix(int width, int height, int32_t value);

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  int32_t* data() { return elements_.data(); }
  const int32_t* data() const { return elements_.data(); }
  // REQUIRES: 0 <= y < height().
  int32_t* row(int y) { return elements_.data() + static_cast<std::size_t>(y) * width_; }
  const int32_t* row(int y) const {
    return elements_.data() + static_cast<std::size_t>(y) * width_;
  }
  // REQUIRES: contains(x, y).
  int32_t& at(int x, int y) { return row(y)[x]; }
  int32_t at(int x, int y) const { return row(y)[x]; }

  void fill(int32_t value);
  // Text dump: "%4d " per element, a newline per row. Returns false,
  // writing nothing, when the file cannot be opened.
  bool dumpText(const std::string& path) const;

  bool neighbourInside(int direction, PackedPoint p) const;
  PackedPoint neighbourPoint(int direction, PackedPoint p) const;
  // The neighbour's element; 0 outside the matrix or for an unknown direction.
  int32_t neighbourValue(int direction, PackedPoint p) const;

  // In place: element (x, y) becomes the sum over the kernel entries (kx, ky)
  // of this(x + kx - kw / 2, y + ky - kh / 2) x kernel(kx, ky), positions
  // outside skipped, clamped to 0..255 (the kernel is not flipped).
  void convolve(const IntMatrix& kernel);
  // Turns the matrix a quarter turn: new element at row i, column j is the
  // old element at row j, column width - 1 - i. Width and height exchange;
  // four turns restore the matrix.
  void rotate90();
  // Each element becomes clamp(trunc(sqrt((gx^2 + gy^2) / divisor)), 0, 255)
  // with gx the convolution by kernel and gy that by kernel turned once.
  // Returns false, changing nothing, when divisor is not positive.
  bool gradientMagnitude(const IntMatrix& kernel, int divisor);
  // Each element becomes clamp(trunc(sqrt(g0^2 + g1^2 + g2^2 + g3^2)), 0, 255)
  // with gk the convolution by kernel turned k times.
  void gradientMagnitude4(const IntMatrix& kernel);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<int32_t> elements_;
};

}  // namespace ridgel
