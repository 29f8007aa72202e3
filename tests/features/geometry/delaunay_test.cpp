// Tests of the qhull Delaunay adapter: small sets with a known answer and a
// seeded property sweep over random, duplicated, grid, cocircular and
// collinear sets.
#include "features/geometry/delaunay.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "features/geometry/delaunay_checks.h"

namespace ridgel {
namespace {

using testing_delaunay::checkTriangulation;
using testing_delaunay::IntPoint;
using testing_delaunay::toDelaunay;

// Keeps the triangulation together with the count that triangulateDelaunay returned, since
// checkTriangulation compares the two.
struct Outcome {
  DelaunayTriangulation tri;
  int count = 0;
};

Outcome triangulate(const std::vector<IntPoint>& pts) {
  Outcome run;
  std::vector<DelaunayPoint> d = toDelaunay(pts);
  run.count = triangulateDelaunay(d.data(), int(d.size()), &run.tri);
  return run;
}

// Stores each triangle as an unordered set of indices, and the outer set ignores triangle order.
// Expected answers can then be written in any corner or triangle order.
std::set<std::set<int>> triangleSet(const DelaunayTriangulation& tri) {
  std::set<std::set<int>> out;
  for (int i = 0; i < tri.triangleCount(); ++i)
    out.insert({tri.corners[3 * i], tri.corners[3 * i + 1], tri.corners[3 * i + 2]});
  return out;
}

TEST(Delaunay, KnownSmallSets) {
  struct Case {
    const char* name;
    std::vector<IntPoint> points;
    std::set<std::set<int>> expected;  // empty: only the count is checked
    int count;
  };
  // In the kite, diagonal 1-3 has length 2 and diagonal 0-2 has length 20, so only the short one
  // is Delaunay. The square and duplicate cases check only the count: either diagonal, or either
  // copy of the corner, is valid. The last case uses the extremes of the 16-bit range.
  const std::vector<Case> cases = {
      {"three points", {{0, 0}, {10, 0}, {0, 10}}, {{0, 1, 2}}, 1},
      {"three points clockwise input", {{0, 0}, {0, 10}, {10, 0}}, {{0, 1, 2}}, 1},
      {"kite takes the short diagonal", {{0, 0}, {10, -1}, {20, 0}, {10, 1}},
       {{0, 1, 3}, {1, 2, 3}}, 2},
      {"point inside a triangle", {{0, 0}, {30, 0}, {0, 30}, {5, 5}},
       {{0, 1, 3}, {1, 2, 3}, {0, 2, 3}}, 3},
      {"square (cocircular)", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, 2},
      {"duplicate of a corner", {{0, 0}, {0, 0}, {10, 0}, {0, 10}}, {}, 1},
      {"point on a hull side", {{0, 0}, {10, 0}, {20, 0}, {10, 10}},
       {{0, 1, 3}, {1, 2, 3}}, 2},
      {"collinear", {{0, 0}, {5, 5}, {10, 10}, {20, 20}}, {}, 0},
      {"all at one position", {{3, 3}, {3, 3}, {3, 3}}, {}, 0},
      {"two distinct positions", {{3, 3}, {3, 3}, {7, 1}}, {}, 0},
      {"two points", {{0, 0}, {10, 0}}, {}, 0},
      {"negative coordinates", {{-32768, -32768}, {32767, -32768}, {0, 32767}},
       {{0, 1, 2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome run = triangulate(c.points);
    EXPECT_EQ(run.count, c.count);
    // Cases with count 0 also pass through the full check, which then requires an empty
    // triangulation.
    EXPECT_EQ(checkTriangulation(c.points, run.tri, run.count), "");
    if (!c.expected.empty()) {
      EXPECT_EQ(triangleSet(run.tri), c.expected);
    }
  }
}

TEST(Delaunay, DegenerateInputPrintsNothing) {
  // Every point (3i, 2i) lies on one line.
  std::vector<IntPoint> collinear;
  for (int i = 0; i < 50; ++i) collinear.push_back({i * 3, i * 2});
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  Outcome run = triangulate(collinear);
  // Nearly collinear but spanning the plane: qhull runs and must stay quiet.
  std::vector<IntPoint> thin = {{0, 0}, {30000, 1}, {60000, 3}, {1, 0}};
  Outcome thinRun = triangulate(thin);
  // Both captures are read only after both runs, so output from either run fails the test.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(run.count, 0);
  EXPECT_TRUE(run.tri.corners.empty());
  EXPECT_EQ(checkTriangulation(thin, thinRun.tri, thinRun.count), "");
}

TEST(Delaunay, NullAndNonFiniteInputGiveNoTriangles) {
  DelaunayTriangulation tri;
  // The result is filled beforehand so the test shows a refused input clears the old triangles.
  tri.corners = {1, 2, 3};
  tri.neighbours = {-1, -1, -1};
  EXPECT_EQ(triangulateDelaunay(nullptr, 5, &tri), 0);
  EXPECT_TRUE(tri.corners.empty());
  // 0.0 / 0.0 is NaN.
  std::vector<DelaunayPoint> pts = {{0, 0}, {10, 0}, {0, 10}, {0.0 / 0.0, 1}};
  EXPECT_EQ(triangulateDelaunay(pts.data(), int(pts.size()), &tri), 0);
}

// One seeded point set of the given family.
std::vector<IntPoint> makeSet(int family, std::mt19937& rng) {
  std::uniform_int_distribution<int> coord(0, 639);
  std::vector<IntPoint> pts;
  switch (family) {
    case 0: {  // random cloud
      int n = std::uniform_int_distribution<int>(3, 120)(rng);
      for (int i = 0; i < n; ++i) pts.push_back({coord(rng), coord(rng)});
      break;
    }
    case 1: {  // cloud with many duplicates
      int n = std::uniform_int_distribution<int>(3, 60)(rng);
      for (int i = 0; i < n; ++i) pts.push_back({coord(rng), coord(rng)});
      int dups = std::uniform_int_distribution<int>(1, n)(rng);
      // Copies may repeat earlier copies. The shuffle spreads duplicates through the set instead
      // of leaving them at the end.
      for (int i = 0; i < dups; ++i) pts.push_back(pts[rng() % pts.size()]);
      std::shuffle(pts.begin(), pts.end(), rng);
      break;
    }
    case 2: {  // grid (every cell cocircular), maybe sheared
      // w may be 1, giving a single collinear column. A step of 1 makes a dense lattice.
      int w = std::uniform_int_distribution<int>(1, 11)(rng);
      int h = std::uniform_int_distribution<int>(2, 11)(rng);
      int step = std::uniform_int_distribution<int>(1, 40)(rng);
      for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) pts.push_back({10 + i * step, 10 + j * step});
      std::shuffle(pts.begin(), pts.end(), rng);
      break;
    }
    case 3: {  // integer points of a circle (radius 65 has 36), some taken
      static const int kR = 65;
      std::vector<IntPoint> circle;
      for (int x = -kR; x <= kR; ++x)
        for (int y = -kR; y <= kR; ++y)
          if (x * x + y * y == kR * kR) circle.push_back({300 + x, 300 + y});
      std::shuffle(circle.begin(), circle.end(), rng);
      // At least three points of the circle are kept. Adding the centre puts a point strictly
      // inside the circle.
      int n = std::uniform_int_distribution<int>(3, int(circle.size()))(rng);
      pts.assign(circle.begin(), circle.begin() + n);
      if (rng() % 2) pts.push_back({300, 300});  // centre
      break;
    }
    case 4: {  // collinear
      int n = std::uniform_int_distribution<int>(1, 30)(rng);
      // dx and dy may both be 0, which puts every point at one position. Repeated s values produce
      // duplicates.
      int dx = std::uniform_int_distribution<int>(-5, 5)(rng);
      int dy = std::uniform_int_distribution<int>(-5, 5)(rng);
      for (int i = 0; i < n; ++i) {
        int s = std::uniform_int_distribution<int>(-40, 40)(rng);
        pts.push_back({300 + s * dx, 300 + s * dy});
      }
      break;
    }
    case 5: {  // three points
      // Coordinates limited to 0..19 make coincident and collinear triples common.
      for (int i = 0; i < 3; ++i) pts.push_back({coord(rng) % 20, coord(rng) % 20});
      break;
    }
    default: {  // four points
      for (int i = 0; i < 4; ++i) pts.push_back({coord(rng) % 20, coord(rng) % 20});
      break;
    }
  }
  return pts;
}

// 7 families × 180 = 1260 sets. Each family seeds its own generator with 1000 + family, so
// changing one family leaves the others' sets unchanged.
TEST(Delaunay, PropertiesHoldOverSeededSets) {
  constexpr int kFamilies = 7;
  constexpr int kSetsPerFamily = 180;
  int triangulated = 0;
  for (int family = 0; family < kFamilies; ++family) {
    std::mt19937 rng(1000 + family);
    for (int s = 0; s < kSetsPerFamily; ++s) {
      std::vector<IntPoint> pts = makeSet(family, rng);
      Outcome run = triangulate(pts);
      std::string fault = checkTriangulation(pts, run.tri, run.count);
      // ASSERT stops at the first failing set and reports its family and index.
      ASSERT_EQ(fault, "") << "family " << family << " set " << s;
      if (run.count > 0) ++triangulated;
    }
  }
  // At least 900 sets must yield triangles, so the sweep cannot pass on degenerate sets alone.
  EXPECT_GT(triangulated, 900);
}

}  // namespace
}  // namespace ridgel
