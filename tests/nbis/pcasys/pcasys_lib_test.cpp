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
  // Ready, but without the image stages classification reports failure.
  EXPECT_EQ(-1, pcasys_classify(image.data(), 300, 300, &index, &confidence));
  EXPECT_EQ(-1, pcasys_classify(nullptr, 300, 300, &index, &confidence));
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
