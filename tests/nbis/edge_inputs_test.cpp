// Maps and binarisation on edge inputs: sizes around one block, low images
// where NBIS reads outside its buffer, flat and noisy content.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "nbis/initial_maps.h"
#include "nbis/lfs_binarize.h"
#include "nbis/lfs_params.h"
#include "nbis/maps_and_binary.h"
#include "nbis/padded_image.h"
#include "nbis/rot_grids.h"

namespace ridgel::nbis {
namespace {

// Uniform noise as the reference's noise input is made (xorshift32).
std::vector<unsigned char> noise(int w, int h) {
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
  uint32_t s = 2463534242u;
  for (unsigned char& p : pixels) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    p = static_cast<unsigned char>(s >> 24);
  }
  return pixels;
}

struct MapsRun {
  int ret = 0;
  ImageMaps maps;
  BinaryImage binary;
};

MapsRun run(const std::vector<unsigned char>& pixels, int w, int h, const LFSPARMS& parms) {
  MapsRun r;
  r.ret = gen_maps_and_binary(&r.maps, &r.binary, pixels.data(), w, h, parms);
  return r;
}

TEST(EdgeInputs, SmallerThanOneBlockIsRefusedWithTheSizeError) {
  for (const auto& [w, h] : {std::pair{2, 2}, {7, 7}, {7, 300}, {300, 7}, {1, 1}}) {
    const std::vector<unsigned char> pixels = noise(w, h);
    unsigned char marker = 0;
    unsigned char* binary = &marker;  // must stay untouched
    int bw = -1;
    int bh = -1;
    EXPECT_EQ(lfs_binarize_V2(pixels.data(), w, h, &binary, &bw, &bh, &kLfsParmsProduct), -80)
        << w << "x" << h;
    EXPECT_EQ(binary, &marker);
    EXPECT_EQ(bw, -1);
    EXPECT_EQ(bh, -1);
  }
}

// NBIS reads before its padded buffer for heights 8..16 and gives results
// that change from call to call; ours reads guard rows of the pad value
// there, so every such size runs clean and gives the same result twice.
TEST(EdgeInputs, LowImagesRunInsideTheBufferAndRepeat) {
  for (const LFSPARMS* parms : {&kLfsParmsProduct, &kLfsParmsV2}) {
    for (int h = 8; h <= 16; ++h) {
      for (int w : {8, 9, 11, 13, 16, 17, 20, 26, 64, 300}) {
        const std::vector<unsigned char> pixels = noise(w, h);
        const MapsRun first = run(pixels, w, h, *parms);
        const MapsRun second = run(pixels, w, h, *parms);
        ASSERT_EQ(first.ret, 0) << w << "x" << h;
        EXPECT_EQ(first.binary.width, w);
        EXPECT_EQ(first.binary.height, h);
        EXPECT_EQ(first.maps.direction_map, second.maps.direction_map) << w << "x" << h;
        EXPECT_EQ(first.binary.pixels, second.binary.pixels) << w << "x" << h;
      }
    }
  }
}

// From 17 pixels high up, the windows stay inside NBIS's own padding: no
// guard rows, so the layout (and every result) is NBIS's.
TEST(EdgeInputs, GuardRowsOnlyBelowSeventeenPixels) {
  for (const LFSPARMS* p : {&kLfsParmsProduct, &kLfsParmsV2}) {
    const int pad =
        get_max_padding_V2(p->windowsize, p->windowoffset, p->dirbin_grid_w, p->dirbin_grid_h);
    for (int w = 8; w <= 40; ++w) {
      for (int h = 8; h <= 40; ++h) {
        RotGrids grids;
        ASSERT_EQ(init_rotgrids(&grids, w, h, pad, p->start_dir_angle, p->num_directions,
                                p->windowsize, p->windowsize, GridAnchor::kOrigin),
                  0);
        const int guard = window_guard_rows(w, h, grids, *p);
        if (h >= 17) {
          EXPECT_EQ(guard, 0) << w << "x" << h;
        } else if (h <= 12) {
          EXPECT_GT(guard, 0) << w << "x" << h;
        }
      }
    }
  }
}

TEST(EdgeInputs, FlatImagesAreAllLowContrastAndWhite) {
  for (unsigned char value : {0, 255, 128}) {
    const std::vector<unsigned char> pixels(300 * 300, value);
    const MapsRun r = run(pixels, 300, 300, kLfsParmsProduct);
    ASSERT_EQ(r.ret, 0);
    for (int lc : r.maps.low_contrast_map) ASSERT_EQ(lc, 1);
    for (int d : r.maps.direction_map) ASSERT_EQ(d, -1);
    for (unsigned char b : r.binary.pixels) ASSERT_EQ(b, 255);
  }
}

TEST(EdgeInputs, BinarisationOnlyHandsOutAMallocBuffer) {
  const std::vector<unsigned char> pixels = noise(64, 48);
  unsigned char* binary = nullptr;
  int bw = 0;
  int bh = 0;
  ASSERT_EQ(lfs_binarize_V2(pixels.data(), 64, 48, &binary, &bw, &bh, &kLfsParmsProduct), 0);
  EXPECT_EQ(bw, 64);
  EXPECT_EQ(bh, 48);
  const MapsRun r = run(pixels, 64, 48, kLfsParmsProduct);
  EXPECT_EQ(std::vector<unsigned char>(binary, binary + 64 * 48), r.binary.pixels);
  std::free(binary);
}

}  // namespace
}  // namespace ridgel::nbis
