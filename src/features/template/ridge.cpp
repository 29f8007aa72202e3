// The operations on one ridge: point access, adding points, and the link
// fields of its points.
#include "features/template/ridge.h"

#include <cstddef>
#include <utility>

#include "features/template/point_link_ops.h"

namespace ridgel {

void initPoint(RidgePoint& p) { p = RidgePoint(); }

RidgePoint* Ridge::point(int i) { return isValidIndex(i) ? &points[i] : nullptr; }

const RidgePoint* Ridge::point(int i) const { return isValidIndex(i) ? &points[i] : nullptr; }

int Ridge::indexOfPosition(int x, int y) const {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].x == x && points[i].y == y) return static_cast<int>(i);
  }
  return -1;
}

// A point at an existing position is refused with 0. Otherwise its index is its position in the
// vector, and a directionBin of -1 takes the previous point's bin.
int Ridge::addPoint(RidgePoint p) {
  if (containsPosition(p.x, p.y)) return 0;
  p.index = static_cast<int16_t>(points.size());
  if (p.directionBin == -1 && !points.empty()) p.directionBin = points.back().directionBin;
  p.ridgeId = id;
  points.push_back(p);
  ++addedPoints;
  return 1;
}

// For example, i = 2, r = 2 and count = 10 give i - r = 0, which is not above 0, so the window
// counts as outside.
bool Ridge::windowOutside(int i, int r) const {
  return point_links::windowOutside(i, r, static_cast<int>(points.size()));
}

// Only each point's A and B links and their flags are exchanged, and the order of the points stays
// as it is.
void Ridge::reverse() {
  for (RidgePoint& p : points) {
    std::swap(p.linkA, p.linkB);
    std::swap(p.hasLinkA, p.hasLinkB);
  }
}

void Ridge::dropLinkId(int linkId) {
  point_links::dropId(points.data(), static_cast<int>(points.size()), linkId);
}

void Ridge::resetLinks() { point_links::resetAll(points.data(), static_cast<int>(points.size())); }

int Ridge::countLinkedPoints() const {
  return point_links::countLinked(points.data(), static_cast<int>(points.size()));
}

void Ridge::collectLinkIds(std::set<int>& ids) const {
  point_links::collectIds(points.data(), static_cast<int>(points.size()), ids);
}

// Unlike collectLinkIds, this reads the ridge ids of the A and B links and applies no kNone
// filter.
void Ridge::collectNeighbourIds(std::set<int>& ids) const {
  ids.clear();
  for (const RidgePoint& p : points) {
    if (p.hasLinkA) ids.insert(p.linkA.ridgeId);
    if (p.hasLinkB) ids.insert(p.linkB.ridgeId);
  }
}

void Ridge::pruneRareLinkIds(int n) {
  point_links::pruneRare(points.data(), static_cast<int>(points.size()), n);
}

}  // namespace ridgel
