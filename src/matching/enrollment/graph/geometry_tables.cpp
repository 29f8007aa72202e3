/*
 * Builds one block of per-degree sine and cosine plus distance and arctangent tables for component
 * magnitudes 0..99, and answers distance and direction queries for a vector. buildGeometryTables
 * allocates the block in buildTrigTables and then fills the two integer tables. Lookups beyond 99
 * compute the same rules as the tables, so tabled and computed answers agree.
 */
#include "matching/enrollment/graph/geometry_tables.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "features/segments/segment_graph.h"

namespace ridgel {
namespace {

constexpr double kPi = 3.141592653589793;

// trunc(atan(|dy| / |dx|) in degrees + 0.5), dx != 0.
int32_t roundedArctangent(int32_t adx, int32_t ady) {
  // The arguments are non-negative, so adding 0.5 before truncating rounds to nearest. For
  // example, (100, 50) gives about 26.57 degrees and thus 27.
  return static_cast<int32_t>(std::atan(double(ady) / double(adx)) * kGraphDegreesPerRadian +
                              0.5);
}

}  // namespace

int32_t buildTrigTables(GeometryTables** out) {
  *out = nullptr;
  auto* tables = new (std::nothrow) GeometryTables();
  if (tables == nullptr) return 0;
  for (int i = 0; i < 360; ++i) {
    tables->sine[i] = std::sin(i * kPi / 180.0);
    tables->cosine[i] = std::cos(i * kPi / 180.0);
  }
  tables->ready = 1;
  *out = tables;
  return 1;
}

int32_t fillDistanceTable(GeometryTables* tables) {
  for (int i = 0; i < kGeometryTableSize; ++i) {
    for (int j = 0; j < kGeometryTableSize; ++j) {
      tables->distance[i][j] = static_cast<uint8_t>(newtonDistance(i, j));
    }
  }
  return 1;
}

int32_t fillArctangentTable(GeometryTables* tables) {
  // A vector with no x component is vertical, so row 0 is 90 throughout, including the zero
  // vector, and no division by zero occurs.
  for (int j = 0; j < kGeometryTableSize; ++j) tables->arctangent[0][j] = 90;
  for (int i = 1; i < kGeometryTableSize; ++i) {
    for (int j = 0; j < kGeometryTableSize; ++j) {
      tables->arctangent[i][j] = static_cast<uint8_t>(roundedArctangent(i, j));
    }
  }
  return 1;
}

int32_t buildGeometryTables(GeometryTables** out) {
  if (!buildTrigTables(out)) return 0;
  fillDistanceTable(*out);
  fillArctangentTable(*out);
  return 1;
}

int32_t freeGeometryTables(GeometryTables* tables) {
  delete tables;
  return 1;
}

int32_t newtonDistance(int32_t a, int32_t b) {
  const double n = double(a) * a + double(b) * b;
  double x = std::fabs(double(a)) + std::fabs(double(b));
  // The zero vector returns before x is used as a divisor.
  if (x == 0.0) return 0;
  for (;;) {
    // For (3, 4): n = 25 and x = 7; the next step gives 5; the step after gives 5 again, which
    // does not shrink x, so 5 is returned.
    const double y = std::trunc((x + n / x) * 0.5 + 0.5);
    if (y >= x) return static_cast<int32_t>(y);
    x = y;
  }
}

int32_t lookupDistance(int32_t* out, int32_t dx, int32_t dy, const GeometryTables* tables) {
  const int32_t adx = std::abs(dx);
  const int32_t ady = std::abs(dy);
  *out = adx < kGeometryTableSize && ady < kGeometryTableSize ? tables->distance[adx][ady]
                                                              : newtonDistance(adx, ady);
  return 1;
}

int32_t lookupDirection(int32_t* out, int32_t dx, int32_t dy, const GeometryTables* tables) {
  const int32_t adx = std::abs(dx);
  const int32_t ady = std::abs(dy);
  int32_t t;
  if (adx < kGeometryTableSize && ady < kGeometryTableSize) {
    t = tables->arctangent[adx][ady];
  } else {
    t = adx == 0 ? 90 : roundedArctangent(adx, ady);
  }
  // The table covers 0..90 only. When exactly one component is negative the line leans the other
  // way, so dx = -3, dy = 3 gives 180 - 45 = 135. A t of 0 stays 0, keeping results in 0..179.
  const bool oppositeSigns = (dx < 0) != (dy < 0) && dx != 0 && dy != 0;
  *out = oppositeSigns ? (t != 0 ? 180 - t : 0) : t;
  return 1;
}

int32_t directionBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return anguloSegmentoEntre(x1, y1, x2, y2);
}

}  // namespace ridgel
