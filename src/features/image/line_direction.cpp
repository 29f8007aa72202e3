// Line angle and direction between two pixel points.
#include "features/image/line_direction.h"

#include <cmath>

namespace ridgel {

namespace {

// Angles are whole degrees: a half turn is 180, a full turn 360 and a quarter turn 90.
constexpr int kHalfTurn = 180;
constexpr int kFullTurn = 360;
constexpr int kQuarterTurn = 90;

}  // namespace

int lineAngle(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return -1;
  if (x1 == x2) return kQuarterTurn;
  if (y1 == y2) return 0;
  const double dy = static_cast<double>(y2) - y1;
  const double dx = static_cast<double>(x2) - x1;
  // Rows grow downwards, so a line rising on screen gives a negative e. For example, (0,0)-(1,-1)
  // gives e = -45, and (0,0)-(1,1) gives e = 45.
  const int e = static_cast<int>(std::lround(std::atan2(dy, dx) * kLineDegreesPerRadian));
  // Folds the direction onto 0..180, counterclockwise on screen: e = -45 gives 45, and e = 45
  // gives 135.
  const int angle = e <= 0 ? -e : kHalfTurn - e;
  // Near-horizontal lines can round to 180: dx = -1000, dy = -1 gives e = -180 and so angle 180,
  // which is reported as 0.
  return angle == kHalfTurn ? 0 : angle;
}

int lineDirection(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return -1;
  const double dy = static_cast<double>(y2) - y1;
  const double dx = static_cast<double>(x2) - x1;
  // Truncation goes toward zero, so -45.7 becomes -45.
  const int degrees = static_cast<int>(std::trunc(std::atan2(dy, dx) * kLineDegreesPerRadian));
  // Moves negative atan2 results, which point upward on screen, into 0..359: (0,0)-(1,-1) gives
  // -45, then 315.
  return (degrees + kFullTurn) % kFullTurn;
}

}  // namespace ridgel
