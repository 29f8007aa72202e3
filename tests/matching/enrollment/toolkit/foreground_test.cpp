// Foreground detection: ridge runs and their limits, the block threshold,
// block contrast of empty blocks, the statistics, and the enrollment chain
// (blocks, resize, smoothed mask) on a synthetic finger and a blank image.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "matching/enrollment/toolkit/foreground.h"
#include "matching/enrollment/toolkit/region_mask.h"
#include "matching/enrollment/toolkit/synthetic_finger.h"
#include "matching/enrollment/toolkit/toolkit_test_support.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel {
namespace {

using toolkit_test::fillRect;
using toolkit_test::filledRaster;
using toolkit_test::makeRaster;
using toolkit_test::pixelsOf;
using toolkit_test::RasterPtr;
using V = std::vector<int32_t>;

TEST(RidgeRuns, MarksShortDarkRunsOnly) {
  RasterPtr row = makeRaster(10, 1, {200, 200, 200, 150, 150, 150, 150, 200, 200, 200});
  RasterPtr runs(ridgeRuns(row.get(), 20));
  EXPECT_EQ(pixelsOf(*runs), (V{0, 0, 0, 1, 1, 1, 1, 1, 0, 0}));
  RasterPtr weak(ridgeRuns(row.get(), 60));
  EXPECT_EQ(countValue(weak.get(), 1), 0);
  RasterPtr contrast(contrastRuns(row.get(), 20));
  EXPECT_EQ(pixelsOf(*contrast), (V{0, 0, 0, 0, 0, 50, 0, 0, 0, 0}));  // centre (3 + 7) / 2
  RasterPtr strong = makeRaster(10, 1, {250, 250, 250, 100, 100, 100, 100, 250, 250, 250});
  RasterPtr tooStrong(contrastRuns(strong.get(), 20));
  EXPECT_EQ(countValue(tooStrong.get(), 0), 10);  // contrast 150 >= 64

  RasterPtr band = filledRaster(40, 1, 200);
  fillRect(band.get(), 10, 0, 30, 1, 50);  // 20 pixels wide
  RasterPtr none(ridgeRuns(band.get(), 20));
  EXPECT_EQ(countValue(none.get(), 1), 0);
  // A run still open at the end of the row ends at the last pixel.
  RasterPtr open = makeRaster(8, 1, {200, 200, 200, 50, 50, 50, 50, 50});
  RasterPtr tail(ridgeRuns(open.get(), 20));
  EXPECT_EQ(pixelsOf(*tail), (V{0, 0, 0, 1, 1, 1, 1, 1}));
}

// Marks of the row and column runs of an image, the way foregroundBlocks
// counts them.
int32_t runMarks(const Raster* image, int32_t drop) {
  RasterPtr rows(ridgeRuns(image, drop));
  RasterPtr transposed(transposeRaster(image));
  RasterPtr columns(ridgeRuns(transposed.get(), drop));
  return countValue(rows.get(), 1) + countValue(columns.get(), 1);
}

TEST(ForegroundBlocks, ABlockNeedsMoreThanSixteenMarks) {
  // Pseudo-random two-level 8 x 8 blocks until both sides of the threshold
  // (16 and 17 marks) have been seen.
  uint32_t seed = 12345;
  bool saw16 = false, saw17 = false;
  for (int32_t attempt = 0; attempt < 20000 && !(saw16 && saw17); ++attempt) {
    RasterPtr block(newRaster(8, 8));
    for (int32_t i = 0; i < 64; ++i) {
      seed = seed * 1103515245u + 12345u;
      block->data[i] = (seed >> 16) % 3 == 0 ? 60 : 220;
    }
    const int32_t marks = runMarks(block.get(), 20);
    if (marks != 16 && marks != 17) continue;
    RasterPtr map(foregroundBlocks(block.get(), 20));
    ASSERT_EQ(map->width, 1);
    EXPECT_EQ(map->rows[0][0], marks == 17 ? 1 : 0);
    (marks == 16 ? saw16 : saw17) = true;
  }
  EXPECT_TRUE(saw16 && saw17);
}

TEST(ForegroundBlocks, WhiteBorderHasNoRunsAndForegroundIsDilated) {
  RasterPtr image = filledRaster(41, 40, 255);
  // Vertical stripes in block (2, 2) only.
  for (int32_t y = 16; y < 24; ++y) {
    for (int32_t x = 16; x < 24; ++x) image->rows[y][x] = (x % 4) < 2 ? 40 : 200;
  }
  RasterPtr map(foregroundBlocks(image.get(), 20));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->width, 6);  // ceil(41 / 8)
  EXPECT_EQ(map->height, 5);
  EXPECT_EQ(countValue(map.get(), 1), 9);
  EXPECT_EQ(map->rows[1][1], 1);
  EXPECT_EQ(map->rows[0][0], 0);
  RasterPtr white = filledRaster(64, 64, 255);
  RasterPtr blank(foregroundBlocks(white.get(), 20));
  EXPECT_EQ(countValue(blank.get(), 0), 64);
}

