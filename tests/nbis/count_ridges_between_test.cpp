// Ridge counting between two points of a 0/255 binary image: ridges (0) are
// counted, not valleys, and end points outside the image are refused.
#include "nbis/count_ridges_between.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ridgel::nbis {
namespace {

constexpr int kW = 64;
constexpr int kH = 48;

// Vertical ridges 3 pixels wide every 8 pixels: ridge k covers columns
// 8k+2 .. 8k+4; everything else is valley.
std::vector<unsigned char> stripes() {
  std::vector<unsigned char> image(static_cast<size_t>(kW) * kH, 255);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (x % 8 >= 2 && x % 8 <= 4) image[static_cast<size_t>(y) * kW + x] = 0;
    }
  }
  return image;
}

TEST(CountRidgesBetween, CountsRidgesCrossedNotValleys) {
  const std::vector<unsigned char> image = stripes();
  const unsigned char* b = image.data();
  // From ridge 0 (x = 3) to the valley after ridge 3 (x = 30): ridges 1, 2
  // and 3 are crossed; counting valleys would give 2.
  EXPECT_EQ(countRidgesBetween(3, 20, 30, 20, b, kW, kH), 3);
  // Ending on ridge 4 (x = 35): it is entered but not left, so not counted.
  EXPECT_EQ(countRidgesBetween(3, 20, 35, 20, b, kW, kH), 3);
  // The same the other way, and on a slant.
  EXPECT_EQ(countRidgesBetween(35, 20, 3, 20, b, kW, kH), 3);
  EXPECT_EQ(countRidgesBetween(3, 10, 30, 30, b, kW, kH), 3);
}

TEST(CountRidgesBetween, NoRidgeWithinOneRun) {
  const std::vector<unsigned char> image = stripes();
  EXPECT_EQ(countRidgesBetween(3, 5, 3, 40, image.data(), kW, kH), 0);  // along a ridge
  EXPECT_EQ(countRidgesBetween(6, 5, 6, 40, image.data(), kW, kH), 0);  // along a valley
  EXPECT_EQ(countRidgesBetween(10, 10, 10, 10, image.data(), kW, kH), 0);
}

TEST(CountRidgesBetween, ShortBlobIsNotACrossing) {
  // From a ridge at x = 3..4 over a 3-pixel blob to a full ridge at
  // x = 16..18: the line enters and leaves the blob, but the blob's edge
  // leads back to the entry within a few steps, so only the full ridge
  // counts.
  std::vector<unsigned char> image(static_cast<size_t>(kW) * kH, 255);
  for (int y = 0; y < kH; ++y) {
    for (int x : {3, 4, 16, 17, 18}) image[static_cast<size_t>(y) * kW + x] = 0;
  }
  for (int x = 10; x <= 12; ++x) image[static_cast<size_t>(20) * kW + x] = 0;
  EXPECT_EQ(countRidgesBetween(3, 20, 25, 20, image.data(), kW, kH), 1);
  EXPECT_EQ(countRidgesBetween(3, 30, 25, 30, image.data(), kW, kH), 1);
}

TEST(CountRidgesBetween, RefusesPointsOutsideTheImage) {
  const std::vector<unsigned char> image = stripes();
  const unsigned char* b = image.data();
  for (const auto& [x1, y1, x2, y2] :
       {std::array<int, 4>{-1, 0, 5, 5}, {0, -1, 5, 5}, {kW, 0, 5, 5}, {0, kH, 5, 5},
        {5, 5, kW, 5}, {5, 5, 5, kH}, {5, 5, -3, -3}}) {
    EXPECT_EQ(countRidgesBetween(x1, y1, x2, y2, b, kW, kH), kRidgeCountBadArgument)
        << x1 << "," << y1 << " " << x2 << "," << y2;
  }
  EXPECT_EQ(countRidgesBetween(0, 0, 1, 1, nullptr, kW, kH), kRidgeCountBadArgument);
  EXPECT_EQ(countRidgesBetween(0, 0, 0, 0, b, 0, kH), kRidgeCountBadArgument);
}

}  // namespace
}  // namespace ridgel::nbis
