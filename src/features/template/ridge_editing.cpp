// Editing whole ridges: straight runs, inserting, removing, moving and
// reversing points, and the angles between points.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "features/template/point_link_ops.h"
#include "features/template/ridge.h"
#include "features/template/template_angles.h"

namespace ridgel {
namespace {

// The 180 degrees of a direction are split into 16 classes of this width, so 45 degrees falls in
// class 4 and 135 degrees in class 12.
constexpr double kDegreesPerDirectionBin = 11.25;

// Rewrites each point's index from `from` to the end to its vector position, so indices match
// positions again after an insert or erase.
void renumber(std::vector<RidgePoint>& points, std::size_t from) {
  for (std::size_t i = from; i < points.size(); ++i) points[i].index = static_cast<int16_t>(i);
}

}  // namespace

bool isLinked(const RidgePoint& p) { return point_links::isLinked(p); }

// Copies the other point's position, ridge id, index and directionBin into the chosen link and
// sets its flag; an existing link on that side is overwritten.
void linkPointFrom(RidgePoint& p, const RidgePoint& other, bool sideA) {
  RidgeLink& link = sideA ? p.linkA : p.linkB;
  link = {other.x, other.y, other.ridgeId, other.index, other.directionBin};
  (sideA ? p.hasLinkA : p.hasLinkB) = 1;
}

double polarAngle(const RidgePoint& p, const RidgePoint& q) {
  return polarAngleDegrees(q.x - p.x, q.y - p.y);
}

// Only points, id and flag0 are taken; linkedIds, the counters, flag1 and the copied points' own
// ridgeId stay as they were.
void Ridge::assignFrom(const Ridge& other) {
  points = other.points;
  id = other.id;
  flag0 = other.flag0;
}

// theta = atan2(dx, dy) makes (sin, cos) theta the unit step (dx, dy) / length. direction is
// stored unfolded, while degrees of 0 or less get 180 added before the class is taken: a run to
// (3, -3) has direction -45 and class 135 / 11.25 = 12.
void Ridge::appendSegment(const RidgePoint& from, const RidgePoint& to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double theta = std::atan2(dx, dy);
  const double length = std::sqrt(dx * dx + dy * dy);
  double degrees = std::atan2(dy, dx) * 180 / M_PI;
  const int16_t direction = static_cast<int16_t>(degrees);
  if (degrees <= 0) degrees += 180;
  const int16_t bin = static_cast<int16_t>(degrees / kDegreesPerDirectionBin);
  auto add = [&](int x, int y) {
    RidgePoint p;
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    p.direction = direction;
    p.directionBin = bin;
    addPoint(p);
  };
  add(from.x, from.y);
  // Steps t = 1..floor(length) with truncated positions; repeats are refused by addPoint, and `to`
  // is added afterwards since truncation can stop short of it.
  for (int t = 1; t <= length; ++t) {
    add(static_cast<int>(from.x + t * std::sin(theta)), static_cast<int>(from.y + t * std::cos(theta)));
  }
  add(to.x, to.y);
}

// Consecutive runs share an endpoint, which addPoint adds only once; with last <= first the ridge
// is left empty.
void Ridge::fromPolyline(const PolylinePoint* store, int first, int last) {
  points.clear();
  for (int i = first + 1; i <= last; ++i) {
    RidgePoint from, to;
    from.x = store[i - 1].x;
    from.y = store[i - 1].y;
    to.x = store[i].x;
    to.y = store[i].y;
    appendSegment(from, to);
  }
}

// No check against repeated positions, unlike addPoint, and addedPoints is not counted; after =
// size - 1 appends.
bool Ridge::insertAfter(RidgePoint p, int after) {
  if (after < -1 || after >= static_cast<int>(points.size())) return false;
  p.ridgeId = id;
  points.insert(points.begin() + (after + 1), p);
  renumber(points, static_cast<std::size_t>(after + 1));
  return true;
}

// Links in other points that name later indices are not shifted.
void Ridge::removePoint(int i) {
  if (!isValidIndex(i)) return;
  points.erase(points.begin() + i);
  renumber(points, static_cast<std::size_t>(i));
}

// count is clipped at the end: with 10 points, from 7 and count 5, points 7..9 move.
// other.addPoint restamps ridgeId and index, and a point refused there as a repeat is still erased
// here.
void Ridge::transferPoints(int from, int count, Ridge& other) {
  if (&other == this || from < 0 || count <= 0 || !isValidIndex(from)) return;
  const int end = std::min(from + count, static_cast<int>(points.size()));
  for (int i = from; i < end; ++i) other.addPoint(points[i]);
  points.erase(points.begin() + from, points.begin() + end);
  renumber(points, static_cast<std::size_t>(from));
}

// After the order is reversed, each point's A and B links are swapped as well.
void Ridge::reverseOrder() {
  std::reverse(points.begin(), points.end());
  renumber(points, 0);
  reverse();
}

// The sets are separate, so an id linked on both sides counts twice: A ids {2, 3} and B ids {4}
// give 3 - 2 = 1.
int Ridge::countBranches() const {
  std::set<int> a, b;
  for (const RidgePoint& p : points) {
    if (p.hasLinkA) a.insert(p.linkA.ridgeId);
    if (p.hasLinkB) b.insert(p.linkB.ridgeId);
  }
  const int n = static_cast<int>(a.size() + b.size());
  return n < 2 ? 0 : n - 2;
}

void Ridge::resolveLinkIndices(const Ridge& a, const Ridge& b) {
  for (RidgePoint& p : points) {
    for (const bool sideA : {true, false}) {
      uint8_t& has = sideA ? p.hasLinkA : p.hasLinkB;
      RidgeLink& link = sideA ? p.linkA : p.linkB;
      if (!has || link.ridgeId != a.id) continue;
      const int inA = a.indexOfPosition(link.x, link.y);
      // b is searched only when the position is not in a.
      const int inB = inA >= 0 ? -1 : b.indexOfPosition(link.x, link.y);
      if (inA >= 0) {
        link.index = static_cast<int16_t>(inA);
      } else if (inB >= 0) {
        link.ridgeId = b.id;
        link.index = static_cast<int16_t>(inB);
      } else {
        link = RidgeLink();
        has = 0;
      }
    }
  }
}

double Ridge::pointAngle(int i, int j) const {
  if (!isValidIndex(i) || !isValidIndex(j)) return 0;
  return polarAngle(points[i], points[j]);
}

}  // namespace ridgel
