// ByteImage regions: labelling, centroids and ring sums.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "features/image/byte_image.h"

namespace ridgel {
namespace {

// An image from rows of text: '#' is 255, '.' is 0.
ByteImage fromText(const std::vector<std::string>& rows) {
  ByteImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.at(x, y) = rows[y][x] == '#' ? 255 : 0;
  }
  return image;
}

// Every shape's pixels share one id; different shapes have different ids.
TEST(ByteImageLabels, LabelsFourConnectedRegions) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int regions;
  };
  const Case cases[] = {
      // Two arms that meet only at the end of a later row are one region.
      {"L joined late", {"#...#", "#...#", "#...#", "#####"}, 1},
      {"U with a second stroke", {"#.#.#", "#.#.#", "###.#", "....#"}, 2},
      {"diagonal neighbours stay apart", {"#.#", ".#.", "#.#"}, 5},
      {"comb", {"#.#.#.#", "#######"}, 1},
      {"empty", {"....", "...."}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteImage image = fromText(c.rows);
    const ByteImage before = image;
    EXPECT_EQ(c.regions, image.labelComponents());
    std::set<int> ids;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        ASSERT_EQ(before.at(x, y) == 0, image.at(x, y) == 0);
        if (image.at(x, y) != 0) ids.insert(image.at(x, y));
      }
    }
    std::set<int> expected;
    for (int id = 2; id < 2 + c.regions; ++id) expected.insert(id);
    EXPECT_EQ(expected, ids);
  }
  // The L-shape: both arms carry id 2.
  ByteImage l = fromText({"#...#", "#...#", "#####"});
  ASSERT_EQ(1, l.labelComponents());
  EXPECT_EQ(2, l.at(0, 0));
  EXPECT_EQ(2, l.at(4, 0));
}

// Labels are counted in 32 bits: the 256th region and later ones never
// merge with earlier ones. A byte holds ids 2..255, so 254 regions keep an
// id and the later ones are cleared.
TEST(ByteImageLabels, RegionsPastTheByteRangeDoNotMerge) {
  ByteImage image(60, 20, 0);
  int placed = 0;
  for (int y = 0; y < 20; y += 2) {
    for (int x = 0; x < 60; x += 2) {
      image.at(x, y) = 200;
      ++placed;
    }
  }
  ASSERT_EQ(300, placed);
  EXPECT_EQ(254, image.labelComponents());
  for (int id = 2; id <= 255; ++id) {
    ASSERT_EQ(1, image.countValue(static_cast<uint8_t>(id))) << "id " << id;
  }
  EXPECT_EQ(60 * 20 - 254, image.countValue(0));
  // Scan order decides: the first pixel has id 2, the last kept one 255.
  EXPECT_EQ(2, image.at(0, 0));
  EXPECT_EQ(255, image.at(2 * (253 % 30), 2 * (253 / 30)));
}

TEST(ByteImageRegions, CentroidOfValue) {
  ByteImage image(10, 8, 0);
  image.at(2, 1) = 7;
  image.at(4, 1) = 7;
  image.at(3, 6) = 7;
  float x = 0.0f;
  float y = 0.0f;
  EXPECT_TRUE(image.centroidOfValue(7, x, y));
  EXPECT_FLOAT_EQ(3.0f, x);
  EXPECT_FLOAT_EQ(8.0f / 3.0f, y);
  EXPECT_FALSE(image.centroidOfValue(9, x, y));
  EXPECT_EQ(-1.0f, x);
  EXPECT_EQ(-1.0f, y);
}

TEST(ByteImageRegions, RingSum) {
  ByteImage image(7, 6, 0);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 7; ++x) image.at(x, y) = static_cast<uint8_t>(1 + x + 10 * y);
  }
  // Centre (3, 2): ring 1 holds 8 pixels, ring 2 holds 16.
  EXPECT_EQ(image.at(3, 2), image.ringSum(3, 2, 0));
  EXPECT_EQ(8 * image.at(3, 2), image.ringSum(3, 2, 1));
  EXPECT_EQ(16 * image.at(3, 2), image.ringSum(3, 2, 2));
  EXPECT_EQ(0, image.ringSum(3, 2, 3));
  // The 5 x 5 window must lie inside the image.
  EXPECT_EQ(0, image.ringSum(1, 2, 0));
  EXPECT_EQ(0, image.ringSum(5, 2, 1));
  EXPECT_EQ(0, image.ringSum(3, 4, 1));
  EXPECT_NE(0, image.ringSum(4, 3, 1));
}

}  // namespace
}  // namespace ridgel
