// Neighbour steps of packed pixel points.
#include "features/image/neighbours.h"

namespace ridgel {

namespace {

// Both tables are indexed by NeighbourDirection. The "up" steps have dy = -1 because rows grow
// downwards, so kUp is (0,-1).
constexpr int kStepX[kNeighbourDirections] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepY[kNeighbourDirections] = {0, -1, -1, -1, 0, 1, 1, 1};

}  // namespace

bool neighbourStep(int direction, int* dx, int* dy) {
  // Any direction outside 0..7 leaves both steps at 0.
  if (direction < 0 || direction >= kNeighbourDirections) {
    *dx = 0;
    *dy = 0;
    return false;
  }
  *dx = kStepX[direction];
  *dy = kStepY[direction];
  return true;
}

bool neighbourInside(int width, int height, int direction, PackedPoint p) {
  int dx = 0;
  int dy = 0;
  if (!neighbourStep(direction, &dx, &dy)) return false;
  // Packed coordinates read back as 0..65535. Column 0 stepping kLeft gives x = -1, which the
  // bounds test below rejects.
  const int x = packedX(p) + dx;
  const int y = packedY(p) + dy;
  return x >= 0 && y >= 0 && x < width && y < height;
}

PackedPoint neighbourPoint(int direction, PackedPoint p) {
  int dx = 0;
  int dy = 0;
  if (!neighbourStep(direction, &dx, &dy)) return packPoint(0, 0);
  // packPoint masks each sum to 16 bits, so stepping left from column 0 stores column 65535.
  return packPoint(packedX(p) + dx, packedY(p) + dy);
}

}  // namespace ridgel