TEST(BlockContrast, LevelsMinimaAndEmptyBlocks) {
  RasterPtr image = filledRaster(20, 8, 255);
  fillRect(image.get(), 8, 0, 16, 8, 100);
  fillRect(image.get(), 8, 0, 12, 8, 10);  // block 1: lo 10, hi 100
  Raster* minimaRaw = nullptr;
  RasterPtr levels(blockContrast(image.get(), &minimaRaw, 8));
  RasterPtr minima(minimaRaw);
  ASSERT_TRUE(levels && minima);
  EXPECT_EQ(levels->width, 3);
  EXPECT_EQ(pixelsOf(*levels), (V{0, 30, 0}));    // 0.5 + 90 / 3 = 30.5
  EXPECT_EQ(pixelsOf(*minima), (V{20, 2, 255}));  // all 255: 20; partial block untouched
  RasterPtr mask(blockContrastMask(image.get()));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->width, 3);
  EXPECT_EQ(blockContrast(image.get(), nullptr, 0), nullptr);
}

TEST(BlockMaps, HysteresisAndThresholdOpen) {
  RasterPtr map = makeRaster(3, 3, {1, 1, 0, 1, 0, 0, 0, 0, 0});
  RasterPtr h(boxHysteresis(map.get(), 1, 2, 2));
  // Sums: 3 2 1 / 3 3 1 / 1 1 0 -> above 2: 1, below 2: 0, equal: own value.
  EXPECT_EQ(pixelsOf(*h), (V{1, 1, 0, 1, 1, 0, 0, 0, 0}));
  RasterPtr blocks = filledRaster(12, 12, 0);
  fillRect(blocks.get(), 2, 2, 10, 10, 5);
  blocks->rows[0][11] = 5;  // an isolated block is opened away
  RasterPtr opened(thresholdOpen(blocks.get(), 3));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->rows[0][11], 0);
  EXPECT_EQ(opened->rows[6][6], 1);
  RasterPtr levels = filledRaster(60, 60, 0);
  fillRect(levels.get(), 5, 5, 55, 55, 1);
  fillRect(levels.get(), 15, 15, 45, 45, 3);
  RasterPtr three(threeLevelMask(levels.get()));
  ASSERT_TRUE(three);
  EXPECT_EQ(three->rows[30][30], 3);
  EXPECT_EQ(three->rows[8][30], 1);
  EXPECT_EQ(three->rows[1][1], 0);
}

TEST(QualityStatistics, SharesAndMeans) {
  // 10 x 10 map: 92 zeros (the frame among them), 1, 2, 4, 5, 8, 9, 9 and 12.
  RasterPtr map = filledRaster(10, 10, 0);
  const int32_t values[8] = {1, 2, 4, 5, 8, 9, 9, 12};
  for (int32_t i = 0; i < 8; ++i) map->rows[4 + i / 4][3 + i % 4] = static_cast<uint8_t>(values[i]);
  int32_t zero = -1, low = -1, medium = -1, high = -1;
  ASSERT_EQ(qualityHistogram(map.get(), &zero, &low, &medium, &high), 1);
  EXPECT_EQ(zero, 71);  // z = 92 - 4 * 20 + 8 = 20; 100 * 20 / 28 = 71.4
  EXPECT_EQ(low, 25);
  EXPECT_EQ(medium, 25);
  EXPECT_EQ(high, 50);  // 12 counts as 9
  RasterPtr region = filledRaster(10, 10, 0);
  region->rows[4][3] = 7;  // value 1
  region->rows[5][3] = 7;  // value 8
  ASSERT_EQ(maskedQualityHistogram(map.get(), region.get(), 7, &low, &medium, &high), 1);
  EXPECT_EQ(low, 50);
  EXPECT_EQ(high, 50);
  EXPECT_EQ(medium, 0);
  RasterPtr empty = filledRaster(3, 3, 0);
  ASSERT_EQ(qualityHistogram(empty.get(), &zero, &low, &medium, &high), 1);  // no 1..9: no fault
  EXPECT_EQ(low, 0);
  EXPECT_EQ(meanLowValues(map.get()), 0);  // 38 / 100 + 0.5
  RasterPtr small = makeRaster(2, 2, {3, 4, 12, 0});
  EXPECT_EQ(meanLowValues(small.get()), 2);  // 7 / 4 + 0.5
  int32_t share = -1;
  RasterPtr contrast = makeRaster(3, 1, {7, 12, 3});
  RasterPtr inside = makeRaster(3, 1, {1, 1, 0});
  EXPECT_EQ(segmentationStatistics(contrast.get(), inside.get(), &share), 2);  // 0.5 + 3 / 2
  EXPECT_EQ(share, 33);  // 100 * 1 / (2 + 1)
}

