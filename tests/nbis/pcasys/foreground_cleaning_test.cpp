// The segmenter's block-map clean-up on small hand-made maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nbis/pcasys/foreground_cleaning.h"

namespace ridgel::nbis {
namespace {

// A map from rows of '.'/'#'.
BlockMap mapOf(const std::vector<std::string>& rows) {
  BlockMap m;
  m.h = static_cast<int>(rows.size());
  m.w = static_cast<int>(rows[0].size());
  for (const auto& r : rows)
    for (char c : r) m.on.push_back(c == '#' ? 1 : 0);
  return m;
}

TEST(PcasysForegroundCleaning, ErodeBlobAndFill) {
  BlockMap m = mapOf({"####.",  //
                      "####.",  //
                      "###..",  //
                      "....."});
  erodeBlocks(&m);  // the map's own border counts as on
  EXPECT_EQ(mapOf({"###..", "###..", ".....", "....."}).on, m.on);

  // Two blobs of equal size: the first in row order stays.
  BlockMap blobs = mapOf({"##..#", "....#", "#...."});
  keepLargestBlob(&blobs);
  EXPECT_EQ(mapOf({"##...", ".....", "....."}).on, blobs.on);
  BlockMap larger = mapOf({"#...#", "....#", "....#"});
  keepLargestBlob(&larger);
  EXPECT_EQ(mapOf({"....#", "....#", "....#"}).on, larger.on);

  // Rows first, then columns.
  BlockMap holes = mapOf({"#..#.", ".....", "#.#.."});
  fillRowsAndColumns(&holes);
  EXPECT_EQ(mapOf({"####.", "###..", "###.."}).on, holes.on);
}

TEST(PcasysForegroundCleaning, EmptyAfterErosionIsReported) {
  BlockMap thin = mapOf({".....", ".###.", "....."});
  SGMNT_PRS prs{};
  prs.nerode = 1;
  int x = -1, y = -1;
  EXPECT_FALSE(cleanForeground(&thin, prs, &x, &y));
  BlockMap square = mapOf({"###", "###", "###"});
  ASSERT_TRUE(cleanForeground(&square, prs, &x, &y));
  EXPECT_EQ(1, x);
  EXPECT_EQ(1, y);
}

}  // namespace
}  // namespace ridgel::nbis
