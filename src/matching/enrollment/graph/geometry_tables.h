// Per-degree sine and cosine, and small distance and arctangent tables for
// the short vectors of minutia graphs. One block holds all four tables; it is
// built once and then only read, so one block may serve several threads.
#pragma once

#include <cstdint>
#include <memory>

namespace ridgel {

// Degrees per radian used by every table and computed fallback. Deliberately
// not 180 / pi: stored edge directions were made with this factor.
inline constexpr double kGraphDegreesPerRadian = 57.295827;
inline constexpr int kGeometryTableSize = 100;  // |dx|, |dy| 0..99 are tabled

struct GeometryTables {
  uint8_t ready = 0;  // 1 once sine and cosine are filled
  double sine[360];
  double cosine[360];
  uint8_t distance[kGeometryTableSize][kGeometryTableSize];
  uint8_t arctangent[kGeometryTableSize][kGeometryTableSize];
};

// Allocates one block and fills sine and cosine; 1, or 0 (and *out null)
// when memory runs out.
int32_t buildTrigTables(GeometryTables** out);
int32_t fillDistanceTable(GeometryTables* tables);
int32_t fillArctangentTable(GeometryTables* tables);
// All three steps at once.
int32_t buildGeometryTables(GeometryTables** out);
int32_t freeGeometryTables(GeometryTables* tables);

struct GeometryTablesDeleter {
  void operator()(GeometryTables* tables) const { freeGeometryTables(tables); }
};
using GeometryTablesPtr = std::unique_ptr<GeometryTables, GeometryTablesDeleter>;

// The integer distance of (a, b): Newton steps on a^2 + b^2 from a + b,
// y = trunc((x + n / x) / 2 + 0.5), until a step no longer shrinks x. It
// differs from a rounded square root in a few cells ((1, 1) gives 2).
int32_t newtonDistance(int32_t a, int32_t b);

// Distance of (|dx|, |dy|): the table for components up to 99, the rule
// computed otherwise. Signs are ignored. Returns 1.
int32_t lookupDistance(int32_t* out, int32_t dx, int32_t dy, const GeometryTables* tables);

// Undirected direction 0..179 of the vector (dx, dy), y pointing up. Returns 1.
int32_t lookupDirection(int32_t* out, int32_t dx, int32_t dy, const GeometryTables* tables);

// Undirected direction 0..179 of the line from (x1, y1) to (x2, y2) in image
// coordinates (y growing downwards).
int32_t directionBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace ridgel
