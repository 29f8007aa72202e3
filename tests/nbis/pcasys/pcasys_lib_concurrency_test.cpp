// The shared classifier under concurrent set-up, classification and release.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "nbis/pcasys/pcasys_lib.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

TEST(PcasysLibConcurrency, SetUpClassifyAndReleaseFromManyThreads) {
  RIDGEL_REQUIRE_DATA(dir, "pcasys-ref/weights/mlp");
  const PcasysParms parms = pcasys_default_parms_mlp(dir + "/");
  std::vector<std::thread> threads;
  std::vector<int> failures(3, 0);
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      // A dark square on a 600 x 560 canvas stops at segmentation (quick);
      // one small image runs the whole road.
      std::vector<uint8_t> large(600 * 560, 255);
      for (int y = 80; y < 480; ++y)
        for (int x = 100; x < 500; ++x) large[static_cast<size_t>(y) * 600 + x] = 40;
      const std::vector<uint8_t> small(100 * 100, 128);
      for (int i = 0; i < 2; ++i) {
        if (pcasys_lib_init_parms(parms) != 0) {
          ++failures[static_cast<size_t>(t)];
          continue;
        }
        int index = 0;
        float confidence = 0.0f;
        if (t == 0 && i == 0) {
          EXPECT_EQ(0, pcasys_classify(small.data(), 100, 100, &index, &confidence));
        } else {
          EXPECT_EQ(-1, pcasys_classify(large.data(), 600, 560, &index, &confidence));
        }
        pcasys_lib_free();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(0, f);
  EXPECT_FALSE(pcasys_lib_ready());
}

}  // namespace
}  // namespace ridgel::nbis
