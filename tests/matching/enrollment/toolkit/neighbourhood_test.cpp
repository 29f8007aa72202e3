// Neighbourhood operations: direction steps and bounds, tracing steps that
// wrap from east to south-east, erosion and dilation on squares, box means
// at corners, and the filters' border rules.
#include <gtest/gtest.h>

#include "matching/enrollment/toolkit/neighbourhood.h"
#include "matching/enrollment/toolkit/toolkit_test_support.h"

namespace ridgel {
namespace {

using toolkit_test::fillRect;
using toolkit_test::filledRaster;
using toolkit_test::makeRaster;
using toolkit_test::pixelsOf;
using toolkit_test::Raster16Ptr;
using toolkit_test::RasterPtr;
using V = std::vector<int32_t>;

TEST(Neighbourhood, StepsAndBounds) {
  const PackedPosition p = stepDirection(5, packPosition(3, 4));
  EXPECT_EQ(positionX(p), 2);
  EXPECT_EQ(positionY(p), 5);
  const PackedPosition q = stepDirection(-1, packPosition(0, 0));  // -1 is SE
  EXPECT_EQ(positionX(q), 1);
  EXPECT_EQ(positionY(q), 1);
  RasterPtr r = makeRaster(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(neighbourInside(r.get(), 1, packPosition(3, 1)), 0);  // NE at x = width - 1
  EXPECT_EQ(neighbourInside(r.get(), 1, packPosition(1, 0)), 0);  // NE at y = 0
  EXPECT_EQ(neighbourInside(r.get(), 1, packPosition(1, 1)), 1);
  EXPECT_EQ(neighbourValue(r.get(), 1, packPosition(1, 1)), 3);
  EXPECT_EQ(neighbourValue(r.get(), 4, packPosition(0, 1)), 0);
  EXPECT_EQ(hasNeighbourValue(r.get(), 12, packPosition(2, 1)), 1);
  EXPECT_EQ(hasNeighbourValue(r.get(), 6, packPosition(1, 1)), 0);  // itself is not a neighbour
  EXPECT_EQ(hasNeighbourValue(r.get(), 256 + 12, packPosition(2, 1)), 1);  // low 8 bits
  Raster16Ptr w(newRaster16(4, 3));
  raster16FromRaster(w.get(), r.get());
  EXPECT_EQ(neighbourValue16(w.get(), 6, packPosition(0, 0)), 5);
  EXPECT_EQ(hasNeighbourValue16(w.get(), 1, packPosition(1, 1)), 1);
  EXPECT_EQ(neighbourInside16(w.get(), 6, packPosition(0, 2)), 0);
}

TEST(Neighbourhood, TraceStepTurnsClockwiseAndWrapsToSouthEast) {
  // Image: a vertical bar of 7s in column 2; marks allow only (1, 1).
  RasterPtr image = makeRaster(4, 4, {});
  fillRect(image.get(), 2, 0, 3, 4, 7);
  Raster16Ptr marks(newRaster16(4, 4));
  clearRaster16(marks.get(), 0);
  marks->rows[1][1] = 1;
  // From (0, 0) starting east: E fails (mark 0), then -1 mod 8 = SE (1, 1) succeeds.
  EXPECT_EQ(traceStep(marks.get(), image.get(), packPosition(0, 0), packPosition(3, 3), 7, 0), 7);
  // The stop position wins over marks.
  EXPECT_EQ(traceStep(marks.get(), image.get(), packPosition(0, 0), packPosition(1, 0), 7, 0), -2);
  // A value not next to any candidate: all eight fail.
  EXPECT_EQ(traceStep(marks.get(), image.get(), packPosition(0, 0), packPosition(3, 3), 9, 0), -1);
}

TEST(Morphology, ErosionShrinksASquareByOnePixelPerSide) {
  RasterPtr r = filledRaster(10, 10, 0);
  fillRect(r.get(), 2, 2, 8, 8, 255);  // 6 x 6
  RasterPtr ones = filledRaster(3, 3, 1);
  ASSERT_EQ(erodeRaster(r.get(), ones.get()), 1);
  EXPECT_EQ(countValue(r.get(), 255), 16);
  EXPECT_EQ(r->rows[3][3], 255);
  EXPECT_EQ(r->rows[2][2], 0);
  // A square touching the image border only loses its inner edges.
  RasterPtr edge = filledRaster(6, 6, 0);
  fillRect(edge.get(), 0, 0, 4, 4, 255);
  erodeRaster(edge.get(), ones.get());
  EXPECT_EQ(countValue(edge.get(), 255), 9);
  EXPECT_EQ(edge->rows[0][0], 255);
}

TEST(Morphology, DilationOfOnePixelGivesThreeByThree) {
  RasterPtr r = filledRaster(7, 7, 0);
  r->rows[3][3] = 255;
  RasterPtr ones = filledRaster(3, 3, 1);
  ASSERT_EQ(dilateRaster(r.get(), ones.get()), 1);
  EXPECT_EQ(countValue(r.get(), 255), 9);
  EXPECT_EQ(r->rows[2][4], 255);
  EXPECT_EQ(r->rows[1][3], 0);
  // Through the reflected element a cell east of the centre grows the image east.
  RasterPtr east = makeRaster(3, 3, {0, 0, 0, 0, 2, 2, 0, 0, 0});
  RasterPtr dot = filledRaster(5, 1, 0);
  dot->rows[0][2] = 200;
  dilateRaster(dot.get(), east.get());
  EXPECT_EQ(pixelsOf(*dot), (V{0, 0, 200, 200, 0}));
}

TEST(Morphology, BoxMeanClipsItsWindowAtCorners) {
  RasterPtr r = makeRaster(3, 3, {10, 20, 0, 30, 41, 0, 0, 0, 0});
  RasterPtr m(boxMean(r.get(), 1));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->rows[0][0], 25);  // (10 + 20 + 30 + 41) / 4 = 25.25
  EXPECT_EQ(m->rows[1][1], 11);  // 101 / 9 = 11.2
  RasterPtr half = makeRaster(2, 1, {1, 2});
  RasterPtr h(boxMean(half.get(), 1));
  EXPECT_EQ(pixelsOf(*h), (V{2, 2}));  // 1.5 rounds up
  EXPECT_EQ(boxMean(r.get(), -1), nullptr);
}

TEST(Filters, GradientSobelAndRingSums) {
  RasterPtr r = filledRaster(5, 5, 0);
  fillRect(r.get(), 2, 0, 5, 5, 100);
  RasterPtr g(morphologicalGradient(r.get()));
  EXPECT_EQ(g->rows[2][1], 100);
  EXPECT_EQ(g->rows[2][0], 0);
  RasterPtr s(sobelMagnitude(r.get()));
  EXPECT_EQ(s->rows[2][1], 144);  // gx = 400, 400 mod 256
  EXPECT_EQ(s->rows[0][1], 0);    // border
  RasterPtr ring = filledRaster(5, 5, 1);
  ring->rows[2][2] = 9;
  EXPECT_EQ(ringSum(ring.get(), 2, 2, 0), 9);
  EXPECT_EQ(ringSum(ring.get(), 2, 2, 1), 8);
  EXPECT_EQ(ringSum(ring.get(), 2, 2, 2), 16);
  EXPECT_EQ(ringSum(ring.get(), 1, 2, 0), 0);  // window leaves the raster
  EXPECT_EQ(ringSum(ring.get(), 2, 2, 3), 0);
}

TEST(Thinning, ThinsABarToALineAndTurnsTemplates) {
  RasterPtr t = makeRaster(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  rotateTemplate90(t.get());
  EXPECT_EQ(pixelsOf(*t), (V{3, 6, 9, 2, 5, 8, 1, 4, 7}));
  RasterPtr bar = filledRaster(20, 9, 0);
  fillRect(bar.get(), 3, 3, 17, 6, 255);  // 3 rows thick
  ASSERT_EQ(thinRaster(bar.get(), 2), 1);
  const int32_t left = countValue(bar.get(), 255);
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 14 * 2);
  for (int32_t x = 0; x < 20; ++x) {
    int32_t column = 0;
    for (int32_t y = 0; y < 9; ++y) column += bar->rows[y][x] ? 1 : 0;
    EXPECT_LE(column, 1) << x;
  }
}

TEST(Rotation, QuarterTurnsAndShifts) {
  RasterPtr r = filledRaster(9, 9, 0);
  r->rows[4][6] = 200;  // two pixels east of the centre
  RasterPtr same(rotateRaster(r.get(), 0.0));
  EXPECT_EQ(pixelsOf(*same), pixelsOf(*r));
  RasterPtr turned(rotateRaster(r.get(), 90.0));
  EXPECT_EQ(countValue(turned.get(), 200), 1);
  EXPECT_EQ(turned->rows[6][4], 200);  // out (4, 6) reads source (4 + 2, 4)
  RasterPtr moved(rotateShiftRaster(r.get(), 1, 2, 0.0, 77));
  EXPECT_EQ(moved->rows[2][7], 200);
  EXPECT_EQ(moved->rows[8][0], 77);
  RasterPtr outside(rotateRaster(r.get(), 45.0));
  EXPECT_EQ(outside->rows[0][0], 255);
}

}  // namespace
}  // namespace ridgel
