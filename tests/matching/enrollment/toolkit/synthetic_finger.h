// A synthetic finger for the foreground tests: diagonal dark stripes of
// period 9 inside an ellipse, white (255) around it.
#pragma once

#include <cmath>
#include <cstdint>

#include "matching/enrollment/toolkit/toolkit_test_support.h"

namespace ridgel {
namespace toolkit_test {

inline bool insideEllipse(int32_t x, int32_t y, double cx, double cy, double ax, double ay) {
  const double u = (x - cx) / ax;
  const double v = (y - cy) / ay;
  return u * u + v * v <= 1.0;
}

// width x height image with the ellipse centred, semi-axes ax and ay.
inline RasterPtr syntheticFinger(int32_t width, int32_t height, double ax, double ay) {
  RasterPtr r = filledRaster(width, height, 255);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (!insideEllipse(x, y, width / 2.0, height / 2.0, ax, ay)) continue;
      const int32_t phase = (x + y / 2) % 9;
      r->rows[y][x] = static_cast<uint8_t>(phase < 4 ? 50 : 200);
    }
  }
  return r;
}

inline RasterPtr ellipseMask(int32_t width, int32_t height, double ax, double ay) {
  RasterPtr r = filledRaster(width, height, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (insideEllipse(x, y, width / 2.0, height / 2.0, ax, ay)) r->rows[y][x] = 1;
    }
  }
  return r;
}

}  // namespace toolkit_test
}  // namespace ridgel
