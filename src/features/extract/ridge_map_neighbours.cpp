// Neighbour links between traced ridges through the point grid, and the
// small line and window helpers they use.
#include <algorithm>
#include <cmath>
#include <map>

#include "features/extract/ridge_map.h"
#include "features/image/line_points.h"
#include "features/template/template_angles.h"

namespace ridgel {

namespace {

// Ridges of more than kMinNeighbourPoints points get links; the tangent at
// a point runs kTangentReach points along the ridge; normals are
// kNormalLength pixels long; cells are searched kCellReach cells away.
constexpr int kMinNeighbourPoints = 10;
// A tangent runs from a point to the point kTangentReach further along its ridge, or back by
// kTangentReach near the ridge's end.
constexpr int kTangentReach = 5;
constexpr double kNormalLength = 7.0;
constexpr int kCellReach = 2;

}  // namespace

std::vector<std::pair<int, int>> lineBetween(int x0, int y0, int x1, int y1) {
  std::vector<std::pair<int, int>> points;
  forEachLinePoint(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
    points.emplace_back(static_cast<int>(x), static_cast<int>(y));
  });
  return points;
}

// A window wholly off the image gives first > last; e.g. width 10, position 15, r 2 gives first 13
// and last 9, so 0.
double rowWindowMean(const ByteImage& image, int row, int position, int r) {
  if (row < 0 || row >= image.height()) return 0.0;
  const int first = std::max(0, position - r);
  const int last = std::min(image.width() - 1, position + r);
  if (first > last) return 0.0;
  double sum = 0.0;
  for (int x = first; x <= last; ++x) sum += image.at(x, row);
  return sum / (last - first + 1);
}

const RidgeMap::Cell* RidgeMap::cell(int x, int y) const {
  if (x < 0 || y < 0 || x >= gridColumns_ || y >= gridRows_ || cellGrid_.empty()) {
    return nullptr;
  }
  return &cellGrid_[static_cast<std::size_t>(y) * gridColumns_ + x];
}

void RidgeMap::fillCellGrid() {
  if (ridges_ == nullptr) return;
  // The grid is sized once; later fills write over cells but never reset them, so a cell set by an
  // earlier fill stays set.
  if (cellGrid_.empty()) {
    cellGrid_.assign(static_cast<std::size_t>(gridColumns_) * gridRows_, Cell{});
  }
  for (const Ridge& ridge : *ridges_) {
    for (const RidgePoint& p : ridge.points) {
      if (p.x < 0 || p.y < 0 || p.x >= gridColumns_ || p.y >= gridRows_) continue;
      // When two ridges pass through the same pixel, the ridge later in the vector keeps the cell.
      cellGrid_[static_cast<std::size_t>(p.y) * gridColumns_ + p.x] = {ridge.id, p.index};
    }
  }
}

bool RidgeMap::findNeighbourCell(int x, int y, int ownId, int* foundX, int* foundY) const {
  const auto other = [&](int cx, int cy) {
    const Cell* c = cell(cx, cy);
    if (c == nullptr || c->ridgeId == -1 || c->ridgeId == ownId) return false;
    *foundX = cx;
    *foundY = cy;
    return true;
  };
  // The row is searched before the column, each from offset -2 upward, so the leftmost row hit
  // wins over any column hit.
  for (int d = -kCellReach; d <= kCellReach; ++d) {
    if (other(x + d, y)) return true;
  }
  for (int d = -kCellReach; d <= kCellReach; ++d) {
    if (other(x, y + d)) return true;
  }
  return false;
}

void RidgeMap::setNeighbourLink(RidgePoint& point, bool first, int x, int y) const {
  const Cell* c = cell(x, y);
  RidgeLink link;
  link.x = static_cast<int16_t>(x);
  link.y = static_cast<int16_t>(y);
  // c is dereferenced unchecked, so (x, y) must be a cell that findNeighbourCell has just
  // reported.
  link.ridgeId = c->ridgeId;
  link.index = c->index;
  if (first) {
    point.linkA = link;
    point.hasLinkA = 1;
  } else {
    point.linkB = link;
    point.hasLinkB = 1;
  }
}

void RidgeMap::findRidgeNeighbours() {
  if (ridges_ == nullptr) return;
  fillCellGrid();
  // Directions of the linked points, looked up by ridge id.
  std::map<int, const Ridge*> byId;
  for (const Ridge& ridge : *ridges_) byId.emplace(ridge.id, &ridge);

  for (Ridge& ridge : *ridges_) {
    const int count = static_cast<int>(ridge.points.size());
    // Only ridges of 11 points or more get links; this also makes the backward tangent index j - 5
    // non-negative whenever j + 5 runs past the end.
    if (count <= kMinNeighbourPoints) continue;
    for (int j = 0; j < count; ++j) {
      RidgePoint& p = ridge.points[j];
      const RidgePoint& q =
          ridge.points[j + kTangentReach < count ? j + kTangentReach : j - kTangentReach];
      const double tx = q.x - p.x;
      const double ty = q.y - p.y;
      const double length = std::hypot(tx, ty);
      // Two coincident points give no tangent, so that point gets no links.
      if (length == 0.0) continue;
      // The normal is the tangent turned a quarter turn and scaled to 7 pixels; e.g. tangent (5,
      // 0) gives normal (0, 7), so the first link is searched towards +y and the second towards
      // -y.
      const int nx = arredonda(-ty / length * kNormalLength);
      const int ny = arredonda(tx / length * kNormalLength);
      for (const bool first : {true, false}) {
        const int ex = first ? p.x + nx : p.x - nx;
        const int ey = first ? p.y + ny : p.y - ny;
        // The walk starts at p itself and stops at the first sample whose neighbourhood holds
        // another ridge, so the nearest hit is linked.
        for (const auto& [x, y] : lineBetween(p.x, p.y, ex, ey)) {
          int fx = 0;
          int fy = 0;
          if (!findNeighbourCell(x, y, ridge.id, &fx, &fy)) continue;
          setNeighbourLink(p, first, fx, fy);
          RidgeLink& link = first ? p.linkA : p.linkB;
          // directionBin is copied only when the linked id and index resolve to a point; otherwise
          // it keeps the value RidgeLink starts with.
          const auto found = byId.find(link.ridgeId);
          if (found != byId.end()) {
            const RidgePoint* target = found->second->point(link.index);
            if (target != nullptr) link.directionBin = target->directionBin;
          }
          break;
        }
      }
    }
  }
}

}  // namespace ridgel
