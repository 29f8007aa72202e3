// Rasterising polylines into template curves, and the operations on the
// curve points' link fields.
#include "features/template/template_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "features/template/point_link_ops.h"

namespace ridgel {

// Linear scan over the used points, so each append costs time in proportion to the curve's length.
bool TemplateCurve::hasPosition(int x, int y) const {
  for (int i = 0; i < used(); ++i) {
    if (points[i].x == x && points[i].y == y) return true;
  }
  return false;
}

// A negative count is treated as 0. The resize drops any entries beyond count before the push, so
// points and count agree afterwards. Only index and curveId are overwritten; the links in p are
// kept.
void TemplateCurve::appendUnique(CurvePoint p) {
  const int n = std::max(used(), 0);
  if (n >= kMaxPoints || hasPosition(p.x, p.y)) return;
  p.index = static_cast<int16_t>(n);
  p.curveId = static_cast<int16_t>(id);
  points.resize(n);
  points.push_back(p);
  count = n + 1;
}

// On success the stored point, now carrying its index and curveId, is copied back into the
// caller's p.
int TemplateCurve::addPoint(CurvePoint& p) {
  if (used() >= kMaxPoints || hasPosition(p.x, p.y)) return 0;
  appendUnique(p);
  p = points[count - 1];
  return 1;
}

void TemplateCurve::appendSegment(const CurvePoint& from, const CurvePoint& to) {
  // A run with equal endpoints adds nothing, not even `from`.
  if (from.x == to.x && from.y == to.y) return;
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double theta = std::atan2(dx, dy);
  const double length = std::sqrt(dx * dx + dy * dy);
  const double sx = std::sin(theta), cy = std::cos(theta);
  appendUnique(from);
  int previousX = from.x, previousY = from.y;
  for (int t = 1; t <= length; ++t) {
    const int x = static_cast<int>(from.x + t * sx);
    const int y = static_cast<int>(from.y + t * cy);
    // Repeats of the previous step are skipped before the full scan. From (0, 0) to (0, 3): theta
    // = 0, the steps are (0, 1), (0, 2), (0, 3), and `to` is then refused as a repeat.
    if (x == previousX && y == previousY) continue;
    previousX = x;
    previousY = y;
    CurvePoint step;
    step.x = static_cast<int16_t>(x);
    step.y = static_cast<int16_t>(y);
    appendUnique(step);
  }
  appendUnique(to);
}

// Existing points are kept; the runs are appended after them.
void TemplateCurve::fromPolyline(const PolylinePoint* store, int first, int last) {
  for (int i = first + 1; i <= last; ++i) {
    CurvePoint from, to;
    from.x = store[i - 1].x;
    from.y = store[i - 1].y;
    to.x = store[i].x;
    to.y = store[i].y;
    appendSegment(from, to);
  }
}

void TemplateCurve::resetLinks() { point_links::resetAll(points.data(), used()); }

void TemplateCurve::dropLinkId(int linkId) { point_links::dropId(points.data(), used(), linkId); }

// Only the link sides change; the point order stays.
void TemplateCurve::reverse() {
  for (int i = 0; i < used(); ++i) {
    std::swap(points[i].linkA, points[i].linkB);
    std::swap(points[i].hasLinkA, points[i].hasLinkB);
  }
}

// Works on count, not used().
bool TemplateCurve::windowOutside(int i, int r) const {
  return point_links::windowOutside(i, r, count);
}

int TemplateCurve::countLinkedPoints() const { return point_links::countLinked(points.data(), used()); }

void TemplateCurve::collectLinkIds(std::set<int>& ids) const {
  point_links::collectIds(points.data(), used(), ids);
}

void TemplateCurve::pruneRareLinkIds(int n) { point_links::pruneRare(points.data(), used(), n); }

// The set is cleared first.
void TemplateCurve::collectNeighbourIds(std::set<int>& ids) const {
  ids.clear();
  for (int i = 0; i < used(); ++i) {
    if (points[i].hasLinkA) ids.insert(points[i].linkA.curve);
    if (points[i].hasLinkB) ids.insert(points[i].linkB.curve);
  }
}

}  // namespace ridgel
