// Resolution normalisation: copies, central crops, resampling sizes and
// levels, argument checks and real FVC2002 images.
#include "features/image/normalize_resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "features/image/area_resample_oracle.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel {
namespace {

constexpr int kLimit = 500;  // the contexts' template limits, both sides

// A width x height image whose pixels differ from their neighbours.
std::vector<uint8_t> patterned(int width, int height) {
  std::vector<uint8_t> image(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image[y * width + x] = static_cast<uint8_t>(x * 7 + y * 13);
  }
  return image;
}

uint8_t workPixel(const WorkImage& work, int x, int y) {
  return work.data()[static_cast<std::size_t>(y) * work.width() + x];
}

double meanOf(const uint8_t* pixels, std::size_t count) {
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) sum += pixels[i];
  return sum / static_cast<double>(count);
}

TEST(NormalizeResolution, CopiesA500DpiImageWithinTheLimits) {
  const std::vector<uint8_t> image = patterned(400, 300);
  WorkImage work;
  ASSERT_EQ(1, normalizeResolution(work, image.data(), 400, 300, 500, 500, kLimit, kLimit));
  ASSERT_EQ(400, work.width());
  ASSERT_EQ(300, work.height());
  EXPECT_EQ(0, std::memcmp(image.data(), work.data(), image.size()));
}

// 500 dpi images larger than the limits keep their centre; an odd excess
// loses its extra column on the right and its extra row at the bottom.
TEST(NormalizeResolution, CropsA500DpiImageCentrally) {
  struct Case {
    int width, height;
    int workWidth, workHeight;
    int firstColumn, firstRow;
  };
  const Case cases[] = {
      {640, 480, 500, 480, 70, 0},
      {641, 480, 500, 480, 70, 0},
      {300, 601, 300, 500, 0, 50},
      {501, 502, 500, 500, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> image = patterned(c.width, c.height);
    WorkImage work;
    ASSERT_EQ(1,
              normalizeResolution(work, image.data(), c.width, c.height, 500, 500, kLimit, kLimit));
    ASSERT_EQ(c.workWidth, work.width());
    ASSERT_EQ(c.workHeight, work.height());
    for (int y = 0; y < c.workHeight; ++y) {
      ASSERT_EQ(0, std::memcmp(work.data() + static_cast<std::size_t>(y) * c.workWidth,
                               image.data() + static_cast<std::size_t>(y + c.firstRow) * c.width +
                                   c.firstColumn,
                               c.workWidth))
          << "row " << y;
    }
  }
}

TEST(NormalizeResolution, HalvesA1000DpiImageByTruncatedBlockMeans) {
  const std::vector<uint8_t> image = patterned(800, 800);
  WorkImage work;
  ASSERT_EQ(1, normalizeResolution(work, image.data(), 800, 800, 1000, 1000, kLimit, kLimit));
  ASSERT_EQ(400, work.width());
  ASSERT_EQ(400, work.height());
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const int sum = image[2 * y * 800 + 2 * x] + image[2 * y * 800 + 2 * x + 1] +
                      image[(2 * y + 1) * 800 + 2 * x] + image[(2 * y + 1) * 800 + 2 * x + 1];
      ASSERT_EQ(sum / 4, workPixel(work, x, y)) << x << ", " << y;
    }
  }
}

// Enlarging interpolates at the right (lower) end of each destination pixel,
// each pixel's value standing at its left edge: a ramp at 250 dpi becomes a
// ramp of half the step, flat where the last column repeats.
TEST(NormalizeResolution, DoublesA250DpiRampLinearly) {
  std::vector<uint8_t> image(200 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) image[y * 200 + x] = static_cast<uint8_t>(x);
  }
  WorkImage work;
  ASSERT_EQ(1, normalizeResolution(work, image.data(), 200, 200, 250, 250, kLimit, kLimit));
  ASSERT_EQ(400, work.width());
  ASSERT_EQ(400, work.height());
  for (int y = 0; y < 400; y += 37) {
    for (int x = 0; x < 400; ++x) {
      const int expected = std::min(x + 1, 398) / 2;
      ASSERT_EQ(expected, workPixel(work, x, y)) << x << ", " << y;
    }
  }
}

// A flat image stays flat at every scale: rounding in the accumulated
// weights never truncates a level to the one below.
TEST(NormalizeResolution, KeepsAFlatImageFlatAtAnyResolution) {
  for (int resolution : {50, 137, 250, 333, 499, 501, 569, 1000, 1234, 4999, 5000}) {
    SCOPED_TRACE(resolution);
    const int side = std::max(20, 21 * resolution / 500 + 1);
    for (int level : {1, 128, 200, 255}) {
      const std::vector<uint8_t> image(static_cast<std::size_t>(side) * side,
                                       static_cast<uint8_t>(level));
      WorkImage work;
      ASSERT_EQ(1, normalizeResolution(work, image.data(), side, side, resolution, resolution,
                                       kLimit, kLimit));
      const std::size_t count = static_cast<std::size_t>(work.width()) * work.height();
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(level, work.data()[i]) << "pixel " << i;
    }
  }
}

