// ComplexMatrix: a raster of double-precision complex numbers for the
// frequency-domain windows of the FFT enhancement.
#pragma once

#include <complex>
#include <cstddef>
#include <new>
#include <vector>

#include "features/image/matrix_base.h"

namespace ridgel {

// Allocator of blocks aligned to kAlignment bytes, so that vector
// instructions of a transform library can work on them.
template <typename T>
struct AlignedAllocator {
  using value_type = T;
  static constexpr std::size_t kAlignment = 64;

  AlignedAllocator() = default;
  template <typename U>
  AlignedAllocator(const AlignedAllocator<U>&) {}  // NOLINT: rebinding is implicit

  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kAlignment)));
  }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(kAlignment)); }
  template <typename U>
  bool operator==(const AlignedAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const AlignedAllocator<U>&) const { return false; }
};

// A width x height matrix of complex<double>, rows back to back, the block
// aligned to 64 bytes; element (x, y) is row(y)[x]. Each row is a contiguous
// array that a transform can work on in place. Copying copies the elements.
// Not thread-safe.
class ComplexMatrix : public MatrixBase {
 public:
  using Element = std::complex<double>;

  ComplexMatrix() = default;
  // Elements start at 0 (callers must not rely on any value). Throws
  // std::invalid_argument for a negative side, std::bad_alloc when too large.
  ComplexMatrix(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  Element* data() { return elements_.data(); }
  const Element* data() const { return elements_.data(); }
  // REQUIRES: 0 <= y < height().
  Element* row(int y) { return elements_.data() + static_cast<std::size_t>(y) * width_; }
  const Element* row(int y) const {
    return elements_.data() + static_cast<std::size_t>(y) * width_;
  }
  // REQUIRES: 0 <= x < width(), 0 <= y < height().
  Element& at(int x, int y) { return row(y)[x]; }
  const Element& at(int x, int y) const { return row(y)[x]; }

  // Every element = (re, im).
  void fill(double re, double im);
  // A new matrix with rows and columns exchanged.
  ComplexMatrix transposed() const;
  // Exchanges element (x, y) with (y, x). Returns false, changing nothing,
  // when the matrix is not square.
  bool transposeInPlace();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Element, AlignedAllocator<Element>> elements_;
};

}  // namespace ridgel
