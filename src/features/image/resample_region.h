// Area-weighted resampling of an image rectangle onto another rectangle,
// and the pixel-address helpers of the same module. Thread-safe: no shared
// state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ridgel {

// A pixel position: row y first, then column x.
struct PixelPoint {
  int16_t y;
  int16_t x;
};

// Stretch boundaries closer than this (in source pixels) count as one edge.
constexpr double kResampleEdgeTolerance = 0.0001;
// Added before truncating an output pixel so that rounding noise in the
// accumulated weights cannot turn an exact level k into k - 1.
constexpr double kResampleTruncationSlack = 1e-6;

// Resamples the source rectangle sourceTopLeft..sourceBottomRight (both
// corners inclusive) onto the destination rectangle, separably and weighting
// every source pixel by the area it shares with each destination pixel; a
// direction that enlarges interpolates linearly between neighbouring source
// pixels. `destination` holds exactly the destination rectangle, rows of its
// width back to back; `source` rows are `sourceStride` bytes apart. Returns 1;
// returns 0 without writing when a rectangle is empty or inverted, lies at a
// negative position, or the source rectangle reaches past the stride.
int resampleRegion(uint8_t* destination, const uint8_t* source, PixelPoint destinationTopLeft,
                   PixelPoint destinationBottomRight, PixelPoint sourceTopLeft,
                   PixelPoint sourceBottomRight, uint16_t sourceStride);

// base + (point.y + rowOffset) x stride + point.x.
const uint8_t* pixelOffset(const uint8_t* base, PixelPoint point, int rowOffset,
                           std::size_t stride);

// Copies stride bytes from pixelOffset(source, point, rowOffset, stride)
// into destination.
void copyRow(uint8_t* destination, const uint8_t* source, PixelPoint point, int rowOffset,
             std::size_t stride);

}  // namespace ridgel