// At 250 dpi a 301 x 300 image would become 602 x 600 pixels: only the
// central 250 x 250 source pixels are used (an odd excess loses its extra
// column on the right), and the window's last column and row stand in for
// their successors, so the frame outside the window never shows.
TEST(NormalizeResolution, ResamplesOnlyTheCentralWindowOfAnOversizedImage) {
  const int width = 301;
  const int height = 300;
  std::vector<uint8_t> image(static_cast<std::size_t>(width) * height, 255);
  for (int y = 25; y < 275; ++y) {
    for (int x = 25; x < 275; ++x) image[y * width + x] = 10;
  }
  WorkImage work;
  ASSERT_EQ(1, normalizeResolution(work, image.data(), width, height, 250, 250, kLimit, kLimit));
  ASSERT_EQ(500, work.width());
  ASSERT_EQ(500, work.height());
  const std::size_t count = 500 * 500;
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(10, work.data()[i]) << "pixel " << i;
}

TEST(NormalizeResolution, WorkSizeFollowsEachAxisResolution) {
  struct Case {
    int width, height, xres, yres;
    int workWidth, workHeight;
  };
  const Case cases[] = {
      {296, 560, 569, 569, 260, 492},
      {300, 300, 600, 400, 250, 375},
      {256, 360, 508, 508, 251, 354},
      {100, 100, 50, 50, 500, 500},     // 1000 x 1000 clamped to the limits
      {400, 300, 500, 1000, 400, 150},  // one axis at 500 dpi still resamples
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> image = patterned(c.width, c.height);
    WorkImage work;
    ASSERT_EQ(1, normalizeResolution(work, image.data(), c.width, c.height, c.xres, c.yres, kLimit,
                                     kLimit));
    EXPECT_EQ(c.workWidth, work.width());
    EXPECT_EQ(c.workHeight, work.height());
  }
}

TEST(NormalizeResolution, RefusesBadResolutionsAndSizes) {
  struct Case {
    int width, height, xres, yres;
    int expected;
  };
  const Case cases[] = {
      {300, 300, 49, 49, -2},
      {300, 300, 5001, 5001, -2},
      {300, 300, 500, 49, -2},
      {300, 300, 0, 0, -2},
      {300, 300, -500, -500, -2},
      {300, 300, 50, 50, 1},
      {300, 300, 5000, 5000, 1},
      {20, 20, 500, 500, 1},
      {19, 100, 500, 500, -3},
      {100, 19, 500, 500, -3},
      {19, 100, 1000, 1000, -3},
      {0, 0, 500, 500, -3},
      {-5, 100, 500, 500, -3},
      {-5, 100, 600, 600, -3},
      // A caller image of 20 x 20 at 5000 dpi would give a 2 x 2 work image.
      {20, 20, 5000, 5000, -3},
      {199, 300, 5000, 5000, -3},
      {200, 200, 5000, 5000, 1},
      // Pixel coordinates and strides are 16-bit.
      {32768, 20, 500, 500, -3},
      {20, 32768, 600, 600, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.xres) + " x " + std::to_string(c.yres));
    const std::size_t bytes =
        c.width > 0 && c.height > 0 ? static_cast<std::size_t>(c.width) * c.height : 1;
    const std::vector<uint8_t> image(bytes, 77);
    WorkImage work;
    EXPECT_EQ(c.expected, normalizeResolution(work, image.data(), c.width, c.height, c.xres, c.yres,
                                              kLimit, kLimit));
  }
}

TEST(NormalizeResolution, RefusesLimitsTooSmallForAWorkImage) {
  const std::vector<uint8_t> image = patterned(100, 100);
  WorkImage work;
  EXPECT_EQ(-3, normalizeResolution(work, image.data(), 100, 100, 500, 500, 19, 500));
  EXPECT_EQ(-3, normalizeResolution(work, image.data(), 100, 100, 600, 600, 500, 0));
  EXPECT_EQ(1, normalizeResolution(work, image.data(), 100, 100, 600, 600, 20, 20));
  EXPECT_EQ(20, work.width());
  EXPECT_EQ(20, work.height());
}

