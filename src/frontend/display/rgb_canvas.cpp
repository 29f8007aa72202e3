// The display's drawing primitives. Each loop runs only over the part of a
// shape that can fall inside the image, so the work stays bounded by the
// image size whatever the radius or the coordinates.
#include "frontend/display/rgb_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ridgel {
namespace {

// The largest x >= 0 with x * x <= n (n >= 0, below 2^52).
int64_t isqrtFloor(int64_t n) {
  // The double square root can be one off for large n, so the two loops step x down, then up, to
  // the exact floor; for n = 24 the root gives 4, 4 * 4 <= 24 and 5 * 5 > 24, so 4 is kept.
  int64_t x = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (x > 0 && x * x > n) --x;
  while ((x + 1) * (x + 1) <= n) ++x;
  return x;
}

}  // namespace

// Adds one half and drops the fraction toward zero: 2.5 gives 3, but -2.7 gives trunc(-2.2) = -2.
int roundHalfUpTruncated(double v) { return static_cast<int>(std::trunc(v + 0.5)); }

void RgbCanvas::copyGrey(const unsigned char* grey) {
  // The product is taken in size_t so a large width times height cannot overflow int; grey must
  // hold that many bytes and rgb three times as many.
  const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  unsigned char* out = rgb_;
  for (std::size_t i = 0; i < pixels; ++i, out += 3) {
    out[0] = out[1] = out[2] = grey[i];
  }
}

void RgbCanvas::setPixel(int x, int y, int32_t colour) {
  // Clipping here lets callers pass shapes that lie partly or wholly outside the image.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  unsigned char* p = rgb_ + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)) * 3;
  // For 0xFF00FF the bytes written are 255, 0, 255.
  p[0] = static_cast<unsigned char>((colour >> 16) & 0xFF);
  p[1] = static_cast<unsigned char>((colour >> 8) & 0xFF);
  p[2] = static_cast<unsigned char>(colour & 0xFF);
}

void RgbCanvas::fillDisc(int cx, int cy, int r, int32_t colour) {
  if (r < 0) return;
  // In 64 bits, r * r and cy plus or minus r cannot overflow, and the rows are clipped to the
  // image before any loop runs.
  const int64_t r2 = static_cast<int64_t>(r) * r;
  const int64_t yFrom = std::max<int64_t>(static_cast<int64_t>(cy) - r, 0);
  const int64_t yTo = std::min<int64_t>(static_cast<int64_t>(cy) + r, height_ - 1);
  for (int64_t y = yFrom; y <= yTo; ++y) {
    const int64_t dy = y - cy;
    // Half the row's width is the floor of the root of r² - dy²: r = 3, dy = 2 gives floor(√5) =
    // 2, so x runs from cx - 2 to cx + 2.
    const int64_t half = isqrtFloor(r2 - dy * dy);
    const int64_t xFrom = std::max<int64_t>(cx - half, 0);
    const int64_t xTo = std::min<int64_t>(cx + half, width_ - 1);
    for (int64_t x = xFrom; x <= xTo; ++x) {
      setPixel(static_cast<int>(x), static_cast<int>(y), colour);
    }
  }
}

void RgbCanvas::drawLine(int x1, int y1, int x2, int y2, int32_t colour) {
  const int64_t dx = static_cast<int64_t>(x1) - x2;
  const int64_t dy = static_cast<int64_t>(y1) - y2;
  // When both ends are the same point, nothing is drawn.
  if (dx == 0 && dy == 0) return;
  // Steps along the longer axis so that neighbouring pixels stay joined. Here |dx| > |dy| makes dx
  // nonzero; in the other branch dy is nonzero.
  if (std::llabs(dy) < std::llabs(dx)) {
    const double m = static_cast<double>(dy) / static_cast<double>(dx);
    const double b = y1 - m * x1;
    const int64_t from = std::max<int64_t>(std::min(x1, x2), 0);
    const int64_t to = std::min<int64_t>(std::max(x1, x2), width_ - 1);
    for (int64_t x = from; x <= to; ++x) {
      setPixel(static_cast<int>(x), roundHalfUpTruncated(b + m * static_cast<double>(x)), colour);
    }
  } else {
    const double m = static_cast<double>(dx) / static_cast<double>(dy);
    const double b = x1 - m * y1;
    const int64_t from = std::max<int64_t>(std::min(y1, y2), 0);
    const int64_t to = std::min<int64_t>(std::max(y1, y2), height_ - 1);
    for (int64_t y = from; y <= to; ++y) {
      setPixel(roundHalfUpTruncated(b + m * static_cast<double>(y)), static_cast<int>(y), colour);
    }
  }
}

void RgbCanvas::drawCircle(int cx, int cy, int r, int32_t colour) {
  if (r < 0) return;
  const double r2 = static_cast<double>(r) * r;
  // Offsets i in 0..r for which centre + i or centre - i lies in 0..size-1;
  // the two ranges may overlap, which only sets some pixels twice.
  auto forOffsets = [r](int centre, int size, auto&& draw) {
    const int64_t c = centre;
    // Offsets in the first range keep centre + i inside the image and those in the second keep
    // centre - i inside; each range is clipped to 0..r.
    const int64_t ranges[2][2] = {{-c, size - 1 - c}, {c - (size - 1), c}};
    for (const auto& range : ranges) {
      const int64_t from = std::max<int64_t>(range[0], 0);
      const int64_t to = std::min<int64_t>(range[1], r);
      for (int64_t i = from; i <= to; ++i) draw(static_cast<int>(i));
    }
  };
  forOffsets(cx, width_, [&](int i) {
    // Each offset plots four mirrored points: r = 5, i = 3 gives g = 4. The second pass swaps the
    // axes to cover the arcs that the first pass draws sparsely.
    const int g = roundHalfUpTruncated(std::sqrt(r2 - static_cast<double>(i) * i));
    setPixel(cx + i, cy + g, colour);
    setPixel(cx + i, cy - g, colour);
    setPixel(cx - i, cy + g, colour);
    setPixel(cx - i, cy - g, colour);
  });
  forOffsets(cy, height_, [&](int i) {
    const int g = roundHalfUpTruncated(std::sqrt(r2 - static_cast<double>(i) * i));
    setPixel(cx + g, cy + i, colour);
    setPixel(cx - g, cy + i, colour);
    setPixel(cx + g, cy - i, colour);
    setPixel(cx - g, cy - i, colour);
  });
}

}  // namespace ridgel
