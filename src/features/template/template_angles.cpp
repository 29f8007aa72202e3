// Rounding and angle functions shared by the template geometry and the matcher.
#include "features/template/template_angles.h"

#include <cmath>

namespace ridgel {
namespace {
// Exactly 180 / pi, unlike kSegmentDegreesPerRadian.
constexpr double kDegreesPerRadian = 57.29577951308232;
}

int arredonda(double v) {
  const double magnitude = std::fabs(v);
  double whole = std::trunc(magnitude);
  if (magnitude - whole > 0.5) whole += 1.0;
  const int r = static_cast<int>(whole);
  return v < 0 ? -r : r;
}

int anguloEntreCoordenadas(double x1, double y1, double x2, double y2) {
  // Any vertical pair, coincident points included, gives 90 whichever point is higher.
  if (x1 == x2) return 90;
  int a = arredonda(std::atan2(y1 - y2, x1 - x2) * kDegreesPerRadian);
  if (a < 0) a += 360;
  return a;
}

int anguloEntrePontos(const int16_t p1[2], const int16_t p2[2]) {
  return anguloEntreCoordenadas(p1[0], p1[1], p2[0], p2[1]);
}

int anguloEntreInteiros(int x1, int y1, int x2, int y2) {
  return anguloEntreCoordenadas(x1, y1, x2, y2);
}

// a flips the image y axis. (-1, -1) gives s = 45 and, since dx < 0, 135; (1, 1) gives s = -45,
// then 315.
double polarAngleDegrees(double dx, double dy) {
  const double a = -dy;
  const double r = std::sqrt(a * a + dx * dx);
  if (r == 0) return 0;
  const double s = std::asin(a / r) * kDegreesPerRadian;
  if (dx < 0) return 180 - s;
  if (s < 0) return s + 360;
  return s;
}

}  // namespace ridgel
