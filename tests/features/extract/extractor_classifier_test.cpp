// Extractors share the process-wide classifier: each holds one reference
// from its first classification to its destruction, and the class of a
// real print reaches the template.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "features/extract/rd_module_extract.h"
#include "nbis/pcasys/pcasys_lib.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel {
namespace {

TEST(ExtractorClassifier, SharedClassifierClassifiesAndOutlivesOneExtractor) {
  RIDGEL_REQUIRE_DATA(dir, "pcasys-ref/weights/mlp");
  RIDGEL_REQUIRE_DATA(print, "fvc2002/DB1_B/101_1.pgm");
  const auto image = test::readPgm(print);
  ASSERT_TRUE(image.has_value());
  // Set up with the MLP set (the library's own set needs the PNN prototypes).
  ASSERT_EQ(0, nbis::pcasys_lib_init_parms(nbis::pcasys_default_parms_mlp(dir + "/")));
  ExtractOptions o;
  o.classify = 1;
  o.minQuality = 0;
  auto first = std::make_unique<RdModuleExtract>(&o, nullptr);
  o.classConfidenceMin = 101;  // no confidence is enough
  auto second = std::make_unique<RdModuleExtract>(&o, nullptr);
  ASSERT_EQ(kExtractOk, first->extract(image->pixels.data(), image->width, image->height, 500, 500));
  ASSERT_EQ(kExtractOk, second->extract(image->pixels.data(), image->width, image->height, 500, 500));
  // PCASYS calls 101_1 a right loop with confidence 0.989.
  EXPECT_EQ(kClassRightLoop, first->fingerprintClass);
  EXPECT_EQ(kClassUnknown, second->fingerprintClass);

  nbis::pcasys_lib_free();  // the test's own reference
  first.reset();
  EXPECT_TRUE(nbis::pcasys_lib_ready());
  ASSERT_EQ(kExtractOk, second->extract(image->pixels.data(), image->width, image->height, 500, 500));
  second.reset();
  EXPECT_FALSE(nbis::pcasys_lib_ready());
}

}  // namespace
}  // namespace ridgel
