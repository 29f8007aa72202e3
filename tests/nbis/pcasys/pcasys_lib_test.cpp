// The shared classifier's set-up and release: the reference count keeps it
// for every holder and failures take no reference.
#include <gtest/gtest.h>

#include "nbis/pcasys/pcasys_lib.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

TEST(PcasysLib, ReferencesKeepTheClassifierUntilTheLastRelease) {
  RIDGEL_REQUIRE_DATA(dir, "pcasys-ref/weights/mlp");
  ASSERT_FALSE(pcasys_lib_ready());
  pcasys_lib_free();  // nothing held: no effect
  int index = 0;
  float confidence = 0.0f;
  const std::vector<uint8_t> image(300 * 300, 128);
  EXPECT_EQ(-1, pcasys_classify(image.data(), 300, 300, &index, &confidence));

  ASSERT_EQ(0, pcasys_lib_init_parms(pcasys_default_parms_mlp(dir + "/")));
  // Set up already: the folder of a later call does not matter.
  ASSERT_EQ(0, pcasys_lib_init("/nonexistent/"));
  EXPECT_TRUE(pcasys_lib_ready());
  // A small image (segmentation falls back on the centre window) and a
  // large one with a dark square (a foreground to cut out) both classify.
  EXPECT_EQ(0, pcasys_classify(image.data(), 300, 300, &index, &confidence));
  EXPECT_GE(index, 0);
  EXPECT_LE(index, 5);
  EXPECT_GT(confidence, 0.0f);
  std::vector<uint8_t> large(600 * 560, 255);
  for (int y = 80; y < 480; ++y)
    for (int x = 100; x < 500; ++x) large[static_cast<size_t>(y) * 600 + x] = 40;
  EXPECT_EQ(0, pcasys_classify(large.data(), 600, 560, &index, &confidence));
  EXPECT_EQ(-1, pcasys_classify(nullptr, 300, 300, &index, &confidence));
  // Wider than the MLP set's 2000-pixel limit: refused.
  const std::vector<uint8_t> wide(2001 * 480, 128);
  EXPECT_EQ(-1, pcasys_classify(wide.data(), 2001, 480, &index, &confidence));
  pcasys_lib_free();
  EXPECT_TRUE(pcasys_lib_ready());
  pcasys_lib_free();
  EXPECT_FALSE(pcasys_lib_ready());

  // A failed set-up takes no reference.
  EXPECT_EQ(-1, pcasys_lib_init("/nonexistent/"));
  EXPECT_FALSE(pcasys_lib_ready());
}

}  // namespace
}  // namespace ridgel::nbis
