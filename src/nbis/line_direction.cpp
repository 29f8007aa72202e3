// Line angles and full-circle directions between two pixels.
#include "nbis/line_direction.h"

#include <cmath>

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

namespace {

// Deltas under this (in pixels) on both axes give angle 0 (MIN_SLOPE_DELTA).
constexpr double kMinSlopeDelta = 0.5;

}  // namespace

double squared_distance(int x1, int y1, int x2, int y2) {
  const double dx = static_cast<double>(x1 - x2);
  const double dy = static_cast<double>(y1 - y2);
  return dx * dx + dy * dy;
}

double angle2line(int fx, int fy, int tx, int ty) {
  const double dy = static_cast<double>(fy - ty);
  const double dx = static_cast<double>(tx - fx);
  if (std::fabs(dx) < kMinSlopeDelta && std::fabs(dy) < kMinSlopeDelta) return 0.0;
  return std::atan2(dy, dx);
}

int line2direction(int fx, int fy, int tx, int ty, int ndirs) {
  constexpr double kTwoPi = kPi * 2.0;
  // Swapping the axes and the ends turns "0 = right, counter-clockwise" into
  // "0 = up, clockwise".
  double theta = angle2line(ty, tx, fy, fx);
  theta = std::fmod(theta + kTwoPi, kTwoPi);
  const int full_ndirs = ndirs << 1;
  theta *= static_cast<double>(full_ndirs) / kTwoPi;
  theta = trunc_dbl_precision(theta, kTruncScale);
  return sround(theta) % full_ndirs;
}

}  // namespace ridgel::nbis
