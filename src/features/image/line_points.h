// Bresenham walk over the pixels of a straight segment.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace ridgel {

// Calls visit(x, y) for every Bresenham point of the segment (x0, y0)-(x1,
// y1), from (x0, y0) to (x1, y1) inclusive. The walk runs in 64 bits, so
// far-away end points cannot overflow.
template <typename Visit>
void forEachLinePoint(int x0, int y0, int x1, int y1, Visit&& visit) {
  int64_t x = x0;
  int64_t y = y0;
  const int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0);
  const int64_t dy = -std::llabs(static_cast<int64_t>(y1) - y0);
  const int64_t sx = x0 < x1 ? 1 : -1;
  const int64_t sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    visit(x, y);
    if (x == x1 && y == y1) break;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace ridgel
