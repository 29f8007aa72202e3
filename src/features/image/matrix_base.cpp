// Checked element counts for the extractor's rasters and matrices.
#include "features/image/matrix_base.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace ridgel {

std::size_t matrixArea(int width, int height, std::size_t elementSize) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative matrix size");
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // Keep the byte size representable in ptrdiff_t, as every container needs.
  const uint64_t limit =
      static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / elementSize;
  if (count > limit) throw std::bad_alloc();
  return static_cast<std::size_t>(count);
}

}  // namespace ridgel
