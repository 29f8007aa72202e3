// Common base of the extractor's rasters and matrices, and the checked size
// arithmetic they share.
#pragma once

#include <cstddef>

namespace ridgel {

// Empty common base of ByteImage, IntMatrix and DoubleMatrix; it holds no
// state and its construction and destruction do nothing.
class MatrixBase {
 protected:
  MatrixBase() = default;
  ~MatrixBase() = default;
};

// Number of elements of a width x height raster, computed in 64 bits.
// Throws std::invalid_argument for a negative side and std::bad_alloc when
// the element count does not fit in memory addressing (elementSize bytes each).
std::size_t matrixArea(int width, int height, std::size_t elementSize);

}  // namespace ridgel
