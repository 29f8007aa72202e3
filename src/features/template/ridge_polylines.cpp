// Thinning the traced ridges into the template's polyline store.
#include <algorithm>
#include <cmath>

#include "features/template/rd_template.h"
#include "features/template/ridge.h"

namespace ridgel {
namespace {

// Only every tenth point is looked at; a turn of pi/100 or more keeps it.
constexpr int kSimplifyStride = 10;
constexpr double kSimplifyTurn = 0.031415926535897934;

// Direction from a to b as atan(dx / dy), +-pi/2 for a horizontal step.
double stepDirection(const RidgePoint& a, const RidgePoint& b) {
  if (b.y == a.y) return a.x < b.x ? M_PI / 2 : -M_PI / 2;
  return std::atan(static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y));
}

}  // namespace

std::vector<std::pair<int, int>> simplifyRidge(const Ridge& ridge) {
  std::vector<std::pair<int, int>> out;
  const std::vector<RidgePoint>& p = ridge.points;
  const int n = static_cast<int>(p.size());
  if (n == 0) return out;
  out.emplace_back(p[0].x, p[0].y);
  // A ridge of ten points or fewer has no tenth point to take a direction
  // from; the loop below would not look at one either.
  if (n > kSimplifyStride) {
    double reference = stepDirection(p[0], p[kSimplifyStride]);
    for (int k = 2; kSimplifyStride * k < n; ++k) {
      const RidgePoint& from = p[kSimplifyStride * (k - 1)];
      const RidgePoint& to = p[kSimplifyStride * k];
      const double direction = stepDirection(from, to);
      if (std::fabs(direction - reference) >= kSimplifyTurn) {
        out.emplace_back(to.x, to.y);
        reference = direction;
      }
    }
  }
  out.emplace_back(p[n - 1].x, p[n - 1].y);
  return out;
}

void RdTemplate::converteCristasEmPolilinhas() {
  pointCount = 0;
  polylineCount = 0;
  if (!ridges) return;
  for (const Ridge& ridge : *ridges) {
    if (pointCount >= kMaxPolylinePoints || polylineCount >= kMaxPolylines) break;
    const std::vector<std::pair<int, int>> kept = simplifyRidge(ridge);
    if (kept.empty()) continue;
    Polyline& line = store->polylines[polylineCount++];
    line.first = pointCount;
    // A ridge that does not fit is cut where the store ends.
    for (const auto& [x, y] : kept) {
      if (pointCount >= kMaxPolylinePoints) break;
      store->points[pointCount++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    line.last = pointCount - 1;
  }
}

}  // namespace ridgel
