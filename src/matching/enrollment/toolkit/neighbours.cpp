// Eight-direction stepping and neighbour tests.
#include "matching/enrollment/toolkit/neighbourhood.h"
#include "matching/enrollment/toolkit/neighbour_access.h"

namespace ridgel {

using toolkit_detail::neighbourAt;

// The direction is wrapped first, so 8 means 0 and -1 means 7. The packed result keeps only 16
// bits of each coordinate.
PackedPosition stepDirection(int32_t direction, PackedPosition position) {
  const int32_t d = wrapDirection(direction);
  return packPosition(positionX(position) + kDirectionDx[d], positionY(position) + kDirectionDy[d]);
}

// The neighbour's value is read and discarded; only whether it lies inside matters. A null raster
// gives 0.
int32_t neighbourInside(const Raster* raster, int32_t direction, PackedPosition position) {
  int32_t value = 0;
  return raster != nullptr && neighbourAt(*raster, direction, position, &value) ? 1 : 0;
}

int32_t neighbourInside16(const Raster16* raster, int32_t direction, PackedPosition position) {
  int32_t value = 0;
  return raster != nullptr && neighbourAt(*raster, direction, position, &value) ? 1 : 0;
}

// Both an outside neighbour and a genuine 0 pixel give 0; neighbourInside tells them apart.
int32_t neighbourValue(const Raster* raster, int32_t direction, PackedPosition position) {
  int32_t value = 0;
  return raster != nullptr && neighbourAt(*raster, direction, position, &value) ? value : 0;
}

int32_t neighbourValue16(const Raster16* raster, int32_t direction, PackedPosition position) {
  int32_t value = 0;
  return raster != nullptr && neighbourAt(*raster, direction, position, &value) ? value : 0;
}

int32_t hasNeighbourValue(const Raster* raster, int32_t value, PackedPosition position) {
  // Only the low 8 bits of value are compared, so 256 looks for 0-valued neighbours.
  return raster != nullptr && toolkit_detail::hasNeighbour(*raster, value & 0xFF, position) ? 1 : 0;
}

int32_t hasNeighbourValue16(const Raster16* raster, int32_t value, PackedPosition position) {
  return raster != nullptr && toolkit_detail::hasNeighbour(*raster, value, position) ? 1 : 0;
}

// A null raster gives -1, the same as all directions failing. The stop test comes before the mark
// test, so reaching stop returns -2 whatever its mark.
int32_t traceStep(const Raster16* marks, const Raster* image, PackedPosition position,
                  PackedPosition stop, int32_t value, int32_t direction) {
  if (marks == nullptr || image == nullptr) return -1;
  return toolkit_detail::traceStepIn(*marks, *image, position, stop, value & 0xFF, direction);
}

}  // namespace ridgel
