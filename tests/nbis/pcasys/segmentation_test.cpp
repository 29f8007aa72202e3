// Segmentation's canvas checks, its fall-back on the centre window and
// segmentOnly.
#include <gtest/gtest.h>

#include <utility>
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

TEST(PcasysSegmentOnly, SmallImagesUntouchedLargeOnesReplacedByTheFlippedWindow) {
  // Smaller than 512 x 480 in either direction: nothing is written (the
  // window would not fit the caller's buffer).
  for (const auto& [w0, h0] : {std::pair{600, 100}, std::pair{100, 600}, std::pair{511, 480}}) {
    std::vector<uint8_t> image(static_cast<size_t>(w0) * h0, 7);
    int w = w0, h = h0;
    EXPECT_EQ(0, segmentOnly(image.data(), &w, &h));
    EXPECT_EQ(w0, w);
    EXPECT_EQ(h0, h);
    for (uint8_t v : image) ASSERT_EQ(7, v);
  }
  // 520 x 490, almost all white: no threshold in range, so the centre
  // window, rows reversed.
  const int w0 = 520, h0 = 490;
  std::vector<uint8_t> image(static_cast<size_t>(w0) * h0, 255);
  image[static_cast<size_t>(5 + 10) * w0 + 4 + 20] = 0;  // window pixel (20, 10)
  int w = w0, h = h0;
  ASSERT_EQ(0, segmentOnly(image.data(), &w, &h));
  EXPECT_EQ(512, w);
  EXPECT_EQ(480, h);
  EXPECT_EQ(0, image[static_cast<size_t>(479 - 10) * 512 + 20]);
  EXPECT_EQ(255, image[static_cast<size_t>(10) * 512 + 20]);
}

}  // namespace
}  // namespace ridgel::nbis
