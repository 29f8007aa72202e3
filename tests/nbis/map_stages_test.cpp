// Known answers of single map and binarisation stages on small synthetic
// inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nbis/blocks.h"
#include "nbis/fill_holes.h"
#include "nbis/lfs_params.h"
#include "nbis/maps_and_binary.h"
#include "nbis/minutiae.h"
#include "nbis/morph_tf_map.h"

namespace ridgel::nbis {
namespace {

// Ridges of period 10 pixels, running horizontally (along x) or vertically.
std::vector<unsigned char> stripes(int w, int h, bool horizontal_ridges) {
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int t = horizontal_ridges ? y : x;
      pixels[y * w + x] = static_cast<unsigned char>(
          128 + std::lround(100 * std::cos(2 * 3.14159265358979 * t / 10)));
    }
  }
  return pixels;
}

// Direction 0 is vertical ridges, counted clockwise in 180/num_directions
// degree units: horizontal ridges are half the directions away.
TEST(MapStages, StripesGiveTheirDirectionInsideTheMargin) {
  for (const LFSPARMS* parms : {&kLfsParmsProduct, &kLfsParmsV2}) {
    for (bool horizontal : {true, false}) {
      const std::vector<unsigned char> pixels = stripes(96, 80, horizontal);
      ImageMaps maps;
      BinaryImage binary;
      ASSERT_EQ(gen_maps_and_binary(&maps, &binary, pixels.data(), 96, 80, *parms), 0);
      const int expected = horizontal ? parms->num_directions / 2 : 0;
      for (int y = 0; y < maps.mh; ++y) {
        for (int x = 0; x < maps.mw; ++x) {
          const bool margin = x == 0 || y == 0 || x == maps.mw - 1 || y == maps.mh - 1;
          EXPECT_EQ(maps.direction_map[y * maps.mw + x], margin ? -1 : expected)
              << "block " << x << "," << y << " ndirs " << parms->num_directions;
          EXPECT_EQ(maps.low_contrast_map[y * maps.mw + x], 0);
        }
      }
      // Dark ridge lines (t = 45, cos = -1) are black, bright valley lines
      // (t = 40) white.
      auto pixel = [&](int t, int across) {
        return horizontal ? binary.pixels[t * 96 + across] : binary.pixels[across * 96 + t];
      };
      EXPECT_EQ(pixel(45, 40), 0);
      EXPECT_EQ(pixel(40, 40), 255);
    }
  }
}

TEST(MapStages, LastBlockColumnAndRowAreAnchoredAtTheImageEdge) {
  std::vector<int> offsets;
  int mw = 0;
  int mh = 0;
  ASSERT_EQ(block_offsets(&offsets, &mw, &mh, 20, 17, 3, 8), 0);
  ASSERT_EQ(mw, 3);
  ASSERT_EQ(mh, 3);
  const int pw = 26;
  auto at = [&](int x, int y) { return (3 + y) * pw + 3 + x; };
  EXPECT_EQ(offsets, (std::vector<int>{at(0, 0), at(8, 0), at(12, 0), at(0, 8), at(8, 8), at(12, 8),
                                       at(0, 9), at(8, 9), at(12, 9)}));
}

TEST(MapStages, FillHolesFillsSinglePixelRunsOnly) {
  struct Case {
    std::string in;
    std::string out;
  };
  // One row (horizontal pass) of 0/1 pixels written as characters.
  const Case cases[] = {
      {"00100", "00000"},  // a hole is filled
      {"00110", "00110"},  // a run of two stays
      {"01010", "00000"},  // filled left to right; the fill skips ahead
      {"10101", "11111"}, {"101", "111"}, {"10", "10"},  // too short to hold a hole
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> row(c.in.begin(), c.in.end());
    fill_holes(row.data(), static_cast<int>(row.size()), 1);
    EXPECT_EQ(std::string(row.begin(), row.end()), c.out) << c.in;
  }
  // Vertical pass: a column 0,1,0 is filled.
  std::vector<unsigned char> column = {'0', '1', '0'};
  fill_holes(column.data(), 1, 3);
  EXPECT_EQ(std::string(column.begin(), column.end()), "000");
}

TEST(MapStages, MorphClosesOneBlockGapsWithoutEatingTheBorder) {
  // A single false block inside true ones is closed; true blocks on the
  // border survive the erosion.
  std::vector<int> map = {1, 1, 1, 1, 1,  //
                          1, 1, 0, 1, 1,  //
                          1, 1, 1, 1, 1};
  morph_TF_map(map.data(), 5, 3);
  EXPECT_EQ(map, std::vector<int>(15, 1));
  // A lone true block grows under dilation and shrinks back under erosion.
  std::vector<int> lone(25, 0);
  lone[12] = 1;
  morph_TF_map(lone.data(), 5, 5);
  EXPECT_EQ(lone[12], 1);
  int count = 0;
  for (int v : lone) count += v;
  EXPECT_EQ(count, 1);
}

TEST(MapStages, MinutiaListsAreAllocatedAndReleased) {
  MINUTIAE* minutiae = nullptr;
  ASSERT_EQ(alloc_minutiae(&minutiae, kMaxMinutiae), 0);
  EXPECT_EQ(minutiae->alloc, kMaxMinutiae);
  EXPECT_EQ(minutiae->num, 0);
  free_minutiae(minutiae);
  free_minutiae(nullptr);
}

}  // namespace
}  // namespace ridgel::nbis
