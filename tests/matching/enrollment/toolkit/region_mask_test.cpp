// Labelling, contour tracing, LOWESS and mask smoothing: 4-connectivity,
// label merging, a full label table, outlines too short to keep, masks that
// stay correct with hundreds of components, and row-wise filling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "matching/enrollment/toolkit/contour.h"
#include "matching/enrollment/toolkit/labelling.h"
#include "matching/enrollment/toolkit/lowess.h"
#include "matching/enrollment/toolkit/region_mask.h"
#include "matching/enrollment/toolkit/toolkit_test_support.h"

namespace ridgel {
namespace {

using toolkit_test::fillRect;
using toolkit_test::filledRaster;
using toolkit_test::makeRaster;
using toolkit_test::pixelsOf;
using toolkit_test::RasterPtr;
using V = std::vector<int32_t>;

// Deleter that lets ContourPtr release traceContour results through freeContourPoints.
struct ContourFree {
  void operator()(ContourPoints* c) const { freeContourPoints(c); }
};
using ContourPtr = std::unique_ptr<ContourPoints, ContourFree>;

// Sets each pixel within Euclidean distance radius of (cx, cy), edge included, by testing the
// whole raster; value is cast to 8 bits.
void fillDisk(Raster* r, int32_t cx, int32_t cy, int32_t radius, int32_t value) {
  for (int32_t y = 0; y < r->height; ++y) {
    for (int32_t x = 0; x < r->width; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) r->rows[y][x] = static_cast<uint8_t>(value);
    }
  }
}

TEST(Labelling, FourConnectivityMergingAndAFullTable) {
  // Two squares meeting only at a corner stay apart.
  RasterPtr corner = makeRaster(4, 4, {9, 9, 0, 0, 9, 9, 0, 0, 0, 0, 9, 9, 0, 0, 9, 9});
  EXPECT_EQ(labelComponents(corner.get(), 100), 2);
  // Labels count from 2 in scan order, and the return value is the number of components.
  EXPECT_EQ(pixelsOf(*corner), (V{2, 2, 0, 0, 2, 2, 0, 0, 0, 0, 3, 3, 0, 0, 3, 3}));
  // A U: the first pass gives its arms two labels, the second pass one.
  RasterPtr u = makeRaster(3, 3, {1, 0, 1, 1, 0, 1, 1, 1, 1});
  EXPECT_EQ(labelComponents(u.get(), 100), 1);
  // After merging, all seven foreground pixels carry the single label 2.
  EXPECT_EQ(countValue(u.get(), 2), 7);
  // Capacity 4: only the first foreground pixel gets a label.
  RasterPtr full = makeRaster(4, 2, {0, 5, 5, 0, 5, 5, 0, 5});
  EXPECT_EQ(labelComponents(full.get(), 4), 1);
  // Foreground pixels that cannot get a label are cleared to 0 and do not keep their input value
  // of 5.
  EXPECT_EQ(pixelsOf(*full), (V{0, 2, 0, 0, 0, 0, 0, 0}));
  RasterPtr empty = filledRaster(3, 3, 0);
  // With no foreground the count is 0.
  EXPECT_EQ(labelComponents(empty.get(), 100), 0);
  RasterPtr huge = makeRaster(3, 1, {1, 0, 1});
  EXPECT_EQ(labelComponents(huge.get(), INT32_MAX), 2);  // the table is sized by the raster

  Raster16* w = newRaster16(3, 1);
  w->rows[0][0] = 4, w->rows[0][1] = -3, w->rows[0][2] = 4;  // -3 is background
  EXPECT_EQ(labelComponents16(w, 100), 2);
  // The 16-bit version numbers from 2 as well, so the second component is 3. w is a raw pointer
  // and is freed by hand.
  EXPECT_EQ(w->rows[0][2], 3);
  freeRaster16(w);
}

TEST(Labelling, KeepLargestComponent) {
  RasterPtr r = makeRaster(5, 2, {1, 0, 1, 1, 0, 0, 0, 1, 1, 1});
  // The lone pixel at (0, 0) is label 2 and the five-pixel shape is label 3. The return value is
  // the winning label, and only its pixels survive.
  EXPECT_EQ(keepLargestComponent(r.get()), 3);
  EXPECT_EQ(pixelsOf(*r), (V{0, 0, 3, 3, 0, 0, 0, 3, 3, 3}));
  RasterPtr one = makeRaster(2, 1, {0, 1});
  // One component gets label 2, which is returned.
  EXPECT_EQ(keepLargestComponent(one.get()), 2);
  RasterPtr region(thresholdLargestRegion(r.get(), 1, 90));
  ASSERT_TRUE(region);
  // Every pixel of the result is 0 or 2, and together they cover all ten pixels of the 5 x 2
  // input.
  EXPECT_EQ(countValue(region.get(), 0) + countValue(region.get(), 2), 10);
}

TEST(Contour, ShortOutlinesAreDroppedLongOnesClosed) {
  RasterPtr small = filledRaster(30, 30, 0);
  fillRect(small.get(), 5, 5, 17, 17, 1);  // 12 x 12: 44 boundary pixels
  int32_t count = -1;
  ContourPtr none(traceContour(small.get(), 1, &count));
  ASSERT_TRUE(none);
  // The result is not null, but an outline of 44 points is too short to keep, so the count is 0.
  EXPECT_EQ(count, 0);

  RasterPtr big = filledRaster(40, 40, 0);
  fillRect(big.get(), 5, 5, 25, 25, 1);  // 20 x 20: 76 boundary pixels
  ContourPtr outline(traceContour(big.get(), 1, &count));
  ASSERT_TRUE(outline);
  // 4 * 20 - 4 = 76: every boundary pixel is kept.
  EXPECT_EQ(count, 76);
  // The trace starts at the top-left corner of the square.
  EXPECT_EQ(outline->points[0].x, 5);
  EXPECT_EQ(outline->points[0].y, 5);
  for (int32_t i = 0; i < count; ++i) {
    const ContourPoint& p = outline->points[i];
    // fillRect is half-open, so the square's last row and column are 24.
    EXPECT_TRUE(p.x == 5 || p.x == 24 || p.y == 5 || p.y == 24) << i;
  }
}

TEST(Contour, ATraceStopsAtItsCapacity) {
  RasterPtr strip = filledRaster(5200, 5, 0);
  fillRect(strip.get(), 1, 1, 5199, 4, 1);  // outline of about 2 x 5198 points
  int32_t count = 0;
  ContourPtr outline(traceContour(strip.get(), 1, &count));
  ASSERT_TRUE(outline);
  // The outline of roughly 10,000 points is truncated at kContourCapacity, and the returned count
  // and the stored count agree.
  EXPECT_EQ(count, kContourCapacity);
  EXPECT_EQ(outline->count, kContourCapacity);
}

TEST(Contour, DirectionsAreCounterClockwiseWithYDown) {
  // Angles are in degrees from +x, counter-clockwise with y growing downward, so (1, 1) down and
  // right is 315.
  EXPECT_DOUBLE_EQ(pointDirection(packPosition(0, 0), packPosition(1, 1)), 315.0);
  EXPECT_DOUBLE_EQ(pointDirection(packPosition(0, 0), packPosition(-1, 0)), 180.0);
  // A negative y points up, giving 90.
  EXPECT_DOUBLE_EQ(pointDirection(packPosition(0, 0), packPosition(0, -3)), 90.0);
  // Two equal points give 0.
  EXPECT_DOUBLE_EQ(pointDirection(packPosition(2, 2), packPosition(2, 2)), 0.0);
  ContourPoint points[5] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
  ContourPoints contour;
  contour.points = points;
  contour.count = 5;
  EXPECT_DOUBLE_EQ(contourChordDirection(&contour, 2, 1), 315.0);  // (1, 0) -> (2, 1)
  EXPECT_DOUBLE_EQ(contourChordDirection(&contour, 0, 2), 0.0);    // start: points 0 and 2
  EXPECT_DOUBLE_EQ(contourChordDirection(&contour, 4, 2), 270.0);  // end: points 2 and 4
  // An offset of 5 on a five-point contour gives -1.
  EXPECT_EQ(contourChordDirection(&contour, 2, 5), -1.0);
  // From point 4 (2, 2) to point 0 (0, 0) the step is up and to the left, giving 135.
  EXPECT_DOUBLE_EQ(contourPointDirection(&contour, 4, 0), 135.0);
  EXPECT_EQ(contourPointDirection(&contour, 0, 5), -1.0);
  contour.points = nullptr;
}

TEST(Lowess, AStraightLineStaysStraight) {
  const int32_t n = 40;
  std::vector<double> x(n), y(n), out(n), rw(n), res(n);
  for (int32_t i = 0; i < n; ++i) {
    x[i] = i + 1;
    y[i] = 3.0 - 0.5 * x[i];
  }
  for (int32_t iterations : {0, 2}) {
    // A local linear fit reproduces a straight line exactly, both with and without robustness
    // passes.
    ASSERT_EQ(lowessSmooth(x.data(), y.data(), n, 0.1, iterations, 0.0, out.data(), rw.data(), res.data()), 1);
    for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(out[i], y[i], 1e-9) << i;
  }
  // A single outlier in noisy data is damped by robustness passes.
  for (int32_t i = 0; i < n; ++i) y[i] += 0.3 * std::sin(1.7 * i);
  // The outlier sits at x = 21, where the line gives 3 - 10.5.
  y[20] += 50.0;
  lowessSmooth(x.data(), y.data(), n, 0.3, 0, 0.0, out.data(), rw.data(), res.data());
  // plain is the error at the outlier with no robustness passes.
  const double plain = std::fabs(out[20] - (3.0 - 0.5 * 21));
  lowessSmooth(x.data(), y.data(), n, 0.3, 3, 0.0, out.data(), rw.data(), res.data());
  EXPECT_LT(std::fabs(out[20] - (3.0 - 0.5 * 21)), plain);
  // After the robustness passes the outlier's weight in rw is 0.
  EXPECT_EQ(rw[20], 0.0);
  // Equal x values share one fit; delta interpolates between fits.
  std::vector<double> tx = {1, 1, 2, 3, 4, 5}, ty = {1, 3, 2, 3, 4, 5};
  lowessSmooth(tx.data(), ty.data(), 6, 0.5, 0, 0.0, out.data(), rw.data(), res.data());
  // The first two x values are both 1, so they get the same fitted value.
  EXPECT_EQ(out[0], out[1]);
  // With delta 5 some points are interpolated between fits, which stays exact for the line y = x.
  lowessSmooth(x.data(), x.data(), n, 0.2, 0, 5.0, out.data(), rw.data(), res.data());
  for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(out[i], x[i], 1e-9) << i;
  double value = 0.0;
  EXPECT_EQ(lowessPoint(x.data(), y.data(), n, 10.0, &value, 3, 1, rw.data(), 0, nullptr), 0);
}

TEST(RegionMask, SmallRegionsGiveAnEmptyMask) {
  RasterPtr r = filledRaster(40, 40, 0);
  fillRect(r.get(), 10, 10, 22, 22, 1);
  // A 12 x 12 square is too small, so the mask is all zero yet still 40 x 40.
  RasterPtr mask(smoothRegionMask(r.get()));
  ASSERT_TRUE(mask);
  EXPECT_EQ(countValue(mask.get(), 0), 40 * 40);
  RasterPtr blank = filledRaster(40, 40, 0);
  // An empty input also gives an all-zero mask, not null.
  RasterPtr none(smoothRegionMask(blank.get()));
  EXPECT_EQ(countValue(none.get(), 0), 40 * 40);
}

TEST(RegionMask, KeepsTheLargestRegionAndFillsRows) {
  RasterPtr r = filledRaster(120, 120, 0);
  fillDisk(r.get(), 60, 60, 40, 1);
  fillRect(r.get(), 2, 2, 10, 10, 1);  // a small second region is dropped
  RasterPtr expected = filledRaster(120, 120, 0);
  fillDisk(expected.get(), 60, 60, 40, 1);
  RasterPtr mask(smoothRegionMask(r.get()));
  ASSERT_TRUE(mask);
  // The mask must overlap the disk with an intersection over union above 0.95.
  EXPECT_GT(toolkit_test::intersectionOverUnion(*mask, *expected), 0.95);
  EXPECT_EQ(mask->rows[5][5], 0);
  EXPECT_EQ(r->rows[5][5], 0);  // relabelled in place
  // The mask holds only 0 and 1.
  EXPECT_EQ(countValue(mask.get(), 1) + countValue(mask.get(), 0), 120 * 120);

  // A horseshoe: rows through both arms are filled across the gap.
  RasterPtr shoe = filledRaster(120, 120, 0);
  fillRect(shoe.get(), 20, 20, 100, 100, 1);
  // This cuts columns [45, 75) from rows [0, 70), so row 50 crosses both arms and pixel (60, 50)
  // lies in the gap.
  fillRect(shoe.get(), 45, 0, 75, 70, 0);
  RasterPtr filled(smoothRegionMask(shoe.get()));
  EXPECT_EQ(filled->rows[50][60], 1);
}

TEST(RegionMask, OutlinesAtTheImageEdgeAreClampedOrCut) {
  RasterPtr r = filledRaster(100, 100, 0);
  fillRect(r.get(), 0, 20, 100, 80, 1);  // touches the left and right edges
  RasterPtr mask(smoothRegionMask(r.get()));
  ASSERT_TRUE(mask);
  // A region touching the left and right edges stays 1 at columns 0 and 99.
  EXPECT_EQ(mask->rows[50][0], 1);
  EXPECT_EQ(mask->rows[50][99], 1);
  // Row 10 lies above the band [20, 80) and stays 0.
  EXPECT_EQ(mask->rows[10][50], 0);
}

TEST(RegionMask, HundredsOfComponentsDoNotCollideInEightBits) {
  // 254 dots come first in scan order, so the disk gets label 256.
  RasterPtr r = filledRaster(600, 200, 0);
  // The dots sit on even columns 0 to 252 of rows 0 and 2, so none touch and each is its own
  // component, taking labels 2 to 255.
  for (int32_t i = 0; i < 254; ++i) r->rows[(i / 127) * 2][(i % 127) * 2] = 1;
  fillDisk(r.get(), 300, 110, 60, 1);
  RasterPtr expected = filledRaster(600, 200, 0);
  fillDisk(expected.get(), 300, 110, 60, 1);
  RasterPtr mask(smoothRegionMask(r.get()));
  ASSERT_TRUE(mask);
  // The disk's label, 256, needs more than 8 bits, yet the mask must still match the disk.
  EXPECT_GT(toolkit_test::intersectionOverUnion(*mask, *expected), 0.95);
}

}  // namespace
}  // namespace ridgel
