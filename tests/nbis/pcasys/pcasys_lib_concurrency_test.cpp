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
      // An image beyond the segmenter's size limits is refused at once; one
      // small image runs the whole road.
      const std::vector<uint8_t> wide(2001 * 20, 128);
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
          EXPECT_EQ(-1, pcasys_classify(wide.data(), 2001, 20, &index, &confidence));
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
