// Cores and deltas by the Poincare index of the block direction map.
#include "features/extract/singular_points.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "features/image/byte_image.h"
#include "features/image/int_matrix.h"

namespace ridgel {

namespace {

constexpr int kInvalid = -1;
constexpr int kHalfTurn = 180;
constexpr int kFullTurn = 360;
constexpr int kQuarterTurn = 90;
constexpr int kLastOrientation = 179;
constexpr uint8_t kMarked = 255;
// Poincare sum of a core and of a delta, in degrees.
constexpr int kCoreSum = 180;
constexpr int kDeltaSum = -180;
// A region becomes a point when the quality values on the block ring at
// this distance from its centroid add up to more than kMinRingQuality.
constexpr int kQualityRing = 2;
constexpr int kMinRingQuality = 29;

// The eight neighbours of a block as (row offset, column offset), walked
// from the lower-left neighbour round to it again (clockwise on the image).
constexpr int kRingSteps = 8;
constexpr int kRing[kRingSteps + 1][2] = {{1, -1}, {0, -1},  {-1, -1}, {-1, 0}, {-1, 1},
                                          {0, 1},  {1, 1},   {1, 0},   {1, -1}};

struct ClassCaps {
  int cores;
  int deltas;
};

ClassCaps capsForClass(int fingerprintClass) {
  switch (fingerprintClass) {
    case kClassArch:
      return {1, 0};
    case kClassLeftLoop:
    case kClassRightLoop:
    case kClassTentedArch:
      return {1, 1};
    case kClassWhorl:
      return {2, 2};
    default:
      return {3, 3};
  }
}

// Undirected block orientation in degrees 0..179, or -1 for no direction.
IntMatrix orientationImage(const SingularPointMaps& maps) {
  IntMatrix o(maps.mapWidth, maps.mapHeight, kInvalid);
  const double degreesPerUnit = static_cast<double>(kHalfTurn) / maps.numDirections;
  for (int y = 0; y < maps.mapHeight; ++y) {
    const int* d = maps.directionMap + static_cast<std::size_t>(y) * maps.mapWidth;
    for (int x = 0; x < maps.mapWidth; ++x) {
      if (d[x] < 0 || d[x] >= maps.numDirections) continue;
      int degrees = static_cast<int>(std::trunc(degreesPerUnit * d[x] + kQuarterTurn));
      if (degrees > kLastOrientation) degrees -= kHalfTurn;
      o.at(x, y) = degrees;
    }
  }
  return o;
}

// Orientation change summed round block (x, y); 0 when a ring block has no
// orientation. REQUIRES: the block is not on the map border and its
// lower-left neighbour has an orientation.
int poincareSum(const IntMatrix& o, int x, int y) {
  int prev = o.at(x + kRing[0][1], y + kRing[0][0]);
  int sum = 0;
  for (int step = 1; step <= kRingSteps; ++step) {
    int cur = o.at(x + kRing[step][1], y + kRing[step][0]);
    if (cur == kInvalid) return 0;
    int d = cur - prev;
    if (std::abs(d) > kQuarterTurn) {
      cur -= kHalfTurn;
      d = cur - prev;
    }
    if (d > kQuarterTurn) d = kHalfTurn - d;
    if (d > kHalfTurn) d -= kFullTurn;
    if (d < -kHalfTurn) d += kFullTurn;
    sum += d;
    prev = cur;
  }
  return sum;
}

// Regions of `mask` whose quality ring is good enough, as pixel points
// (at most kMaxSingularPoints), sorted by score. Labels the mask in place.
int pointsOfRegions(ByteImage& mask, const ByteImage& quality, int blockSize, int xs[],
                    int ys[]) {
  int scores[kMaxSingularPoints] = {};
  int count = 0;
  const int regions = mask.labelComponents();
  for (int id = 2; id < regions + 2 && count < kMaxSingularPoints; ++id) {
    float cx = 0.0f;
    float cy = 0.0f;
    if (!mask.centroidOfValue(static_cast<uint8_t>(id), cx, cy)) continue;
    const int score =
        quality.ringSum(static_cast<int>(std::trunc(cx)), static_cast<int>(std::trunc(cy)),
                        kQualityRing);
    if (score <= kMinRingQuality) continue;
    xs[count] = static_cast<int>(std::trunc((cx + 0.5) * blockSize));
    ys[count] = static_cast<int>(std::trunc((cy + 0.5) * blockSize));
    scores[count] = score;
    ++count;
  }
  sortByScore(xs, ys, scores, count);
  return count;
}

}  // namespace

void sortByScore(int a[], int b[], int scores[], int n) {
  for (int pass = 0; pass + 1 < n; ++pass) {
    for (int i = 0; i + 1 < n - pass; ++i) {
      if (scores[i] < scores[i + 1]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(a[i], a[i + 1]);
        std::swap(b[i], b[i + 1]);
      }
    }
  }
}

bool findSingularPoints(const SingularPointMaps& maps, int fingerprintClass,
                        SingularPoints& found) {
  found = SingularPoints{};
  if (maps.directionMap == nullptr || maps.qualityMap == nullptr || maps.mapWidth <= 0 ||
      maps.mapHeight <= 0 || maps.numDirections <= 0 || maps.blockSize <= 0) {
    return false;
  }
  const IntMatrix orientation = orientationImage(maps);
  ByteImage quality(maps.mapWidth, maps.mapHeight);
  for (int y = 0; y < maps.mapHeight; ++y) {
    for (int x = 0; x < maps.mapWidth; ++x) {
      const int q = maps.qualityMap[static_cast<std::size_t>(y) * maps.mapWidth + x];
      quality.at(x, y) = static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
    }
  }

  ByteImage cores(maps.mapWidth, maps.mapHeight, 0);
  ByteImage deltas(maps.mapWidth, maps.mapHeight, 0);
  for (int y = 1; y + 1 < maps.mapHeight; ++y) {
    for (int x = 1; x + 1 < maps.mapWidth; ++x) {
      if (orientation.at(x + kRing[0][1], y + kRing[0][0]) == kInvalid) continue;
      const int sum = poincareSum(orientation, x, y);
      if (sum == kCoreSum) cores.at(x, y) = kMarked;
      if (sum == kDeltaSum) deltas.at(x, y) = kMarked;
    }
  }

  found.coreCount = pointsOfRegions(cores, quality, maps.blockSize, found.coreX, found.coreY);
  found.deltaCount =
      pointsOfRegions(deltas, quality, maps.blockSize, found.deltaX, found.deltaY);
  const ClassCaps caps = capsForClass(fingerprintClass);
  if (found.coreCount > caps.cores) found.coreCount = caps.cores;
  if (found.deltaCount > caps.deltas) found.deltaCount = caps.deltas;
  return found.coreCount > 0 || found.deltaCount > 0;
}

int appendSingularPoints(RdTemplate& tpl, const SingularPoints& found) {
  int added = 0;
  const auto append = [&](int x, int y, MinutiaType type) {
    if (tpl.minutiaCount >= tpl.limits.maxMinutiae || !tpl.minutiae) return;
    Minutia m;
    m.x = static_cast<int16_t>(x);
    m.y = static_cast<int16_t>(y);
    m.type = type;
    m.angle = 0;
    tpl.minutiae[tpl.minutiaCount++] = m;
    ++added;
  };
  for (int i = 0; i < found.coreCount; ++i) append(found.coreX[i], found.coreY[i], kMinutiaCore);
  for (int i = 0; i < found.deltaCount; ++i) {
    append(found.deltaX[i], found.deltaY[i], kMinutiaDelta);
  }
  return added;
}

}  // namespace ridgel
