// ByteImage drawing: frame, disc and clipped lines.
#include <cmath>
#include <cstdlib>

#include "features/image/byte_image.h"
#include "features/image/line_points.h"

namespace ridgel {

void ByteImage::drawFrame(uint8_t v) {
  // Returns early for an empty image. For width or height 1 the same pixels are simply written
  // twice.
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
  // Based on the width only, also for the vertical extent. For width 5 the centre is at 2 and the
  // radius is 3, so only pixels strictly closer than 3 get v.
  const double radius = (width_ - 1) / 2.0 + 1.0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      at(x, y) = std::hypot(x - cx, y - cy) < radius ? v : 0;
    }
  }
}

void ByteImage::drawLine(int x0, int y0, int x1, int y1, uint8_t v) {
  forEachLinePoint(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
    // Each line point is clipped on its own, so the part of a line that crosses the image is drawn
    // even when its ends lie outside.
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      at(static_cast<int>(x), static_cast<int>(y)) = v;
    }
  });
}

}  // namespace ridgel
