// ComplexMatrix construction, fill and transposition.
#include "features/image/complex_matrix.h"

#include <algorithm>
#include <utility>

namespace ridgel {

ComplexMatrix::ComplexMatrix(int width, int height)
    : width_(width), height_(height), elements_(matrixArea(width, height, sizeof(Element))) {}

void ComplexMatrix::fill(double re, double im) {
  std::fill(elements_.begin(), elements_.end(), Element(re, im));
}

ComplexMatrix ComplexMatrix::transposed() const {
  // The result is height_ wide and width_ high, so element (x, y) lands at (y, x).
  ComplexMatrix out(height_, width_);
  for (int y = 0; y < height_; ++y) {
    const Element* src = row(y);
    for (int x = 0; x < width_; ++x) out.at(y, x) = src[x];
  }
  return out;
}

bool ComplexMatrix::transposeInPlace() {
  if (width_ != height_) return false;
  for (int y = 0; y < height_; ++y) {
    // Only pairs with x > y are visited, so each off-diagonal pair is swapped once and the
    // diagonal stays put; visiting every pair would swap each one back.
    for (int x = y + 1; x < width_; ++x) std::swap(at(x, y), at(y, x));
  }
  return true;
}

}  // namespace ridgel
