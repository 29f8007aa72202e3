// Affine and projective fits, warping, hulls and the point-in-polygon test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/transform/affine_transform.h"
#include "matching/enrollment/transform/convex_hull.h"
#include "matching/enrollment/transform/homography.h"
#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/toolkit_test_support.h"

namespace ridgel {
namespace {

using toolkit_test::RasterPtr;
using toolkit_test::makeRaster;
using toolkit_test::pixelsOf;
using FloatMatrixPtr = toolkit_detail::GridPtr<FloatMatrix>;

// Builds a one-column, six-row parameter vector in which x' = t0 x + t1 y + t2 and y' = t3 x + t4
// y + t5.
FloatMatrixPtr affine(float t0, float t1, float t2, float t3, float t4, float t5) {
  FloatMatrixPtr t(newFloatMatrix(1, 6));
  const float v[6] = {t0, t1, t2, t3, t4, t5};
  for (int k = 0; k < 6; ++k) t->rows[k][0] = v[k];
  return t;
}

// One row per point, with x in column 0 and y in column 1.
FloatMatrixPtr points(const std::vector<std::pair<float, float>>& list) {
  FloatMatrixPtr m(newFloatMatrix(2, int32_t(list.size())));
  for (size_t i = 0; i < list.size(); ++i) {
    m->rows[i][0] = list[i].first;
    m->rows[i][1] = list[i].second;
  }
  return m;
}

TEST(WarpRaster, IdentityAndHalfPixelShiftTable) {
  const RasterPtr source = makeRaster(2, 2, {1, 2, 3, 4});
  struct Case {
    float t2;
    std::vector<int32_t> expected;  // 3 x 3 destination
  };
  const Case cases[] = {
      // Identity into a larger frame: the source at the top-left, fill elsewhere.
      {0.0f, {1, 2, 9, 3, 4, 9, 9, 9, 9}},
      // -0.5: column 0 reads column 0 (truncation toward zero), column 1 too.
      {-0.5f, {1, 1, 2, 3, 3, 4, 9, 9, 9}},
      // +1: everything moves one column to the left.
      {1.0f, {2, 9, 9, 4, 9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    const FloatMatrixPtr t = affine(1, 0, c.t2, 0, 1, 0);
    // Destination column c reads source column c + t2, so +1 gives dest (0, 0) = 2, and uncovered
    // pixels get the fill 9.
    RasterPtr out(warpRaster(source.get(), 3, 3, t.get(), 9));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(pixelsOf(*out), c.expected) << "t2 = " << c.t2;
  }
  const FloatMatrixPtr bad(newFloatMatrix(1, 5));
  // A five-row parameter vector is refused with null.
  EXPECT_EQ(warpRaster(source.get(), 3, 3, bad.get(), 0), nullptr);
}

TEST(AffineFit, RecoversATransformAndInvertsIt) {
  // x' = 0.9x - 0.2y + 5, y' = 0.3x + 1.1y - 7 on five points.
  const std::vector<std::pair<float, float>> in = {{0, 0}, {100, 0}, {0, 80}, {60, 70}, {30, 10}};
  std::vector<std::pair<float, float>> out;
  for (auto [x, y] : in) out.push_back({0.9f * x - 0.2f * y + 5, 0.3f * x + 1.1f * y - 7});
  const FloatMatrixPtr input = points(in), target = points(out);
  FloatMatrixPtr t(fitAffineMatrix(input.get(), target.get()));
  ASSERT_NE(t, nullptr);
  const float expected[6] = {0.9f, -0.2f, 5, 0.3f, 1.1f, -7};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(t->rows[k][0], expected[k], 1e-3) << k;

  float fx = 0, fy = 0;
  ASSERT_EQ(applyAffinePointF(t.get(), 60, 70, &fx, &fy), 1);
  // 0.9 * 60 - 0.2 * 70 + 5 = 45 and 0.3 * 60 + 1.1 * 70 - 7 = 88.
  EXPECT_NEAR(fx, 45.0f, 0.01f);
  EXPECT_NEAR(fy, 88.0f, 0.01f);
  // The integer form truncates toward zero.
  const FloatMatrixPtr shift = affine(1, 0, 2.7f, 0, 1, -2.7f);
  int32_t x = 0, y = 0;
  ASSERT_EQ(applyAffinePoint(shift.get(), 0, 0, &x, &y), 1);
  // 2.7 becomes 2 and -2.7 becomes -2.
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, -2);
  const FloatMatrixPtr p = points({{45.0f, 88.0f}});
  // The result is a column with x in row 0 and y in row 1.
  FloatMatrixPtr back(inverseAffinePoint(t.get(), p.get()));
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(back->rows[0][0], 60.0f, 0.05f);
  EXPECT_NEAR(back->rows[1][0], 70.0f, 0.05f);
}

TEST(AffineFit, DegenerateCorrespondencesGiveNoTransform) {
  const FloatMatrixPtr two = points({{0, 0}, {10, 10}});
  // Two correspondences are too few; the next cases give collinear and coincident points.
  EXPECT_EQ(fitAffineMatrix(two.get(), two.get()), nullptr);
  const FloatMatrixPtr line = points({{0, 0}, {10, 10}, {20, 20}, {35, 35}});
  EXPECT_EQ(fitAffineMatrix(line.get(), line.get()), nullptr);
  const FloatMatrixPtr same = points({{5, 5}, {5, 5}, {5, 5}});
  EXPECT_EQ(fitAffineMatrix(same.get(), same.get()), nullptr);
  // A target that collapses the plane onto a line has no inverse.
  const FloatMatrixPtr square = points({{0, 0}, {10, 0}, {0, 10}, {10, 10}});
  const FloatMatrixPtr collapsed = points({{0, 0}, {10, 10}, {0, 0}, {10, 10}});
  EXPECT_EQ(fitAffineMatrix(square.get(), collapsed.get()), nullptr);
  const FloatMatrixPtr singular = affine(1, 1, 0, 1, 1, 0);
  double u = 0, v = 0;
  // The linear part [1 1; 1 1] has determinant 0, so inverseAffine returns 0.
  EXPECT_EQ(inverseAffine(singular.get(), 1, 1, &u, &v), 0);
}

TEST(AffineFit, MapsAGraphThroughTheInverseWithinInt16) {
  MinutiaGraphPtr g(newMinutiaGraph(4, 1));
  g->minutiaCount = 2;
  g->minutiae[0].x = 20;
  g->minutiae[0].y = 30;
  g->minutiae[0].angle = 77;
  g->minutiae[0].merged = 1;
  g->minutiae[1].x = 30000;
  g->minutiae[1].y = -30000;
  // The inverse is x = (x' - 10) * 2 and y = y' * 2: (20 - 10) * 2 = 20 and 30 * 2 = 60.
  const FloatMatrixPtr shrink = affine(0.5f, 0, 10, 0, 0.5f, 0);  // inverse doubles
  ASSERT_EQ(mapGraphInverseAffine(g.get(), shrink.get()), 1);
  EXPECT_EQ(g->minutiae[0].x, 20);
  EXPECT_EQ(g->minutiae[0].y, 60);
  EXPECT_EQ(g->minutiae[0].angle, 77);
  // The angle is kept, and merged is reset to 0.
  EXPECT_EQ(g->minutiae[0].merged, 0);
  // (30000 - 10) * 2 = 59980 clamps to INT16_MAX, and -60000 clamps to INT16_MIN.
  EXPECT_EQ(g->minutiae[1].x, INT16_MAX);
  EXPECT_EQ(g->minutiae[1].y, INT16_MIN);
}

TEST(Homography, FitsAProjectiveMapAndInvertsIt) {
  // Eight parameters, the last two being the projective terms.
  const float h[8] = {1.1f, 0.1f, 4, -0.05f, 0.95f, 2, 0.0005f, -0.0003f};
  std::vector<std::pair<float, float>> src = {{0, 0}, {200, 0}, {0, 200}, {200, 200}, {90, 40}, {30, 150}};
  std::vector<std::pair<float, float>> dst;
  FloatMatrixPtr truth(newFloatMatrix(1, 8));
  for (int k = 0; k < 8; ++k) truth->rows[k][0] = h[k];
  for (auto [x, y] : src) {
    float X = 0, Y = 0;
    ASSERT_EQ(applyHomography(truth.get(), x, y, &X, &Y), 1);
    dst.push_back({X, Y});
  }
  const FloatMatrixPtr a = points(src), b = points(dst);
  FloatMatrixPtr fit(fitHomography(a.get(), b.get()));
  ASSERT_NE(fit, nullptr);
  float X = 0, Y = 0, u = 0, v = 0;
  ASSERT_EQ(applyHomography(fit.get(), 120, 60, &X, &Y), 1);
  ASSERT_EQ(inverseHomographyPoint(fit.get(), X, Y, &u, &v), 1);
  EXPECT_NEAR(u, 120.0f, 0.1f);
  EXPECT_NEAR(v, 60.0f, 0.1f);
  const FloatMatrixPtr three = points({{0, 0}, {1, 0}, {0, 1}});
  // Three correspondences are too few for eight unknowns.
  EXPECT_EQ(fitHomography(three.get(), three.get()), nullptr);
}

TEST(PointInPolygon, SquareTable) {
  const GraphPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    int x, y, inside;
  };
  // Points on the left and bottom edges (x = 0, y = 0) count as inside, while points on the right
  // and top edges (x = 10, y = 10) count as outside.
  const Case cases[] = {{5, 5, 1}, {10, 5, 0}, {0, 5, 1}, {5, 10, 0}, {5, 0, 1}, {-1, 5, 0}, {5, 11, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(pointInPolygon(4, square, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  // A polygon with no vertices contains nothing.
  EXPECT_EQ(pointInPolygon(0, square, 5, 5), 0);
}

MinutiaGraphPtr graphOf(const std::vector<GraphPoint>& at) {
  // Capacity is one more than the point count; the points fill the minutiae array in order.
  MinutiaGraphPtr g(newMinutiaGraph(uint32_t(at.size()) + 1, 1));
  for (const GraphPoint& p : at) {
    g->minutiae[g->minutiaCount].x = p.x;
    g->minutiae[g->minutiaCount].y = p.y;
    ++g->minutiaCount;
  }
  return g;
}

TEST(ConvexHull, SquareCornersCloseWithTheFirstVertex) {
  const MinutiaGraphPtr g = graphOf({{50, 50}, {90, 90}, {50, 90}, {90, 50}});
  const std::vector<GraphPoint> hull = graphHull(g.get());
  // Four corners plus the repeated first vertex make 5.
  ASSERT_EQ(hull.size(), 5u);
  EXPECT_EQ(hull.front().x, hull.back().x);
  EXPECT_EQ(hull.front().y, hull.back().y);
  // The 40 x 40 square has area 1600.
  EXPECT_EQ(hullArea(g.get()), 40 * 40);
  EXPECT_EQ(pointInPolygon(5, hull.data(), 70, 70), 1);
  EXPECT_EQ(pointInPolygon(5, hull.data(), 95, 70), 0);
}

TEST(ConvexHull, InteriorPointsDropAndSmallGraphsHaveNoHull) {
  // Two points share the smallest x: the output closes on (0, 0).
  GraphPoint pts[6] = {{0, 0}, {0, 5}, {20, 2}, {10, 1}, {10, 10}, {5, 4}};
  GraphPoint hull[7];
  // The buffer holds the six inputs plus the closing vertex.
  const int32_t n = convexHull(pts, 6, hull);
  ASSERT_GE(n, 2);
  EXPECT_EQ(hull[0].x, 0);
  EXPECT_EQ(hull[0].y, 0);
  EXPECT_EQ(hull[n - 1].x, 0);
  EXPECT_EQ(hull[n - 1].y, 0);
  // (5, 4) is interior and must be dropped.
  for (int32_t i = 0; i < n; ++i) EXPECT_FALSE(hull[i].x == 5 && hull[i].y == 4);
  // All on one vertical line: first, last, first again.
  GraphPoint column[3] = {{3, 9}, {3, 1}, {3, 4}};
  ASSERT_EQ(convexHull(column, 3, hull), 3);
  // The middle entry is the far end (3, 9), and the inner point (3, 4) is dropped.
  EXPECT_EQ(hull[1].y, 9);

  const MinutiaGraphPtr three = graphOf({{0, 0}, {40, 0}, {0, 40}});
  // A three-point graph gives an empty hull and area 0.
  EXPECT_TRUE(graphHull(three.get()).empty());
  EXPECT_EQ(hullArea(three.get()), 0);
}

}  // namespace
}  // namespace ridgel
