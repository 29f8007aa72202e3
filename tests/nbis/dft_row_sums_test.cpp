// The DFT powers of windows summed a whole run at a time equal, bit for
// bit, those of each window summed on its own; a run whose grids would leave
// the frame is refused.
#include <gtest/gtest.h>

#include <vector>

#include "nbis/dft_analysis.h"
#include "nbis/dft_row_sums.h"
#include "nbis/lfs_params.h"
#include "nbis/padded_image.h"

namespace ridgel::nbis {
namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;
constexpr int kWindow = 24;
constexpr int kStride = 8;

// A padded six-bit image of slanted ridges with some texture.
PaddedImage ridgeImage(int pad) {
  std::vector<unsigned char> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pixels[y * kWidth + x] =
          static_cast<unsigned char>(((x * 3 + y * 2) / 7) % 2 ? 40 + (x * y) % 31 : 220 - (x + y) % 23);
    }
  }
  PaddedImage image;
  EXPECT_EQ(0, pad_uchar_image(&image, pixels.data(), kWidth, kHeight, pad, 128, 0));
  bits_8to6(&image);
  return image;
}

TEST(DftRowSums, BatchedPowersEqualPerWindowPowers) {
  const LFSPARMS& p = kLfsParmsProduct;
  const int pad = get_max_padding_V2(p.windowsize, p.windowoffset, p.dirbin_grid_w, p.dirbin_grid_h);
  const PaddedImage image = ridgeImage(pad);
  const int pw = image.width();
  const DftWaves waves = init_dftwaves(4, kWindow);
  // 16 directions (the built-in sets); 7 also takes the paths for the
  // directions left over from groups of four and of two.
  for (const int ndirs : {16, 7}) {
    RotGrids grids;
    ASSERT_EQ(0, init_rotgrids(&grids, kWidth, kHeight, pad, p.start_dir_angle, ndirs, kWindow,
                               kWindow, GridAnchor::kOrigin));
    DftRowSums sums;
    sums.prepare(image, grids, kStride);
    const int count = (kWidth - kWindow) / kStride + 1;
    for (const int y : {pad, pad + 30, pad + kHeight - kWindow}) {
      ASSERT_TRUE(sums.compute(y, pad, count)) << ndirs << " directions, row " << y;
      for (int k = 0; k < count; ++k) {
        DftPowers batched;
        DftPowers alone;
        dft_dir_powers(&batched, sums, k, waves, grids);
        dft_dir_powers(&alone, image.data(), y * pw + pad + k * kStride, waves, grids);
        ASSERT_EQ(alone.powers, batched.powers) << ndirs << " directions, row " << y << ", window " << k;
      }
    }
  }
}

TEST(DftRowSums, RefusesRunsReachingOutsideTheFrame) {
  const LFSPARMS& p = kLfsParmsProduct;
  const int pad = get_max_padding_V2(p.windowsize, p.windowoffset, p.dirbin_grid_w, p.dirbin_grid_h);
  const PaddedImage image = ridgeImage(pad);
  RotGrids grids;
  ASSERT_EQ(0, init_rotgrids(&grids, kWidth, kHeight, pad, p.start_dir_angle, 16, kWindow, kWindow,
                             GridAnchor::kOrigin));
  DftRowSums sums;
  sums.prepare(image, grids, kStride);
  const int last = image.width() - kWindow;  // a window flush with the right edge
  EXPECT_FALSE(sums.compute(pad, 0, 1));                 // rotated grids reach left of column 0
  EXPECT_FALSE(sums.compute(pad, pad, 200));             // run past the right edge
  EXPECT_FALSE(sums.compute(image.height(), pad, 1));    // below the last row
  EXPECT_FALSE(sums.compute(pad, last, 1));
  EXPECT_FALSE(sums.compute(pad, pad, 0));
  EXPECT_TRUE(sums.compute(pad, pad, 1));
}

}  // namespace
}  // namespace ridgel::nbis