TEST(ForegroundMask, SyntheticFingerGivesTheEllipse) {
  // A finger of about 17 x 23 mm at 500 dpi, padded with white as enrollment
  // pads its samples; the mask is built the way enrollment builds it.
  const int32_t w = 480, h = 600, border = 100;
  RasterPtr finger = toolkit_test::syntheticFinger(w, h, 165, 225);
  RasterPtr padded(paddedRaster(finger.get(), border, 255));
  RasterPtr blocks(foregroundBlocks(padded.get(), 20));
  ASSERT_TRUE(blocks);
  RasterPtr scaled(resizeBlocks(blocks.get(), padded->width, padded->height));
  RasterPtr mask(smoothRegionMask(scaled.get()));
  ASSERT_TRUE(mask);
  RasterPtr ellipse = toolkit_test::ellipseMask(w, h, 165, 225);
  RasterPtr paddedEllipse(paddedRaster(ellipse.get(), border, 0));
  EXPECT_GE(toolkit_test::intersectionOverUnion(*mask, *paddedEllipse), 0.85);

  RasterPtr white = filledRaster(w, h, 255);
  RasterPtr whiteBlocks(foregroundBlocks(white.get(), 20));
  RasterPtr whiteScaled(resizeBlocks(whiteBlocks.get(), w, h));
  RasterPtr empty(smoothRegionMask(whiteScaled.get()));
  EXPECT_EQ(countValue(empty.get(), 0), w * h);
}

TEST(ForegroundMask, AutomaticAndQualityVariantsFindTheFinger) {
  const int32_t w = 320, h = 400;
  RasterPtr finger = toolkit_test::syntheticFinger(w, h, 110, 150);
  RasterPtr automatic(autoSegment(finger.get()));
  ASSERT_TRUE(automatic);
  EXPECT_EQ(automatic->width, w / 8);
  RasterPtr blockEllipse = toolkit_test::ellipseMask(w / 8, h / 8, 110 / 8.0, 150 / 8.0);
  EXPECT_GE(toolkit_test::intersectionOverUnion(*automatic, *blockEllipse), 0.7);
  RasterPtr levels(qualityLevelMask(finger.get()));
  ASSERT_TRUE(levels);
  EXPECT_EQ(levels->width, w / 8);
  EXPECT_EQ(countValue(levels.get(), 0) + countValue(levels.get(), 1) + countValue(levels.get(), 2) +
                countValue(levels.get(), 3),
            (w / 8) * (h / 8));
  RasterPtr white = filledRaster(64, 64, 255);
  RasterPtr none(autoSegment(white.get()));
  ASSERT_TRUE(none);
  EXPECT_EQ(countValue(none.get(), 0), 64);
}

}  // namespace
}  // namespace ridgel

namespace ridgel {
namespace {

// Real prints: each sample's mask covers its finger and stays near it.
TEST(ForegroundMask, RealPrintsGetACentredMaskInsideThePadding) {
  const char* files[] = {"fvc2002/DB1_B/101_1.pgm", "fvc2002/DB1_B/105_3.pgm", "fvc2002/DB2_B/102_2.pgm"};
  int32_t checked = 0;
  for (const char* file : files) {
    const std::string path = test::dataPath(file);
    if (path.empty()) continue;
    const std::optional<test::PgmImage> image = test::readPgm(path);
    ASSERT_TRUE(image) << file;
    RasterPtr raw(rasterFromBuffer(image->pixels.data(), image->width, image->height));
    RasterPtr padded(paddedRaster(raw.get(), 100, 255));
    RasterPtr blocks(foregroundBlocks(padded.get(), 20));
    RasterPtr scaled(resizeBlocks(blocks.get(), padded->width, padded->height));
    RasterPtr mask(smoothRegionMask(scaled.get()));
    ASSERT_TRUE(mask) << file;
    const int32_t area = image->width * image->height;
    EXPECT_GT(countValue(mask.get(), 1), area / 4) << file;
    EXPECT_EQ(mask->rows[padded->height / 2][padded->width / 2], 1) << file;
    // The white padding holds no ridges: only the dilation's one block
    // (and the outline's smoothing) reaches into it.
    const RasterPtr outer(cropRaster(mask.get(), 0, padded->width, 0, 100 - 24));
    EXPECT_EQ(countValue(outer.get(), 1), 0) << file;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "shared FVC images not found";
}

}  // namespace
}  // namespace ridgel
