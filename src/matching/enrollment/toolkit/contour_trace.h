// Contour tracing over an 8- or 16-bit label image. Internal to the toolkit.
#pragma once

#include <cstdint>

#include "matching/enrollment/toolkit/contour.h"
#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/neighbour_access.h"

namespace ridgel {
namespace toolkit_detail {

// Traces the outline of label in image into contour (room for
// kContourCapacity points). False only when memory ran out.
template <typename Image>
bool traceContourIn(const Image& image, int32_t label, ContourPoints* contour) {
  contour->count = 0;
  // Positions are packed in 16 bits per coordinate.
  if (image.width > INT16_MAX || image.height > INT16_MAX) return true;
  GridPtr<Raster16> marks(newRaster16(image.width, image.height));
  if (!marks) return false;
  // Boundary pixels: nonzero with a zero neighbour, or on the frame.
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const bool frame = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
      marks->rows[y][x] = image.rows[y][x] != 0 && (frame || hasNeighbour(image, 0, packPosition(x, y))) ? 1 : 0;
    }
  }
  for (int32_t y = 1; y < image.height - 1; ++y) {
    for (int32_t x = 1; x < image.width - 1; ++x) {
      const PackedPosition start = packPosition(x, y);
      if (marks->rows[y][x] != 1 || !hasNeighbour(image, label, start)) continue;
      marks->rows[y][x] = -1;
      int32_t count = 0;
      contour->points[count++] = ContourPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
      PackedPosition current = start;
      int32_t direction = 3;
      for (;;) {
        const int32_t step = traceStepIn(*marks, image, current, start, label, direction);
        if (step < 0) break;  // closed (-2) or stuck (-1)
        marks->rows[positionY(current)][positionX(current)] = -1;
        current = stepDirection(step, current);
        contour->points[count++] =
            ContourPoint{static_cast<int16_t>(positionX(current)), static_cast<int16_t>(positionY(current))};
        if (count == kContourCapacity) {
          contour->count = count;
          return true;
        }
        direction = wrapDirection(step + 2);
      }
      if (count > kShortestContour) {
        contour->count = count;
        return true;
      }
    }
  }
  return true;
}

}  // namespace toolkit_detail
}  // namespace ridgel
