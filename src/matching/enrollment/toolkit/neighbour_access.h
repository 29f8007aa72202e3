// Neighbour access shared by the 8- and 16-bit forms of the neighbourhood
// operations and by contour tracing. Internal to the toolkit.
#pragma once

#include <cstdint>

#include "matching/enrollment/toolkit/neighbourhood.h"

namespace ridgel {
namespace toolkit_detail {

// Reads the neighbour in the direction into value; false when it is outside.
template <typename Grid>
bool neighbourAt(const Grid& grid, int32_t direction, PackedPosition position, int32_t* value) {
  const int32_t d = wrapDirection(direction);
  const int32_t x = positionX(position) + kDirectionDx[d];
  const int32_t y = positionY(position) + kDirectionDy[d];
  if (x < 0 || y < 0 || x >= grid.width || y >= grid.height) return false;
  *value = grid.rows[y][x];
  return true;
}

// Whether a neighbour inside the grid equals value, testing E, NE, ..., SE.
template <typename Grid>
bool hasNeighbour(const Grid& grid, int32_t value, PackedPosition position) {
  for (int32_t d = 0; d < 8; ++d) {
    int32_t v = 0;
    if (neighbourAt(grid, d, position, &v) && v == value) return true;
  }
  return false;
}

// One tracing step over 16-bit marks and an 8- or 16-bit image (see
// traceStep). Turning clockwise from direction 0 goes to 7.
template <typename Image>
int32_t traceStepIn(const Raster16& marks, const Image& image, PackedPosition position,
                    PackedPosition stop, int32_t value, int32_t direction) {
  int32_t d = wrapDirection(direction);
  for (int32_t tries = 0; tries < 8; ++tries, d = wrapDirection(d - 1)) {
    int32_t mark = 0;
    if (!neighbourAt(marks, d, position, &mark)) continue;
    const PackedPosition next = stepDirection(d, position);
    if (next == stop) return -2;
    if (mark > 0 && hasNeighbour(image, value, next)) return d;
  }
  return -1;
}

}  // namespace toolkit_detail
}  // namespace ridgel
