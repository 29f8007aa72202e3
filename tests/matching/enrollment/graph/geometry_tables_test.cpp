/*
 * Checks the tables buildGeometryTables fills against independent results. Integer distances are
 * compared with rounded square roots and newtonDistance. Directions are checked both for vectors
 * with y up and between image points with y down, along with sample arctangent, sine and cosine
 * entries. Each test builds its own tables through tables(), which hands ownership to a
 * GeometryTablesPtr.
 */
#include "matching/enrollment/graph/geometry_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ridgel {
namespace {

// Uses EXPECT because gtest's ASSERT cannot stand in a function that returns a value.
GeometryTablesPtr tables() {
  GeometryTables* raw = nullptr;
  EXPECT_EQ(buildGeometryTables(&raw), 1);
  return GeometryTablesPtr(raw);
}

TEST(GeometryTables, DistanceOfShortAndLongVectors) {
  auto t = tables();
  struct Case { int dx, dy, expected; };
  // (6, 6) gives 9 rather than the rounded 8.49, one of the entries that sits one high. The sign
  // of dx does not change the distance.
  for (const Case& c : {Case{1, 1, 2}, Case{3, 4, 5}, Case{6, 6, 9}, Case{0, 0, 0},
                        Case{120, 160, 200}, Case{300, 400, 500}, Case{-3, 4, 5}}) {
    int32_t d = -1;
    EXPECT_EQ(lookupDistance(&d, c.dx, c.dy, t.get()), 1);
    EXPECT_EQ(d, c.expected) << c.dx << "," << c.dy;
  }
}

TEST(GeometryTables, DistanceTableDiffersFromRoundedRootExactlyWhereNewtonStopsHigh) {
  auto t = tables();
  int differing = 0;
  for (int i = 0; i < kGeometryTableSize; ++i) {
    for (int j = 0; j < kGeometryTableSize; ++j) {
      // The reference rounds by adding 0.5 and truncating. Every entry must be symmetric and equal
      // newtonDistance.
      const int rounded = static_cast<int>(std::sqrt(double(i * i + j * j)) + 0.5);
      const int tabled = t->distance[i][j];
      EXPECT_EQ(tabled, t->distance[j][i]);
      EXPECT_EQ(tabled, newtonDistance(i, j));
      if (tabled != rounded) {
        ++differing;
        // The iteration stops one above the rounded root, never elsewhere.
        EXPECT_EQ(tabled, rounded + 1) << i << "," << j;
      }
    }
  }
  EXPECT_EQ(differing, 55);
}

TEST(GeometryTables, DirectionOfVectorsWithYUp) {
  auto t = tables();
  struct Case { int dx, dy, expected; };
  // Directions fold below 180: (-5, 0) gives 0, not 180.
  for (const Case& c : {Case{5, 0, 0}, Case{0, 5, 90}, Case{5, 5, 45}, Case{-5, 5, 135},
                        Case{-5, 0, 0}, Case{200, 200, 45}, Case{-200, 200, 135},
                        Case{0, 300, 90}, Case{300, -1, 0}}) {
    int32_t d = -1;
    lookupDirection(&d, c.dx, c.dy, t.get());
    EXPECT_EQ(d, c.expected) << c.dx << "," << c.dy;
  }
}

TEST(GeometryTables, DirectionBetweenImagePoints) {
  EXPECT_EQ(directionBetween(0, 0, 10, 0), 0);
  EXPECT_EQ(directionBetween(0, 0, 0, 10), 90);
  // (10, 10) in the image lies below and to the right, which with y up is 135.
  EXPECT_EQ(directionBetween(0, 0, 10, 10), 135);
  EXPECT_EQ(directionBetween(0, 0, 10, -10), 45);
}

TEST(GeometryTables, ArctangentUsesTheTablesOwnDegreeFactor) {
  auto t = tables();
  // arctangent takes dx first and dy second, so [0][7] points straight up.
  EXPECT_EQ(t->arctangent[0][7], 90);
  EXPECT_EQ(t->arctangent[7][0], 0);
  EXPECT_EQ(t->arctangent[10][10], 45);
  EXPECT_EQ(t->ready, 1);
  EXPECT_DOUBLE_EQ(t->sine[90], 1.0);
  EXPECT_NEAR(t->cosine[180], -1.0, 1e-15);
}

}  // namespace
}  // namespace ridgel
