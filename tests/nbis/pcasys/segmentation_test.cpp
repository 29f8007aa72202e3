// Segmentation's canvas checks and its fall-back on the centre window.
#include <gtest/gtest.h>

#include <vector>

#include "nbis/pcasys/pcasys_params.h"
#include "nbis/pcasys/segmentation.h"

namespace ridgel::nbis {
namespace {

TEST(PcasysSegmentation, RefusesCanvasesOutsideTheSizeLimits) {
  const SGMNT_PRS prs = pcasys_default_parms_mlp("").sgmnt;  // limits 2000 x 2000
  struct Case {
    int w, h;
  } const cases[] = {{511, 480}, {512, 479}, {2001, 480}, {512, 2001}};
  for (const Case& c : cases) {
    std::vector<uint8_t> canvas(static_cast<size_t>(c.w) * c.h, 128);
    SegmentationResult r;
    EXPECT_EQ(kSegmentBadCanvas, sgmnt(canvas.data(), c.w, c.h, prs, &r)) << c.w << "x" << c.h;
  }
  SegmentationResult r;
  EXPECT_EQ(kSegmentBadCanvas, sgmnt(nullptr, 512, 480, prs, &r));
}

TEST(PcasysSegmentation, TooLittleForegroundFallsBackOnTheCentreWithAnEmptyMap) {
  // A dark 100 x 100 square on white: 144 foreground blocks, below min_fg
  // at every threshold.
  const int cw = 640, ch = 520;
  std::vector<uint8_t> canvas(static_cast<size_t>(cw) * ch, 255);
  for (int y = 200; y < 300; ++y)
    for (int x = 300; x < 400; ++x) canvas[static_cast<size_t>(y) * cw + x] = static_cast<uint8_t>(x % 50);
  SegmentationResult r;
  ASSERT_EQ(kSegmentOk, sgmnt(canvas.data(), cw, ch, pcasys_default_parms("").sgmnt, &r));
  EXPECT_EQ(-1, r.chosen);
  ASSERT_EQ(5u, r.trials.size());
  EXPECT_EQ(0, r.minpix);
  EXPECT_EQ(255, r.maxpix);
  EXPECT_EQ(191, r.trials[0].threshold);  // (int)(0 + 0.75 * 255 + .5)
  ASSERT_EQ(512u * 480u, r.image.size());
  // The window's top-left is the canvas's (64, 20).
  EXPECT_EQ(canvas[20u * cw + 64 + 300], r.image[300]);
  EXPECT_EQ(canvas[(20u + 200) * cw + 64 + 250], r.image[200u * 512 + 250]);
  for (uint8_t b : r.foreground) EXPECT_EQ(0, b);
}

}  // namespace
}  // namespace ridgel::nbis
