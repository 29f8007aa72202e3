// Separable area-weighted resampler: a list of horizontal stretches cut at
// every source and destination pixel edge, walked again vertically row by
// row while the destination rows are accumulated.
#include "features/image/resample_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ridgel {

namespace {

// One stretch of a source row or column between two consecutive edges.
struct Stretch {
  double length;           // in source pixels
  int source;              // source index, relative to the window
  int destination;         // destination index
  double end;              // position of the stretch's end inside its source pixel, 0..1
  bool closesDestination;  // the stretch ends a destination pixel
};

// Cuts 0..sourceSize at every source pixel edge (the integers) and every
// destination pixel edge (multiples of scale). A destination edge that falls
// within the tolerance past a source edge closes both pixels at once. The
// walk stops after exactly destinationSize destination pixels, the last of
// which ends at sourceSize, so rounding can never add a stretch past either
// end. At most sourceSize + destinationSize stretches.
//
// A stretch's `end` is where it ends inside its source pixel: the fraction
// reached when a destination edge cuts the pixel, 1 when the stretch runs to
// the pixel's right edge (also when a destination edge falls on it; reading
// 0 there would fall back to the pixel's own value and zigzag an enlarged
// ramp).
std::vector<Stretch> cutStretches(int sourceSize, int destinationSize, double scale) {
  std::vector<Stretch> stretches;
  stretches.reserve(static_cast<std::size_t>(sourceSize) + destinationSize);
  double position = 0.0;
  int j = 0;
  int k = 0;
  while (k < destinationSize) {
    const double d = (k + 1 == destinationSize) ? sourceSize : (k + 1) * scale;
    const double e = j + 1.0;
    if (e + kResampleEdgeTolerance >= d) {
      stretches.push_back({d - position, j, k, std::clamp(d - j, 0.0, 1.0), true});
      position = d;
      ++k;
      if (d >= e && j + 1 < sourceSize) ++j;
    } else {
      stretches.push_back({e - position, j, k, 1.0, false});
      position = e;
      ++j;
    }
  }
  return stretches;
}

// Resampling state of one call: the window, the horizontal stretches and the
// horizontally combined rows.
class Resampler {
 public:
  Resampler(const uint8_t* window, std::size_t stride, int sourceWidth, int destinationWidth,
            double scaleX)
      : window_(window),
        stride_(stride),
        sourceWidth_(sourceWidth),
        interpolateX_(scaleX < 1.0),
        stretches_(cutStretches(sourceWidth, destinationWidth, scaleX)),
        cachedRows_{-1, -1},
        combined_{std::vector<double>(destinationWidth), std::vector<double>(destinationWidth)} {}

  // Row r of the window combined horizontally: for each destination column,
  // the sum of stretch length x horizontal sample over its stretches. The two
  // most recently requested rows are kept, so a returned row stays valid
  // through the next call.
  const std::vector<double>& combinedRow(int r) {
    for (int slot = 0; slot < 2; ++slot) {
      if (cachedRows_[slot] == r) {
        lastUsed_ = slot;
        return combined_[slot];
      }
    }
    // Replace the row used less recently, so that the row returned by the
    // previous call stays valid.
    const int slot = 1 - lastUsed_;
    lastUsed_ = slot;
    std::vector<double>& out = combined_[slot];
    std::fill(out.begin(), out.end(), 0.0);
    const uint8_t* src = window_ + static_cast<std::size_t>(r) * stride_;
    for (const Stretch& p : stretches_) {
      double sample = src[p.source];
      if (interpolateX_) {
        const int next = std::min(p.source + 1, sourceWidth_ - 1);
        sample = (1.0 - p.end) * src[p.source] + p.end * src[next];
      }
      out[p.destination] += p.length * sample;
    }
    cachedRows_[slot] = r;
    return out;
  }

 private:
  const uint8_t* window_;
  std::size_t stride_;
  int sourceWidth_;
  bool interpolateX_;
  std::vector<Stretch> stretches_;
  int cachedRows_[2];
  std::vector<double> combined_[2];
  int lastUsed_ = 1;
};

bool validRectangle(PixelPoint topLeft, PixelPoint bottomRight) {
  return topLeft.x >= 0 && topLeft.y >= 0 && bottomRight.x >= topLeft.x &&
         bottomRight.y >= topLeft.y;
}

}  // namespace

int resampleRegion(uint8_t* destination, const uint8_t* source, PixelPoint destinationTopLeft,
                   PixelPoint destinationBottomRight, PixelPoint sourceTopLeft,
                   PixelPoint sourceBottomRight, uint16_t sourceStride) {
  if (!validRectangle(destinationTopLeft, destinationBottomRight) ||
      !validRectangle(sourceTopLeft, sourceBottomRight) || sourceBottomRight.x >= sourceStride) {
    return 0;
  }
  const int sourceWidth = sourceBottomRight.x - sourceTopLeft.x + 1;
  const int sourceHeight = sourceBottomRight.y - sourceTopLeft.y + 1;
  const int destinationWidth = destinationBottomRight.x - destinationTopLeft.x + 1;
  const int destinationHeight = destinationBottomRight.y - destinationTopLeft.y + 1;
  const double scaleX = static_cast<double>(sourceWidth) / destinationWidth;
  const double scaleY = static_cast<double>(sourceHeight) / destinationHeight;
  const double area = scaleX * scaleY;
  const bool interpolateY = scaleY < 1.0;

  const uint8_t* window = pixelOffset(source, sourceTopLeft, 0, sourceStride);
  Resampler rows(window, sourceStride, sourceWidth, destinationWidth, scaleX);
  std::vector<double> accumulator(destinationWidth, 0.0);

  for (const Stretch& stretch : cutStretches(sourceHeight, destinationHeight, scaleY)) {
    const std::vector<double>& current = rows.combinedRow(stretch.source);
    if (interpolateY) {
      const std::vector<double>& next =
          rows.combinedRow(std::min(stretch.source + 1, sourceHeight - 1));
      const double fy = stretch.end;
      for (int k = 0; k < destinationWidth; ++k) {
        accumulator[k] += stretch.length * ((1.0 - fy) * current[k] + fy * next[k]);
      }
    } else {
      for (int k = 0; k < destinationWidth; ++k) accumulator[k] += stretch.length * current[k];
    }
    if (stretch.closesDestination) {
      uint8_t* out = destination + static_cast<std::size_t>(stretch.destination) * destinationWidth;
      for (int k = 0; k < destinationWidth; ++k) {
        const double value = std::trunc(accumulator[k] / area + kResampleTruncationSlack);
        out[k] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
      }
      std::fill(accumulator.begin(), accumulator.end(), 0.0);
    }
  }
  return 1;
}

const uint8_t* pixelOffset(const uint8_t* base, PixelPoint point, int rowOffset,
                           std::size_t stride) {
  const std::ptrdiff_t rowIndex = static_cast<std::ptrdiff_t>(point.y) + rowOffset;
  return base + rowIndex * static_cast<std::ptrdiff_t>(stride) + point.x;
}

void copyRow(uint8_t* destination, const uint8_t* source, PixelPoint point, int rowOffset,
             std::size_t stride) {
  std::memcpy(destination, pixelOffset(source, point, rowOffset, stride), stride);
}

}  // namespace ridgel
