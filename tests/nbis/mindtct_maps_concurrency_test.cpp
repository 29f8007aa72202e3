// Two threads running the maps and binarisation on different images at once
// get the single-thread results: the detector keeps no shared state.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "nbis/lfs_params.h"
#include "nbis/maps_and_binary.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

struct Result {
  // Starts at -1 so a slot never written by runOnce cannot pass as success.
  int ret = -1;
  ImageMaps maps;
  BinaryImage binary;
};

Result runOnce(const test::PgmImage& image, const LFSPARMS& parms) {
  Result r;
  r.ret = gen_maps_and_binary(&r.maps, &r.binary, image.pixels.data(), image.width, image.height,
                              parms);
  return r;
}

TEST(MindtctMapsConcurrency, TwoThreadsMatchSingleThreadResults) {
  RIDGEL_REQUIRE_DATA(a_path, "mindtct-ref/product/DB1_B/101_1.pgm");
  RIDGEL_REQUIRE_DATA(b_path, "mindtct-ref/product/DB2_B_500dpi/102_1.pgm");
  const auto a = test::readPgm(a_path);
  const auto b = test::readPgm(b_path);
  ASSERT_TRUE(a && b);
  // Different images and different parameter sets in the two threads.
  const Result a_alone = runOnce(*a, kLfsParmsProduct);
  const Result b_alone = runOnce(*b, kLfsParmsV2);
  // Both baselines must succeed before the threads run, because they are the expected values
  // below.
  ASSERT_EQ(a_alone.ret, 0);
  ASSERT_EQ(b_alone.ret, 0);

  // Two rounds per thread give each image more than one run overlapping with the other thread.
  constexpr int kRounds = 2;
  std::vector<Result> a_results(kRounds);
  std::vector<Result> b_results(kRounds);
  // Each lambda writes only its own vector and reads its own image, so anything the threads share
  // lies inside the detector.
  std::thread ta([&] {
    for (Result& r : a_results) r = runOnce(*a, kLfsParmsProduct);
  });
  std::thread tb([&] {
    for (Result& r : b_results) r = runOnce(*b, kLfsParmsV2);
  });
  // Both joins finish before any result is read.
  ta.join();
  tb.join();
  // Each round is compared with its image's baseline on the direction map and binary pixels, plus
  // the high-curvature map for a and the low-flow map for b.
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(a_results[i].maps.direction_map, a_alone.maps.direction_map);
    EXPECT_EQ(a_results[i].maps.high_curve_map, a_alone.maps.high_curve_map);
    EXPECT_EQ(a_results[i].binary.pixels, a_alone.binary.pixels);
    EXPECT_EQ(b_results[i].maps.direction_map, b_alone.maps.direction_map);
    EXPECT_EQ(b_results[i].maps.low_flow_map, b_alone.maps.low_flow_map);
    EXPECT_EQ(b_results[i].binary.pixels, b_alone.binary.pixels);
  }
}

}  // namespace
}  // namespace ridgel::nbis
