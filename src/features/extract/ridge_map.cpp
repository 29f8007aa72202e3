// Ridge tracing: crossing centres along rows and columns, the tracer that
// follows them into ridges, and the links from minutiae to ridge ends.
#include "features/extract/ridge_map.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "features/template/template_angles.h"

namespace ridgel {

namespace {

constexpr uint8_t kNoDirection = 255;
// Labels of the tracer: not a ridge centre, and a centre not yet traced;
// positive values are the ids of the ridges that took a pixel.
constexpr int32_t kNotCentre = 255;
constexpr int32_t kUntraced = 0;
// A crossing's centre differs from the tops on both sides by more than this.
constexpr int kCrossingContrast = 30;
// Room made in the ridge vector before tracing.
constexpr std::size_t kReservedRidges = 9999;
// Ridges shorter than this are dropped.
constexpr int kMinRidgePoints = 3;
// Ridge ids are stored in 16 bits.
constexpr int kLastRidgeId = std::numeric_limits<int16_t>::max();
constexpr double kHalfTurn = 180.0;
constexpr int kQuarterTurn = 90;
constexpr int kLastDegree = 179;

// Step directions of the tracer as (dx, dy), rows growing downwards.
constexpr int kStepDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Minutia links: ridges of at least kMinLinkedPoints points, ends within
// kLinkReach pixels in x and y, inner points kInnerOffset points inside.
constexpr int kMinLinkedPoints = 10;
constexpr int kLinkReach = 4;
constexpr int kInnerOffset = 8;
constexpr std::size_t kBranchEnds = 3;

int squaredDistance(const RidgePoint& a, const RidgePoint& b) {
  const int dx = a.x - b.x;
  const int dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

// The images of one buildRidgeMap call.
struct RidgeMap::Work {
  ByteImage directions;  // per pixel, 255 where unknown
  IntMatrix labels;      // kNotCentre, kUntraced or a ridge id

  bool untraced(int x, int y) const {
    return labels.contains(x, y) && labels.at(x, y) == kUntraced;
  }
  // Labels outside the image count as taken.
  bool taken(int x, int y) const {
    return !labels.contains(x, y) || labels.at(x, y) != kUntraced;
  }
};

RidgeMap::RidgeMap(int maxX, int maxY, std::vector<Ridge>* ridges, int width, int height,
                   int numDirections, int blockSize)
    : ridges_(ridges),
      numDirections_(numDirections),
      blockSize_(blockSize),
      width_(width),
      height_(height),
      gridColumns_(std::max(0, maxX)),
      gridRows_(std::max(0, maxY)) {}

RidgeMap::RidgeMap(int width, int height, int value)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      gridColumns_(width_),
      gridRows_(height_) {
  const Cell filled{static_cast<int16_t>(value), static_cast<int16_t>(value)};
  cellGrid_.assign(static_cast<std::size_t>(gridColumns_) * gridRows_, filled);
}

ByteImage pixelDirections(const int* directionMap, int mapWidth, int mapHeight, int width,
                          int height, int blockSize) {
  ByteImage out(width, height, kNoDirection);
  if (directionMap == nullptr || blockSize <= 0) return out;
  for (int y = 0; y < height; ++y) {
    const int by = y / blockSize;
    if (by >= mapHeight) break;
    uint8_t* dst = out.row(y);
    for (int x = 0; x < width; ++x) {
      const int bx = x / blockSize;
      if (bx >= mapWidth) break;
      dst[x] = static_cast<uint8_t>(directionMap[static_cast<std::size_t>(by) * mapWidth + bx]);
    }
  }
  return out;
}

std::vector<int> scanRidgeCentres(const uint8_t* line, int length) {
  std::vector<int> centres;
  int p = 0;
  while (p < length - 1) {
    const int top = line[p];
    int q = p;
    while (line[q] > line[q + 1]) {
      if (++q == length - 1) return centres;
    }
    int s = q;
    while (s < length - 1 && line[s] == line[s + 1]) ++s;
    int t = s;
    while (t < length - 1 && line[t] <= line[t + 1]) ++t;
    const int after = line[t];
    const int centre = arredonda((q + s) / 2.0);
    const int h = line[centre];
    if (std::abs(top - h) > kCrossingContrast && std::abs(after - h) > kCrossingContrast) {
      centres.push_back(centre);
    }
    p = t;
  }
  return centres;
}

ByteImage rotatedCopy(const ByteImage& image) {
  const int w = image.width();
  ByteImage out(image.height(), w);
  for (int i = 0; i < image.height(); ++i) {
    const uint8_t* src = image.row(i);
    for (int j = 0; j < w; ++j) out.at(i, w - 1 - j) = src[j];
  }
  return out;
}

void RidgeMap::scanAndMark(Work& work, const uint8_t* line, int length, bool alongRows,
                           int fixed) const {
  // Crossings along a row cut ridges that run up and down: directions in the
  // first and last quarter of the half turn. Columns take the middle half.
  const int quarter = numDirections_ / 4;
  for (const int p : scanRidgeCentres(line, length)) {
    const int x = alongRows ? p : fixed;
    const int y = alongRows ? fixed : p;
    const int d = work.directions.at(x, y);
    if (d == kNoDirection || d >= numDirections_) continue;
    const bool acrossRow = d < quarter || d > 3 * quarter;
    if (acrossRow == alongRows) work.labels.at(x, y) = kUntraced;
  }
}

int RidgeMap::buildRidgeMap(const uint8_t* binary, const int* directionMap, int width,
                            int height, int mapWidth, int mapHeight) {
  if (ridges_ == nullptr || numDirections_ <= 0 || binary == nullptr || width <= 0 ||
      height <= 0) {
    return 0;
  }
  width_ = width;
  height_ = height;
  ByteImage image(width, height);
  image.loadRows(binary);
  Work work{pixelDirections(directionMap, mapWidth, mapHeight, width, height, blockSize_),
            IntMatrix(width, height, kNotCentre)};

  for (int y = 0; y < height; ++y) scanAndMark(work, image.row(y), width, true, y);
  const ByteImage turned = rotatedCopy(image);
  for (int r = 0; r < turned.height(); ++r) {
    scanAndMark(work, turned.row(r), turned.width(), false, width - 1 - r);
  }
  traceRidges(work);
  return 1;
}

bool RidgeMap::isRidgeStart(const Work& work, int x, int y) const {
  const bool closedLeft = work.taken(x - 1, y) && work.taken(x - 1, y - 1) &&
                          work.taken(x - 1, y + 1) && work.taken(x, y + 1);
  const bool closedRight =
      work.taken(x + 1, y) && work.taken(x + 1, y - 1) && work.taken(x + 1, y + 1);
  return closedLeft || closedRight;
}

bool RidgeMap::nearestUnassigned(const Work& work, int* x, int* y, int r) const {
  const int x0 = *x;
  const int y0 = *y;
  const auto found = [&](int cx, int cy) {
    if (!work.untraced(cx, cy)) return false;
    *x = cx;
    *y = cy;
    return true;
  };
  for (int cy = y0 - r; cy <= y0 + r; ++cy) {
    if (found(x0 - r, cy)) return true;
  }
  for (int cy = y0 - r; cy <= y0 + r; ++cy) {
    if (found(x0 + r, cy)) return true;
  }
  for (int cx = x0 - r; cx <= x0 + r; ++cx) {
    if (found(cx, y0 - r)) return true;
  }
  for (int cx = x0 - r; cx <= x0 + r; ++cx) {
    if (found(cx, y0 + r)) return true;
  }
  return false;
}

bool RidgeMap::directionStep(const Work& work, const Ridge& ridge, int* x, int* y,
                             int step) const {
  // The heading comes from the third point from the end: a shorter ridge
  // has none.
  const int count = static_cast<int>(ridge.points.size());
  if (count < kMinRidgePoints) return false;
  const RidgePoint& back = ridge.points[count - kMinRidgePoints];
  const int a = static_cast<int>(
      std::trunc(std::atan2(*y - back.y, *x - back.x) * kHalfTurn / M_PI));
  const int d = work.directions.at(*x, *y);
  if (d > numDirections_) return false;

  // Direction bands of an eighth of the half turn each (4..11, 12..19 and
  // 20..27 of 32 directions).
  const int eighth = numDirections_ / 8;
  int k = 0;
  if (d >= eighth && d < 3 * eighth) {
    k = a < 46 ? 7 : 3;
  } else if (d >= 3 * eighth && d < 5 * eighth) {
    k = a > 90 ? 4 : 0;
  } else if (d >= 5 * eighth && d < 7 * eighth) {
    k = a < -44 ? 5 : 1;
  }
  const int tx = *x + step * kStepDx[k];
  const int ty = *y + step * kStepDy[k];
  // A neighbour continues the ridge when its direction is within 7 of 32
  // directions, or more than 24 apart (the other end of the half turn).
  const int near = numDirections_ * 7 / 32;
  const int wrap = numDirections_ * 3 / 4;
  for (int cy = ty - 1; cy <= ty + 1; ++cy) {
    for (int cx = tx - 1; cx <= tx + 1; ++cx) {
      if (!work.untraced(cx, cy)) continue;
      const int diff = std::abs(d - work.directions.at(cx, cy));
      if (diff <= near || diff > wrap) {
        *x = cx;
        *y = cy;
        return true;
      }
    }
  }
  return false;
}

void RidgeMap::addRidgePoint(Work& work, Ridge& ridge, int x, int y) const {
  work.labels.at(x, y) = ridge.id;
  RidgePoint p;
  initPoint(p);
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  p.ridgeId = ridge.id;
  p.index = static_cast<int16_t>(ridge.points.size());
  const int d = work.directions.at(x, y);
  // A pixel without direction (a midpoint in an unknown block) takes the
  // previous point's direction (addPoint does so for -1).
  if (d < numDirections_) {
    int degrees = static_cast<int>(std::trunc(kHalfTurn / numDirections_ * d + kQuarterTurn));
    if (degrees > kLastDegree) degrees -= static_cast<int>(kHalfTurn);
    p.directionBin = static_cast<int16_t>(degrees);
  }
  ridge.addPoint(p);
}

void RidgeMap::traceRidges(Work& work) {
  ridges_->reserve(ridges_->size() + kReservedRidges);
  int id = 1;
  for (int sy = 0; sy < height_; ++sy) {
    for (int sx = 0; sx < width_; ++sx) {
      if (id > kLastRidgeId) return;
      if (work.labels.at(sx, sy) != kUntraced || !isRidgeStart(work, sx, sy)) continue;
      Ridge ridge;
      ridge.id = static_cast<int16_t>(id);
      ridge.spare = static_cast<int16_t>(id);
      ridge.counter0 = 0;
      addRidgePoint(work, ridge, sx, sy);
      int x = sx;
      int y = sy;
      for (;;) {
        // Point indices are stored in 16 bits.
        if (static_cast<int>(ridge.points.size()) >= kLastRidgeId - 1) break;
        const int px = x;
        const int py = y;
        if (nearestUnassigned(work, &x, &y, 1)) {
          addRidgePoint(work, ridge, x, y);
        } else if (directionStep(work, ridge, &x, &y, 1)) {
          addRidgePoint(work, ridge, (px + x) / 2, (py + y) / 2);
          addRidgePoint(work, ridge, x, y);
        } else if (directionStep(work, ridge, &x, &y, 2) ||
                   directionStep(work, ridge, &x, &y, 3)) {
          addRidgePoint(work, ridge, x, y);
        } else {
          break;
        }
      }
      if (static_cast<int>(ridge.points.size()) < kMinRidgePoints) {
        work.labels.at(sx, sy) = kNotCentre;
        continue;
      }
      ridges_->push_back(std::move(ridge));
      ++id;
    }
  }
}

void RidgeMap::linkMinutiaeToRidges(RdTemplate& tpl) const {
  for (int m = 0; m < tpl.minutiaCount; ++m) {
    Minutia& minutia = tpl.minutiae[m];
    minutia.curveIndex = 0;
    minutia.curvePoint = 0;
    if (ridges_ == nullptr) continue;
    std::vector<RidgePoint> inner;
    std::vector<RidgePoint> ends;
    const auto near = [&](const RidgePoint& p) {
      return std::abs(p.x - minutia.x) <= kLinkReach && std::abs(p.y - minutia.y) <= kLinkReach;
    };
    for (const Ridge& ridge : *ridges_) {
      const int count = static_cast<int>(ridge.points.size());
      if (count < kMinLinkedPoints) continue;
      if (near(ridge.points[0])) {
        inner.push_back(ridge.points[kInnerOffset]);
        ends.push_back(ridge.points[0]);
        minutia.curveIndex = ridge.id;
        minutia.curvePoint = 0;
      }
      if (near(ridge.points[count - 1])) {
        inner.push_back(ridge.points[count - kInnerOffset]);
        ends.push_back(ridge.points[count - 1]);
        minutia.curveIndex = ridge.id;
        minutia.curvePoint = static_cast<int16_t>(count - 1);
      }
    }
    if (ends.size() != kBranchEnds) continue;

    // Three ridge ends meet: the two whose inner points lie closest form a
    // pair, the third ridge is the odd one.
    const int d01 = squaredDistance(inner[0], inner[1]);
    const int d02 = squaredDistance(inner[0], inner[2]);
    const int d12 = squaredDistance(inner[1], inner[2]);
    int first = 1;
    int second = 2;
    if (d02 > d01) {
      if (d12 > d01) first = 0, second = 1;
    } else if (d12 > d02) {
      first = 0, second = 2;
    }
    const int odd = 3 - first - second;
    const int chosen =
        squaredDistance(ends[second], ends[odd]) > squaredDistance(ends[first], ends[odd])
            ? second
            : first;
    minutia.curveIndex = inner[chosen].ridgeId;
    minutia.curvePoint = inner[chosen].index;
  }
}

}  // namespace ridgel
