// Packed pixel points and the eight neighbour directions shared by ByteImage
// and IntMatrix.
#pragma once

#include <cstdint>

namespace ridgel {

// A pixel point in one 32-bit word: column x in the low 16 bits, row y in the
// high 16 bits, each read back as 0..65535.
using PackedPoint = uint32_t;

constexpr PackedPoint packPoint(int x, int y) {
  return (static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF);
}
constexpr int packedX(PackedPoint p) { return static_cast<int>(p & 0xFFFFu); }
constexpr int packedY(PackedPoint p) { return static_cast<int>(p >> 16); }

// Neighbour directions; rows grow downwards.
enum NeighbourDirection : int {
  kRight = 0,
  kUpRight = 1,
  kUp = 2,
  kUpLeft = 3,
  kLeft = 4,
  kDownLeft = 5,
  kDown = 6,
  kDownRight = 7,
};
constexpr int kNeighbourDirections = 8;

// Column and row step of a direction 0..7. Returns false (steps 0) for any
// other direction.
bool neighbourStep(int direction, int* dx, int* dy);

// True when the neighbour of p in that direction lies inside a width x height
// raster; false for an unknown direction.
bool neighbourInside(int width, int height, int direction, PackedPoint p);

// The packed neighbour of p (a step below 0 wraps to 65535 in its half);
// an unknown direction gives the point (0, 0).
PackedPoint neighbourPoint(int direction, PackedPoint p);

}  // namespace ridgel
