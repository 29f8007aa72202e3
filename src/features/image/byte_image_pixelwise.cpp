// ByteImage operations that map each pixel on its own: inversion,
// thresholds, normalisations and the two-image combinations.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "features/image/byte_image.h"

namespace ridgel {

namespace {

// The reference level of stretchAbove: pixels at this level gain `gain`.
constexpr int kStretchReference = 200;

// Truncates nothing; clamps any signed 64-bit value to 0..255, so 300 becomes 255 and -4 becomes 0
// before the narrowing cast.
uint8_t clampToByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

}  // namespace

void ByteImage::invert() {
  for (uint8_t& p : pixels_) p = static_cast<uint8_t>(255 - p);
}

void ByteImage::replaceValue(uint8_t from, uint8_t to) {
  std::replace(pixels_.begin(), pixels_.end(), from, to);
}

// Strictly greater: a pixel equal to t becomes 0. A t below 0 turns every pixel to 255, and a t of
// 255 or more turns every pixel to 0.
void ByteImage::threshold(int t) {
  for (uint8_t& p : pixels_) p = p > t ? 255 : 0;
}

void ByteImage::normaliseMinMax() {
  const int lo = minValue();
  const int hi = maxValue();
  // A flat image (including an empty one, if minValue and maxValue agree there) is left as it is
  // rather than dividing by zero.
  if (hi == lo) return;
  // Integer division truncates. With lo 10, hi 60 and p 35: 25 * 255 / 50 = 127; lo maps to 0 and
  // hi to 255.
  for (uint8_t& p : pixels_) p = static_cast<uint8_t>((p - lo) * 255 / (hi - lo));
}

void ByteImage::normaliseMeanVariance(double targetMean, double targetVariance) {
  if (pixels_.empty()) return;
  const double m = mean();
  const double sd = stdDev();
  const double variance = sd * sd;
  for (uint8_t& p : pixels_) {
    const double diff = p - m;
    // d is the pixel's distance from the mean rescaled to the target spread, sqrt(targetVariance)
    // * |diff| / sd. With m 100, sd 20, targetMean 128, targetVariance 100 and p 120: d = sqrt(100
    // * 400 / 400) = 10, so v = 138. A zero variance sends every pixel to targetMean.
    const double d = variance > 0.0 ? std::sqrt(targetVariance * diff * diff / variance) : 0.0;
    // A pixel exactly at the mean takes the minus branch, but its d is 0, so it still lands on
    // targetMean.
    const double v = p > m ? targetMean + d : targetMean - d;
    p = static_cast<uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0));
  }
}

void ByteImage::stretchAbove(int gain, int floor) {
  // With floor 100, span is 100, and the reference level 200 then gains exactly `gain`.
  const int64_t span = kStretchReference - static_cast<int64_t>(floor);
  if (span == 0) return;
  for (uint8_t& p : pixels_) {
    // Pixels at or below floor are never changed.
    if (p <= floor) continue;
    const int64_t d = p;
    // The gain grows linearly with the distance above floor. With floor 100, gain 50 and p 150:
    // 150 + 50 * 50 / 100 = 175; p 200 gives 250, and p 240 gives 260, which is clamped to 255.
    p = clampToByte(d + (d - floor) * gain / span);
  }
}

bool ByteImage::markNonzero(const ByteImage& other) {
  // Returns false before touching any pixel when sameSize fails; the same holds for the other
  // two-image methods below.
  if (!sameSize(other)) return false;
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    if (other.pixels_[i] != 0) pixels_[i] = 255;
  }
  return true;
}

bool ByteImage::copyWhere(const ByteImage& source, const ByteImage& mask) {
  if (!sameSize(source) || !sameSize(mask)) return false;
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    // Only a mask value of exactly 255 selects the source pixel; other nonzero mask values leave
    // this pixel unchanged.
    if (mask.pixels_[i] == 255) pixels_[i] = source.pixels_[i];
  }
  return true;
}

bool ByteImage::addSaturating(const ByteImage& other) {
  if (!sameSize(other)) return false;
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    // The bytes are promoted to int, so 200 + 100 is computed as 300 and clamped to 255 instead of
    // wrapping.
    pixels_[i] = clampToByte(pixels_[i] + other.pixels_[i]);
  }
  return true;
}

std::optional<ByteImage> ByteImage::bothEqual(const ByteImage& other, uint8_t v) const {
  if (!sameSize(other)) return std::nullopt;
  ByteImage out(width_, height_);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    out.pixels_[i] = (pixels_[i] == v && other.pixels_[i] == v) ? 255 : 0;
  }
  return out;
}

std::optional<ByteImage> ByteImage::absDifference(const ByteImage& other) const {
  if (!sameSize(other)) return std::nullopt;
  ByteImage out(width_, height_);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    // The int promotion makes 10 - 250 equal to -240 before abs, so the result is 240.
    out.pixels_[i] = static_cast<uint8_t>(std::abs(pixels_[i] - other.pixels_[i]));
  }
  return out;
}

std::optional<ByteImage> ByteImage::subtractSaturating(const ByteImage& other) const {
  if (!sameSize(other)) return std::nullopt;
  ByteImage out(width_, height_);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    // A negative difference clamps to 0, so 10 - 250 gives 0 here rather than 240 as in
    // absDifference.
    out.pixels_[i] = clampToByte(pixels_[i] - other.pixels_[i]);
  }
  return out;
}

std::optional<ByteImage> ByteImage::subImage(int x0, int x1, int y0, int y1) const {
  // The ranges are half-open; x0 == x1 or y0 == y1 is accepted and gives an empty image.
  if (x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 > width_ || y1 > height_) return std::nullopt;
  ByteImage out(x1 - x0, y1 - y0);
  // Copies one row segment at a time, columns x0..x1 - 1 of row y into row y - y0 of out.
  for (int y = y0; y < y1; ++y) std::copy(row(y) + x0, row(y) + x1, out.row(y - y0));
  return out;
}

}  // namespace ridgel