// Failed calls leave the previous work image and its size alone; the buffer
// grows for a larger image and is kept for a smaller one.
TEST(NormalizeResolution, KeepsTheWorkImageOnFailureAndGrowsOnly) {
  const std::vector<uint8_t> large = patterned(400, 300);
  const std::vector<uint8_t> small = patterned(50, 40);
  WorkImage work;
  ASSERT_EQ(1, normalizeResolution(work, large.data(), 400, 300, 500, 500, kLimit, kLimit));
  const uint8_t* buffer = work.data();
  EXPECT_EQ(-2, normalizeResolution(work, small.data(), 50, 40, 40, 40, kLimit, kLimit));
  EXPECT_EQ(-3, normalizeResolution(work, small.data(), 50, 19, 500, 500, kLimit, kLimit));
  EXPECT_EQ(-3, normalizeResolution(work, small.data(), 50, 40, 5000, 5000, kLimit, kLimit));
  ASSERT_EQ(400, work.width());
  ASSERT_EQ(300, work.height());
  EXPECT_EQ(0, std::memcmp(large.data(), work.data(), large.size()));

  ASSERT_EQ(1, normalizeResolution(work, small.data(), 50, 40, 500, 500, kLimit, kLimit));
  EXPECT_EQ(buffer, work.data());
  EXPECT_EQ(400u * 300u, work.capacity());
  EXPECT_EQ(0, std::memcmp(small.data(), work.data(), small.size()));
}

// Random sizes, resolutions and limits: every success stays inside the
// limits and at least 20 x 20, with the size the resolution gives.
TEST(NormalizeResolution, RandomSizesAndResolutions) {
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> side(1, 700);
  std::uniform_int_distribution<int> resolution(45, 5010);
  std::uniform_int_distribution<int> limit(10, 640);
  WorkImage work;
  for (int i = 0; i < 300; ++i) {
    const int width = side(random);
    const int height = side(random);
    const bool at500 = i % 5 == 0;
    const int xres = at500 ? 500 : resolution(random);
    const int yres = at500 ? 500 : (i % 3 == 0 ? xres : resolution(random));
    const int maxX = limit(random);
    const int maxY = limit(random);
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " +
                 std::to_string(xres) + " x " + std::to_string(yres) + " limits " +
                 std::to_string(maxX) + " x " + std::to_string(maxY));
    const std::vector<uint8_t> image = patterned(width, height);
    const int result =
        normalizeResolution(work, image.data(), width, height, xres, yres, maxX, maxY);
    if (result != 1) {
      EXPECT_TRUE(result == -2 || result == -3) << result;
      continue;
    }
    const double expectedWidth = at500 ? width : std::trunc(width / double(xres) * 500);
    const double expectedHeight = at500 ? height : std::trunc(height / double(yres) * 500);
    EXPECT_EQ(std::min<double>(expectedWidth, maxX), work.width());
    EXPECT_EQ(std::min<double>(expectedHeight, maxY), work.height());
    EXPECT_GE(work.width(), 20);
    EXPECT_GE(work.height(), 20);
  }
}

// 569 dpi FVC2002 images: the work size of the resolution, the source's
// mean grey level within 1, and every pixel the truncated area mean.
TEST(NormalizeResolution, ResamplesFvc2002Db2To500Dpi) {
  RIDGEL_REQUIRE_DATA(folder, "fvc2002/DB2_B");
  WorkImage work;
  int images = 0;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string name = std::to_string(finger) + "_" + std::to_string(impression);
      SCOPED_TRACE(name);
      const auto source = test::readPgm(folder + "/" + name + ".pgm");
      ASSERT_TRUE(source.has_value());
      ASSERT_EQ(296, source->width);
      ASSERT_EQ(560, source->height);
      ASSERT_EQ(
          1, normalizeResolution(work, source->pixels.data(), 296, 560, 569, 569, kLimit, kLimit));
      ASSERT_EQ(260, work.width());
      ASSERT_EQ(492, work.height());
      const double sourceMean = meanOf(source->pixels.data(), source->pixels.size());
      const double workMean = meanOf(work.data(), 260u * 492u);
      EXPECT_NEAR(sourceMean, workMean, 1.0);
      // The first two impressions of each finger against exact area means.
      if (impression <= 2) {
        const std::vector<uint8_t> expected =
            test::exactAreaMean(source->pixels.data(), 296, 296, 560, 260, 492);
        ASSERT_EQ(0, std::memcmp(expected.data(), work.data(), expected.size()));
      }
      ++images;
    }
  }
  EXPECT_EQ(80, images);
}

TEST(NormalizeResolution, CopiesFvc2002Db1Unchanged) {
  RIDGEL_REQUIRE_DATA(folder, "fvc2002/DB1_B");
  WorkImage work;
  for (const char* name : {"101_1", "105_4", "110_8"}) {
    SCOPED_TRACE(name);
    const auto source = test::readPgm(folder + "/" + name + ".pgm");
    ASSERT_TRUE(source.has_value());
    ASSERT_EQ(1, normalizeResolution(work, source->pixels.data(), source->width, source->height,
                                     500, 500, kLimit, kLimit));
    ASSERT_EQ(source->width, work.width());
    ASSERT_EQ(source->height, work.height());
    EXPECT_EQ(0, std::memcmp(source->pixels.data(), work.data(), source->pixels.size()));
  }
}

}  // namespace
}  // namespace ridgel
