// Two threads detecting minutiae on different images at once get the
// single-thread results: detection keeps no shared state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "nbis/detect_minutiae.h"
#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"
#include "support/mindtct_detect_ref.h"
#include "support/mindtct_ref.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

// A reference input's binary image (as detection takes it) and final maps.
struct Input {
  // Image width and height; pixels is already in the binary form that detection expects.
  int w = 0;
  int h = 0;
  std::vector<unsigned char> pixels;
  test::mindtct::RefMap dmap, fmap, cmap;
};

// base is the reference path without its extension; both the .bin.pgm image and the .maps.txt maps
// must be readable, and all three maps must be present, or the load returns false.
bool load(const std::string& base, Input* in) {
  const auto bin = test::readPgm(base + ".bin.pgm");
  const auto maps = test::mindtct::readMapFile(base + ".maps.txt");
  if (!bin || !maps) return false;
  const auto* d = test::mindtct::findMap(*maps, "DIRECTION_MAP");
  const auto* f = test::mindtct::findMap(*maps, "LOW_FLOW_MAP");
  const auto* c = test::mindtct::findMap(*maps, "HIGH_CURVE_MAP");
  if (d == nullptr || f == nullptr || c == nullptr) return false;
  in->w = bin->width;
  in->h = bin->height;
  in->pixels = bin->pixels;
  gray2bin(1, 1, 0, in->pixels.data(), in->w, in->h);
  in->dmap = *d;
  in->fmap = *f;
  in->cmap = *c;
  return true;
}

// ret stays -1 if the minutia list cannot be allocated, so the caller's check on 0 fails.
struct Result {
  int ret = -1;
  std::vector<test::mindtct::RefMinutia> list;
  std::vector<unsigned char> pixels;
};

Result detect(const Input& in, const LFSPARMS& parms) {
  Result r;
  // Detection writes into its pixels, so each call works on its own copy and the shared Input is
  // only read, including by both threads.
  r.pixels = in.pixels;
  MINUTIAE* raw = nullptr;
  if (alloc_minutiae(&raw, kMaxMinutiae) != 0) return r;
  // Freed by free_minutiae on every return path, including after the conversion below.
  std::unique_ptr<MINUTIAE, void (*)(MINUTIAE*)> list(raw, free_minutiae);
  r.ret = detect_minutiae_V2(list.get(), r.pixels.data(), in.w, in.h, in.dmap.values.data(),
                             in.fmap.values.data(), in.cmap.values.data(), in.dmap.width,
                             in.dmap.height, parms);
  // Copied into comparable values before the list is freed at the end of the scope.
  r.list = test::mindtct::toRefList(*list);
  return r;
}

TEST(DetectConcurrency, TwoThreadsMatchSingleThreadResults) {
  // Images whose detection fills loops, so both threads write their images.
  RIDGEL_REQUIRE_DATA(a_base, "mindtct-ref/product/DB1_B/107_4.pgm");
  RIDGEL_REQUIRE_DATA(b_base, "mindtct-ref/stock/DB2_B_500dpi/108_2.pgm");
  Input a, b;
  // Drops the 4-character ".pgm" to get the base path.
  ASSERT_TRUE(load(a_base.substr(0, a_base.size() - 4), &a));
  ASSERT_TRUE(load(b_base.substr(0, b_base.size() - 4), &b));
  const Result a_alone = detect(a, kLfsParmsProduct);
  const Result b_alone = detect(b, kLfsParmsV2);
  ASSERT_EQ(a_alone.ret, 0);
  ASSERT_EQ(b_alone.ret, 0);
  // Proves detection changed the image, so the pixel comparisons below test real writes and not
  // untouched copies.
  ASSERT_NE(a_alone.pixels, a.pixels);

  // Several rounds per thread give the two detections more chances to overlap in time.
  constexpr int kRounds = 3;
  std::vector<Result> a_results(kRounds);
  std::vector<Result> b_results(kRounds);
  // Each thread writes only its own results vector, while a and b are only read.
  std::thread ta([&] {
    for (Result& r : a_results) r = detect(a, kLfsParmsProduct);
  });
  std::thread tb([&] {
    for (Result& r : b_results) r = detect(b, kLfsParmsV2);
  });
  // Both joins must finish before any result is read.
  ta.join();
  tb.join();
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(a_results[i].ret, 0);
    EXPECT_TRUE(a_results[i].list == a_alone.list);
    EXPECT_EQ(a_results[i].pixels, a_alone.pixels);
    EXPECT_EQ(b_results[i].ret, 0);
    EXPECT_TRUE(b_results[i].list == b_alone.list);
    EXPECT_EQ(b_results[i].pixels, b_alone.pixels);
  }
}

}  // namespace
}  // namespace ridgel::nbis
