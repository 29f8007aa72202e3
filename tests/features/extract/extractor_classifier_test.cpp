// Extractors share the process-wide classifier: each holds one reference
// from its first classification to its destruction.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "features/extract/rd_module_extract.h"
#include "nbis/pcasys/pcasys_lib.h"
#include "support/test_data.h"

namespace ridgel {
namespace {

TEST(ExtractorClassifier, DestroyingOneExtractorLeavesTheClassifierToTheOthers) {
  RIDGEL_REQUIRE_DATA(dir, "pcasys-ref/weights/mlp");
  ASSERT_EQ(0, nbis::pcasys_lib_init_parms(nbis::pcasys_default_parms_mlp(dir + "/")));
  ExtractOptions o;
  o.classify = 1;
  o.minQuality = 0;
  auto first = std::make_unique<RdModuleExtract>(&o, nullptr);
  auto second = std::make_unique<RdModuleExtract>(&o, nullptr);
  const std::vector<uint8_t> image(200 * 200, 255);
  // Each takes its reference on its first extraction; the class stays unknown.
  first->extract(image.data(), 200, 200, 500, 500);
  second->extract(image.data(), 200, 200, 500, 500);
  EXPECT_EQ(kClassUnknown, first->fingerprintClass);
  nbis::pcasys_lib_free();  // the test's own reference
  first.reset();
  EXPECT_TRUE(nbis::pcasys_lib_ready());
  second.reset();
  EXPECT_FALSE(nbis::pcasys_lib_ready());
}

}  // namespace
}  // namespace ridgel
