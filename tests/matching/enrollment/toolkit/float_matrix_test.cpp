// Float matrices and least squares: exact fits recover their transform, a
// singular system is reported, and the products and maxima follow row-major
// order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "matching/enrollment/toolkit/float_matrix.h"

namespace ridgel {
namespace {

// Deleter so that unique_ptr releases matrices through freeFloatMatrix.
struct MatrixFree {
  void operator()(FloatMatrix* m) const { freeFloatMatrix(m); }
};
using MatrixPtr = std::unique_ptr<FloatMatrix, MatrixFree>;

// Copies values into data in order, so the list is row-major: matrixOf(2, 3, {0, 1, 1, 1, 2, 1})
// has rows (0, 1), (1, 1) and (2, 1).
MatrixPtr matrixOf(int32_t width, int32_t height, std::vector<float> values) {
  MatrixPtr m(newFloatMatrix(width, height));
  for (size_t i = 0; i < values.size(); ++i) m->data[i] = values[i];
  return m;
}

// Rows (x, 1) for x = 0, 1, 2 against 1, 3, 5 fit y = 2x + 1 exactly. The first unknown is the
// slope 2, the second the intercept 1, and no column is skipped.
TEST(LeastSquares, FitsALineExactly) {
  MatrixPtr a = matrixOf(2, 3, {0, 1, 1, 1, 2, 1});
  MatrixPtr b = matrixOf(1, 3, {1, 3, 5});
  int32_t skipped = -1;
  MatrixPtr x(solveLeastSquares(a.get(), b.get(), &skipped));
  ASSERT_TRUE(x);
  EXPECT_EQ(skipped, 0);
  EXPECT_NEAR(x->rows[0][0], 2.0f, 1e-5);
  EXPECT_NEAR(x->rows[1][0], 1.0f, 1e-5);
}

// Three points give six equations for six unknowns, so the fit is exact. The tolerance of 1e-3
// allows for float rounding at coordinates in the hundreds.
TEST(LeastSquares, RecoversAnAffineTransformFromThreePixelPoints) {
  // x' = t0 x + t1 y + t2, y' = t3 x + t4 y + t5 on fingerprint-sized coordinates.
  const float t[6] = {0.98f, -0.17f, 35.5f, 0.17f, 0.98f, -12.25f};
  const float pts[3][2] = {{120, 410}, {388, 95}, {460, 530}};
  // Even rows hold each point's x equation in columns 0 to 2 and odd rows its y equation in
  // columns 3 to 5. The zero fill is needed because the other three columns of each row are never
  // written.
  MatrixPtr a(newFloatMatrix(6, 6));
  MatrixPtr b(newFloatMatrix(1, 6));
  fillFloatMatrix(a.get(), 0.0f);
  for (int i = 0; i < 3; ++i) {
    const float x = pts[i][0], y = pts[i][1];
    float* r0 = a->rows[2 * i];
    float* r1 = a->rows[2 * i + 1];
    r0[0] = x, r0[1] = y, r0[2] = 1;
    r1[3] = x, r1[4] = y, r1[5] = 1;
    b->rows[2 * i][0] = t[0] * x + t[1] * y + t[2];
    b->rows[2 * i + 1][0] = t[3] * x + t[4] * y + t[5];
  }
  int32_t skipped = -1;
  MatrixPtr fit(solveLeastSquares(a.get(), b.get(), &skipped));
  ASSERT_TRUE(fit);
  EXPECT_EQ(skipped, 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(fit->rows[i][0], t[i], 1e-3) << i;
}

// The middle column is all zero, so the solver reports one skipped column and still solves the
// rest: x0 + 2 x2 = 4 and 2 x0 + x2 = 5 give x0 = 2 and x2 = 1, and the third row, 3 * 2 + 5 * 1 =
// 11, agrees.
TEST(LeastSquares, AZeroColumnIsReportedAsSkipped) {
  MatrixPtr a = matrixOf(3, 3, {1, 0, 2, 2, 0, 1, 3, 0, 5});
  MatrixPtr b = matrixOf(1, 3, {4, 5, 11});
  int32_t skipped = 0;
  MatrixPtr x(solveLeastSquares(a.get(), b.get(), &skipped));
  ASSERT_TRUE(x);  // still returns a matrix
  EXPECT_EQ(skipped, 1);
  EXPECT_NEAR(x->rows[0][0], 2.0f, 1e-4);
  EXPECT_NEAR(x->rows[2][0], 1.0f, 1e-4);
}

// b must have as many rows as a and a single column, and a null a also gives no result.
TEST(LeastSquares, MismatchedShapesGiveNoResult) {
  MatrixPtr a = matrixOf(2, 3, {0, 1, 1, 1, 2, 1});
  MatrixPtr b2 = matrixOf(1, 2, {1, 3});
  MatrixPtr wide = matrixOf(2, 3, {1, 1, 1, 1, 1, 1});
  EXPECT_EQ(solveLeastSquares(a.get(), b2.get()), nullptr);
  EXPECT_EQ(solveLeastSquares(a.get(), wide.get()), nullptr);
  EXPECT_EQ(solveLeastSquares(nullptr, b2.get()), nullptr);
}

// [4 2; 2 3] has determinant 8, so sweeping both pivots gives the inverse shown below. A pivot of
// 1e-11 is refused with 0 and leaves the row unchanged, and a pivot index of 2 on a 2 x 2 matrix
// is refused too.
TEST(FloatMatrix, SweepPivotInvertsAndRefusesASmallPivot) {
  MatrixPtr m = matrixOf(2, 2, {4, 2, 2, 3});
  ASSERT_EQ(sweepPivot(m.get(), 0), 1);
  ASSERT_EQ(sweepPivot(m.get(), 1), 1);
  // Sweeping every pivot leaves the inverse: (1/8) [3 -2; -2 4].
  EXPECT_NEAR(m->rows[0][0], 0.375f, 1e-6);
  EXPECT_NEAR(m->rows[0][1], -0.25f, 1e-6);
  EXPECT_NEAR(m->rows[1][0], -0.25f, 1e-6);
  EXPECT_NEAR(m->rows[1][1], 0.5f, 1e-6);
  MatrixPtr z = matrixOf(2, 2, {1e-11f, 1, 1, 1});
  EXPECT_EQ(sweepPivot(z.get(), 0), 0);
  EXPECT_EQ(z->rows[0][1], 1.0f);
  EXPECT_EQ(sweepPivot(z.get(), 2), 0);
}

// Width 3 makes the rows (1, 2, 7) and (7, 0, -1). Both 7s tie, and the one at column 2, row 0
// comes first. An empty matrix returns 0 and sets column to -1.
TEST(FloatMatrix, ArgmaxTakesTheFirstInRowMajorOrder) {
  MatrixPtr m = matrixOf(3, 2, {1, 2, 7, 7, 0, -1});
  int32_t column = -1, row = -1;
  EXPECT_EQ(argmaxFloatMatrix(m.get(), &column, &row), 7.0f);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(maxFloatMatrix(m.get()), 7.0f);
  MatrixPtr empty(newFloatMatrix(0, 0));
  EXPECT_EQ(argmaxFloatMatrix(empty.get(), &column, &row), 0.0f);
  EXPECT_EQ(column, -1);
}

// [1 2; 3 4] times (5, 6) gives 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39. b times b fails because b's
// width of 1 does not match its height of 2. A 0-wide by 2-high matrix times a 3-wide by 0-high
// one has matching inner dimension 0 and gives a 3 by 2 product of zeros.
TEST(FloatMatrix, MultiplyChecksInnerDimensions) {
  MatrixPtr a = matrixOf(2, 2, {1, 2, 3, 4});
  MatrixPtr b = matrixOf(1, 2, {5, 6});
  MatrixPtr p(multiplyFloatMatrices(a.get(), b.get()));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1);
  EXPECT_EQ(p->rows[0][0], 17.0f);
  EXPECT_EQ(p->rows[1][0], 39.0f);
  EXPECT_EQ(multiplyFloatMatrices(b.get(), b.get()), nullptr);
  MatrixPtr none(newFloatMatrix(0, 2));
  MatrixPtr none2(newFloatMatrix(3, 0));
  MatrixPtr zero(multiplyFloatMatrices(none.get(), none2.get()));
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->rows[1][2], 0.0f);
}

// The rows of m are (0, 100000, 200000) and (300000, 400000, 500000). The transpose puts m[1][2]
// at t[2][1]. The crop takes columns 1 and 2 of both rows, and column 4 lies past width 3. Pasting
// at (-1, 1) puts c's column 1, row 0 (m's old 200000) at m[1][0].
TEST(Raster32, CropPasteAndTranspose) {
  Raster32* m = newRaster32(3, 2);
  for (int32_t i = 0; i < 6; ++i) m->data[i] = i * 100000;
  Raster32* t = transposeRaster32(m);
  EXPECT_EQ(t->rows[2][1], 500000);
  Raster32* c = cropRaster32(m, 1, 3, 0, 2);
  EXPECT_EQ(c->rows[1][1], 500000);
  EXPECT_EQ(cropRaster32(m, 1, 4, 0, 2), nullptr);
  pasteRaster32(m, c, -1, 1);
  EXPECT_EQ(m->rows[1][0], 200000);
  freeRaster32(c);
  freeRaster32(t);
  freeRaster32(m);
}

}  // namespace
}  // namespace ridgel
