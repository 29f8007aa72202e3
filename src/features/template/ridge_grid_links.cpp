// Linking ridge points to the neighbouring ridges across their direction
// through a grid of point references made for each call, and dropping the
// links that are long for their neighbourhood.
#include <cmath>
#include <cstdint>
#include <vector>

#include "features/template/ridge.h"

namespace ridgel {
namespace {

// A neighbour is looked for 3 to 20 pixels to each side.
constexpr int kNearestStep = 3;
constexpr int kFarthestStep = 20;
// Long links are judged in windows of 32 pixels moved by 8; a link longer
// than the window's mean plus 5 is dropped.
constexpr int kWindow = 32;
constexpr int kWindowStride = 8;
constexpr int kLongLinkMargin = 5;

// Index of the ridge in the vector (not its id) and of the point in it; -1 marks an empty cell.
struct PointRef {
  int32_t ridge = -1;
  int32_t point = -1;
};

// One cell per pixel, column by column (x * height + y); a non-positive size gives an empty grid
// on which inside is always false.
class PointGrid {
 public:
  PointGrid(int width, int height)
      : width_(width > 0 ? width : 0),
        height_(height > 0 ? height : 0),
        cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // No bounds check; every caller tests inside first.
  PointRef& at(int x, int y) {
    return cells_[static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) +
                  static_cast<std::size_t>(y)];
  }

 private:
  int width_, height_;
  std::vector<PointRef> cells_;
};

// The first point of another ridge in the cross around (x, y), or null.
const RidgePoint* crossNeighbour(PointGrid& grid, const std::vector<Ridge>& ridges, int x, int y,
                                 int16_t ownId) {
  // The centre is tried first, then its four neighbours, so a sampled position beside a ridge
  // pixel still finds it.
  static constexpr int kCross[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& d : kCross) {
    if (!grid.inside(x + d[0], y + d[1])) continue;
    const PointRef& ref = grid.at(x + d[0], y + d[1]);
    if (ref.ridge < 0) continue;
    const RidgePoint& p = ridges[ref.ridge].points[ref.point];
    // The test is on ridge id, so points of the searching ridge are passed over; the first other
    // ridge's point in cross order is returned.
    if (ridges[ref.ridge].id != ownId) return &p;
  }
  return nullptr;
}

// Euclidean length truncated to whole pixels.
int linkLength(const RidgePoint& p, const RidgeLink& link) {
  return static_cast<int>(std::hypot(static_cast<double>(link.x - p.x), static_cast<double>(link.y - p.y)));
}

}  // namespace

// The last point of each ridge is left out of the grid; at a pixel shared by two ridges, the later
// ridge's point holds the cell.
void linkThroughGrid(std::vector<Ridge>& ridges, int width, int height) {
  PointGrid grid(width, height);
  for (std::size_t r = 0; r < ridges.size(); ++r) {
    const std::vector<RidgePoint>& points = ridges[r].points;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      if (grid.inside(points[k].x, points[k].y)) {
        grid.at(points[k].x, points[k].y) = {static_cast<int32_t>(r), static_cast<int32_t>(k)};
      }
    }
  }
  for (Ridge& ridge : ridges) {
    for (std::size_t k = 0; k + 1 < ridge.points.size(); ++k) {
      RidgePoint& p = ridge.points[k];
      // Points with any link are skipped, so on a repeated call only points that found nothing
      // search again.
      if (p.hasLinkA || p.hasLinkB) continue;
      for (const bool sideA : {true, false}) {
        // Side A looks at direction - 90 degrees: for direction 0 the steps go to (x, y - t), and
        // side B goes to (x, y + t).
        const double across = (p.direction + (sideA ? -90.0 : 90.0)) * M_PI / 180;
        // Steps go outward from 3 pixels, so the nearest hit is linked and the search on that side
        // stops.
        for (int t = kNearestStep; t <= kFarthestStep; ++t) {
          const int x = static_cast<int>(std::lround(p.x + t * std::cos(across)));
          const int y = static_cast<int>(std::lround(p.y + t * std::sin(across)));
          if (const RidgePoint* n = crossNeighbour(grid, ridges, x, y, ridge.id)) {
            linkPointFrom(p, *n, sideA);
            break;
          }
        }
      }
    }
  }
  filterLongLinks(ridges, width, height);
}

// Links are judged in every 32 x 32 window that contains them; windows start at each 8-pixel cell
// and overlap, so a link can be dropped by any of up to 16 windows.
void filterLongLinks(std::vector<Ridge>& ridges, int width, int height) {
  if (width <= 0 || height <= 0) return;
  // Points with links, bucketed by the stride cell they lie in.
  const int columns = (width + kWindowStride - 1) / kWindowStride;
  const int rows = (height + kWindowStride - 1) / kWindowStride;
  std::vector<std::vector<RidgePoint*>> buckets(static_cast<std::size_t>(columns) * rows);
  for (Ridge& ridge : ridges) {
    for (RidgePoint& p : ridge.points) {
      if ((!p.hasLinkA && !p.hasLinkB) || p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) {
        continue;
      }
      buckets[static_cast<std::size_t>(p.x / kWindowStride) * rows + p.y / kWindowStride].push_back(&p);
    }
  }
  // 4 cells of 8 pixels make one 32-pixel window; windows starting near the right or bottom edge
  // are clipped to the cells that exist.
  const int span = kWindow / kWindowStride;
  std::vector<RidgePoint*> window;
  for (int cx = 0; cx < columns; ++cx) {
    for (int cy = 0; cy < rows; ++cy) {
      window.clear();
      for (int i = cx; i < cx + span && i < columns; ++i) {
        for (int j = cy; j < cy + span && j < rows; ++j) {
          const auto& b = buckets[static_cast<std::size_t>(i) * rows + j];
          window.insert(window.end(), b.begin(), b.end());
        }
      }
      // The mean is recomputed from the remaining links after each drop: lengths 4, 4, 4, 20 give
      // limit 13 and 20 is dropped, then the limit is 9 and nothing more goes.
      for (bool dropped = true; dropped;) {
        dropped = false;
        int64_t sum = 0, n = 0;
        for (const RidgePoint* p : window) {
          for (const bool sideA : {true, false}) {
            if (!(sideA ? p->hasLinkA : p->hasLinkB)) continue;
            const int length = linkLength(*p, sideA ? p->linkA : p->linkB);
            // Zero-length links are left out of the mean, and as the limit is at least 5 they are
            // never dropped.
            if (length > 0) sum += length, ++n;
          }
        }
        if (n == 0) break;
        const double limit = static_cast<double>(sum) / static_cast<double>(n) + kLongLinkMargin;
        for (RidgePoint* p : window) {
          for (const bool sideA : {true, false}) {
            uint8_t& has = sideA ? p->hasLinkA : p->hasLinkB;
            if (has && linkLength(*p, sideA ? p->linkA : p->linkB) > limit) {
              has = 0;
              (sideA ? p->linkA : p->linkB) = RidgeLink();
              dropped = true;
            }
          }
        }
      }
    }
  }
}

}  // namespace ridgel
