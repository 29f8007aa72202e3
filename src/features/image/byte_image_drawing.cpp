// ByteImage drawing: frame, disc and clipped lines.
#include <cmath>
#include <cstdlib>

#include "features/image/byte_image.h"

namespace ridgel {

void ByteImage::drawFrame(uint8_t v) {
  if (pixels_.empty()) return;
  for (int x = 0; x < width_; ++x) {
    at(x, 0) = v;
    at(x, height_ - 1) = v;
  }
  for (int y = 0; y < height_; ++y) {
    at(0, y) = v;
    at(width_ - 1, y) = v;
  }
}

void ByteImage::fillDisc(uint8_t v) {
  const double cx = (width_ - 1) / 2.0;
  const double cy = (height_ - 1) / 2.0;
  const double radius = (width_ - 1) / 2.0 + 1.0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      at(x, y) = std::hypot(x - cx, y - cy) < radius ? v : 0;
    }
  }
}

void ByteImage::drawLine(int x0, int y0, int x1, int y1, uint8_t v) {
  // Bresenham in 64 bits, so that far-away end points cannot overflow.
  int64_t x = x0;
  int64_t y = y0;
  const int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0);
  const int64_t dy = -std::llabs(static_cast<int64_t>(y1) - y0);
  const int64_t sx = x0 < x1 ? 1 : -1;
  const int64_t sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      at(static_cast<int>(x), static_cast<int>(y)) = v;
    }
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
