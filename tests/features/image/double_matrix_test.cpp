// DoubleMatrix: statistics, element-wise operations, products, sweeps and
// least squares.
#include "features/image/double_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ridgel {
namespace {

// Builds a matrix whose width is the first row's length and whose height is the row count, so the
// rows must be non-empty and of equal length; at takes the column first and the row second.
DoubleMatrix fromRows(const std::vector<std::vector<double>>& rows) {
  DoubleMatrix m(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < m.height(); ++y) {
    for (int x = 0; x < m.width(); ++x) m.at(x, y) = rows[y][x];
  }
  return m;
}

std::vector<std::vector<double>> toRows(const DoubleMatrix& m) {
  std::vector<std::vector<double>> rows(m.height(), std::vector<double>(m.width()));
  for (int y = 0; y < m.height(); ++y) {
    for (int x = 0; x < m.width(); ++x) rows[y][x] = m.at(x, y);
  }
  return rows;
}

TEST(DoubleMatrix, StatisticsAndArgMax) {
  const DoubleMatrix m = fromRows({{2, 4, 4, 4}, {5, 5, 7, 9}});
  EXPECT_DOUBLE_EQ(9.0, m.maxValue());
  EXPECT_DOUBLE_EQ(2.0, m.minValue());
  // The mean is 40 / 8 = 5, and the squared deviations sum to 32; 32 / 8 = 4 gives 2, so stdDev
  // divides by the count, not by count - 1.
  EXPECT_DOUBLE_EQ(5.0, m.mean());
  EXPECT_DOUBLE_EQ(2.0, m.stdDev());
  // Both outputs start off the matrix, so the checks show that argMax writes them.
  int x = -5;
  int y = -5;
  EXPECT_DOUBLE_EQ(9.0, m.argMax(&x, &y));
  EXPECT_EQ(3, x);
  EXPECT_EQ(1, y);

  DoubleMatrix flat(4, 3);
  flat.fill(1.5);
  // When every element is equal, the first one, (0, 0), wins.
  EXPECT_DOUBLE_EQ(1.5, flat.argMax(&x, &y));
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  flat.at(2, 1) = 3.0;
  flat.at(1, 2) = 3.0;
  flat.argMax(&x, &y);
  EXPECT_EQ(2, x) << "first occurrence in row-major order";
  EXPECT_EQ(1, y);
}

TEST(DoubleMatrix, ElementwiseOperations) {
  const DoubleMatrix a = fromRows({{1, -2}, {3, 4}});
  const DoubleMatrix b = fromRows({{2, 2}, {0, 8}});
  // plus and minus return an optional that is empty on a size mismatch, hence the dereference.
  EXPECT_EQ((std::vector<std::vector<double>>{{3, 0}, {3, 12}}), toRows(*a.plus(b)));
  EXPECT_EQ((std::vector<std::vector<double>>{{-1, -4}, {3, -4}}), toRows(*a.minus(b)));
  // Divisors below 1e-10 in magnitude keep the dividend.
  EXPECT_EQ((std::vector<std::vector<double>>{{0.5, -1}, {3, 4}}),
            toRows(*a.dividedElementwise(fromRows({{2, 2}, {0, -1e-12}}))));
  // divided returns a plain matrix and leaves a alone, while divideBy below halves its copy in
  // place: 6 / 2 at column 2, row 1.
  EXPECT_EQ((std::vector<std::vector<double>>{{0.5, -1}, {1.5, 2}}), toRows(a.divided(2)));
  EXPECT_EQ((std::vector<std::vector<double>>{{1, 2}, {3, 4}}), toRows(a.absolute()));
  const DoubleMatrix wide = fromRows({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ((std::vector<std::vector<double>>{{1, 4}, {2, 5}, {3, 6}}), toRows(wide.transposed()));
  DoubleMatrix halved = wide;
  halved.divideBy(2);
  EXPECT_DOUBLE_EQ(3.0, halved.at(2, 1));

  // a is 2 x 2 and wide is 3 x 2, so each element-wise call gives no value.
  EXPECT_FALSE(a.plus(wide).has_value());
  EXPECT_FALSE(a.minus(wide).has_value());
  EXPECT_FALSE(a.dividedElementwise(wide).has_value());
}

TEST(DoubleMatrix, SubMatrixPasteAndZeroDisc) {
  const DoubleMatrix m = fromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // Bounds are half-open: 1 to 3 keeps indices 1 and 2 on each axis.
  EXPECT_EQ((std::vector<std::vector<double>>{{5, 6}, {8, 9}}), toRows(*m.subMatrix(1, 3, 1, 3)));
  // These are refused: an end of 4 past the side of 3, a negative start, and a start after its
  // end.
  EXPECT_FALSE(m.subMatrix(1, 4, 0, 1).has_value());
  EXPECT_FALSE(m.subMatrix(-1, 2, 0, 1).has_value());
  EXPECT_FALSE(m.subMatrix(2, 1, 0, 1).has_value());

  DoubleMatrix canvas(4, 3);
  canvas.fill(0);
  // m's top row lands at y = -1 and is dropped, and only its first two columns fit, at x = 2 and
  // 3.
  canvas.paste(m, 2, -1);  // clipped on the right and at the top
  EXPECT_EQ((std::vector<std::vector<double>>{{0, 0, 4, 5}, {0, 0, 7, 8}, {0, 0, 0, 0}}),
            toRows(canvas));

  DoubleMatrix disc(5, 5);
  disc.fill(1);
  // Diagonal neighbours lie about 1.41 from the centre, inside 1.5, while (2, 0) lies 2 away; 25 -
  // 9 leaves 16 ones.
  disc.zeroDisc(1.5);  // centre (2, 2): the centre and its 8 neighbours
  EXPECT_DOUBLE_EQ(16.0 / 25.0, disc.mean());
  EXPECT_EQ(0.0, disc.at(1, 1));
  EXPECT_EQ(1.0, disc.at(2, 0));
}

TEST(DoubleMatrix, MultiplyChecksDimensions) {
  const DoubleMatrix a = fromRows({{1, 2, 3}, {4, 5, 6}});
  const DoubleMatrix b = fromRows({{7, 8}, {9, 10}, {11, 12}});
  // 58 = 1*7 + 2*9 + 3*11, and multiply(a, a) fails because a's 3 columns do not match its 2 rows.
  EXPECT_EQ((std::vector<std::vector<double>>{{58, 64}, {139, 154}}),
            toRows(*DoubleMatrix::multiply(a, b)));
  EXPECT_FALSE(DoubleMatrix::multiply(a, a).has_value());
  // Sums are accumulated in single precision.
  const DoubleMatrix row = fromRows({{1, 1}});
  const DoubleMatrix column = fromRows({{16777216}, {1}});
  // 16777216 is 2^24, past which a float cannot hold the next integer, so the added 1 is lost.
  EXPECT_EQ(16777216.0, DoubleMatrix::multiply(row, column)->at(0, 0));
}

TEST(DoubleMatrix, GaussJordanStepInvertsPivotByPivot) {
  DoubleMatrix m = fromRows({{2, 1}, {1, 3}});
  ASSERT_EQ(1, m.gaussJordanStep(0));
  ASSERT_EQ(1, m.gaussJordanStep(1));
  // Two sweeps leave the inverse: 1/5 [[3, -1], [-1, 2]].
  EXPECT_NEAR(0.6, m.at(0, 0), 1e-12);
  EXPECT_NEAR(-0.2, m.at(1, 0), 1e-12);
  EXPECT_NEAR(-0.2, m.at(0, 1), 1e-12);
  EXPECT_NEAR(0.4, m.at(1, 1), 1e-12);

  DoubleMatrix singular = fromRows({{1e-11, 1}, {1, 1}});
  const auto before = toRows(singular);
  // A pivot of 1e-11 is refused, as are indices 2 and -1 outside the 2 x 2 matrix; each returns 0,
  // and the next check shows nothing was changed.
  EXPECT_EQ(0, singular.gaussJordanStep(0));
  EXPECT_EQ(0, singular.gaussJordanStep(2));
  EXPECT_EQ(0, singular.gaussJordanStep(-1));
  EXPECT_EQ(before, toRows(singular));
}

TEST(DoubleMatrix, SolveLeastSquares) {
  DoubleMatrix identity(3, 3);
  identity.fill(0);
  for (int i = 0; i < 3; ++i) identity.at(i, i) = 1;
  const DoubleMatrix b = fromRows({{4}, {-2}, {7.5}});
  const auto same = DoubleMatrix::solveLeastSquares(identity, b);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(toRows(b), toRows(*same));

  // 2x + y = 5, x + 3y = 10  ->  x = 1, y = 3.
  const auto solved =
      DoubleMatrix::solveLeastSquares(fromRows({{2, 1}, {1, 3}}), fromRows({{5}, {10}}));
  ASSERT_TRUE(solved.has_value());
  // The solution is one column read by row: row 0 holds x and row 1 holds y.
  EXPECT_NEAR(1.0, solved->at(0, 0), 1e-5);
  EXPECT_NEAR(3.0, solved->at(0, 1), 1e-5);

  // A singular system is reported, not returned as a solution.
  EXPECT_FALSE(DoubleMatrix::solveLeastSquares(fromRows({{1, 2}, {2, 4}}), fromRows({{1}, {2}})));
  // Rank-one and all-zero coefficients both give no value.
  EXPECT_FALSE(DoubleMatrix::solveLeastSquares(fromRows({{0, 0}, {0, 0}}), fromRows({{1}, {2}})));
  // Sizes outside what the operation supports.
  EXPECT_FALSE(
      DoubleMatrix::solveLeastSquares(fromRows({{1, 2, 3}, {4, 5, 6}}), fromRows({{1}, {2}})));
  // A right side of 2 rows for 3 unknowns is refused, and so is a right side with two columns.
  EXPECT_FALSE(DoubleMatrix::solveLeastSquares(identity, fromRows({{1}, {2}})));
  EXPECT_FALSE(DoubleMatrix::solveLeastSquares(identity, fromRows({{1, 1}, {2, 2}, {3, 3}})));
}

}  // namespace
}  // namespace ridgel
