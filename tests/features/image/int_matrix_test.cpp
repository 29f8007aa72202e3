// IntMatrix: fill, dumps, neighbours, convolution, quarter turns and
// gradient magnitudes.
#include "features/image/int_matrix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ridgel {
namespace {

IntMatrix fromRows(const std::vector<std::vector<int>>& rows) {
  IntMatrix m(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < m.height(); ++y) {
    for (int x = 0; x < m.width(); ++x) m.at(x, y) = rows[y][x];
  }
  return m;
}

std::vector<std::vector<int>> toRows(const IntMatrix& m) {
  std::vector<std::vector<int>> rows(m.height(), std::vector<int>(m.width()));
  for (int y = 0; y < m.height(); ++y) {
    for (int x = 0; x < m.width(); ++x) rows[y][x] = m.at(x, y);
  }
  return rows;
}

TEST(IntMatrix, FillDumpAndNeighbours) {
  IntMatrix m(3, 2, 7);
  EXPECT_EQ((std::vector<std::vector<int>>{{7, 7, 7}, {7, 7, 7}}), toRows(m));
  m.fill(-12);
  m.at(2, 1) = 1234;
  char path[] = "/tmp/ridgel_int_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(m.dumpText(path));
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(" -12  -12  -12 \n -12  -12 1234 \n", text);
  std::remove(path);
  EXPECT_FALSE(m.dumpText("/nonexistent-dir/m.txt"));

  EXPECT_EQ(1234, m.neighbourValue(kDownRight, packPoint(1, 0)));
  EXPECT_EQ(0, m.neighbourValue(kRight, packPoint(2, 1)));
  EXPECT_FALSE(m.neighbourInside(kDown, packPoint(0, 1)));
  EXPECT_EQ(packPoint(1, 0), m.neighbourPoint(kUp, packPoint(1, 1)));
  EXPECT_THROW(IntMatrix(-2, 2), std::invalid_argument);
}

TEST(IntMatrix, ConvolveWithTheUnitKernelClampsToBytes) {
  IntMatrix m = fromRows({{0, 17, 255}, {256, -1, 100000}});
  m.convolve(IntMatrix(1, 1, 1));
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 17, 255}, {255, 0, 255}}), toRows(m));
}

// The kernel is not flipped: an entry right of centre reads the element to
// the right; positions outside the matrix are skipped.
TEST(IntMatrix, ConvolveAppliesTheKernelUnflipped) {
  IntMatrix kernel(3, 3, 0);
  kernel.at(2, 1) = 2;
  kernel.at(1, 0) = 1;
  IntMatrix m = fromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  m.convolve(kernel);
  // (x, y) = 2 x this(x + 1, y) + this(x, y - 1).
  EXPECT_EQ((std::vector<std::vector<int>>{{4, 6, 0}, {11, 14, 3}, {20, 23, 6}}), toRows(m));
}

TEST(IntMatrix, Rotate90TurnsAQuarterAndFourTurnsRestore) {
  IntMatrix square = fromRows({{1, 2}, {3, 4}});
  square.rotate90();
  // New (row i, column j) = old (row j, column n - 1 - i).
  EXPECT_EQ((std::vector<std::vector<int>>{{2, 4}, {1, 3}}), toRows(square));

  const std::vector<std::vector<int>> wide = {{1, 2, 3}, {4, 5, 6}};
  IntMatrix m = fromRows(wide);
  m.rotate90();
  EXPECT_EQ((std::vector<std::vector<int>>{{3, 6}, {2, 5}, {1, 4}}), toRows(m));
  m.rotate90();
  m.rotate90();
  m.rotate90();
  EXPECT_EQ(wide, toRows(m));
}

TEST(IntMatrix, GradientMagnitudes) {
  // A vertical step from 0 to 100 and a kernel that responds to a rise
  // towards the right.
  const IntMatrix kernel = fromRows({{0, 0, 0}, {-1, 0, 1}, {0, 0, 0}});
  IntMatrix step = fromRows({{0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 100, 100}});

  IntMatrix g = step;
  ASSERT_TRUE(g.gradientMagnitude(kernel, 4));
  // gx = 100 at columns 1 and 2 (0 - 0 skipped at the border), gy = 0.
  EXPECT_EQ((std::vector<int>{0, 50, 50, 0}), toRows(g)[1]);

  IntMatrix g4 = step;
  g4.gradientMagnitude4(kernel);
  // The first turn sees the rise at columns 1 and 2; the half turn sees a
  // fall towards the right at column 3, whose right neighbour is skipped.
  EXPECT_EQ((std::vector<int>{0, 100, 100, 100}), toRows(g4)[1]);

  IntMatrix unchanged = step;
  EXPECT_FALSE(unchanged.gradientMagnitude(kernel, 0));
  EXPECT_FALSE(unchanged.gradientMagnitude(kernel, -3));
  EXPECT_EQ(toRows(step), toRows(unchanged));
}

}  // namespace
}  // namespace ridgel
