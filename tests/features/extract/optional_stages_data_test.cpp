// The optional stages (FFT enhancement, cores and deltas, centring, ridge
// map) on at once, on real fingerprints: each extraction succeeds with a
// valid template, and the stages really run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/extract/detection_fixtures.h"
#include "features/extract/rd_module_extract.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

// Every third finger (one in the sanitizer builds) keeps the run short.
constexpr int kFingerStride = kSanitizerBuild ? 10 : 3;

TEST(OptionalStagesData, EveryOptionOnExtractsDb1) {
  RIDGEL_REQUIRE_DATA(dir, "fvc2002/DB1_B");
  ExtractOptions options;
  options.minQuality = 2;
  options.reliabilityFilter = 1;
  options.limits = kContextTemplateLimits;
  options.fftEnhance = 1;
  options.singularPoints = 1;
  options.centre = 1;
  options.ridgeMap = 1;
  RdModuleExtract extractor(&options, nullptr);

  int images = 0;
  int singular = 0;
  for (int finger = 101; finger <= 110; finger += kFingerStride) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string name = std::to_string(finger) + "_" + std::to_string(impression);
      const auto image = readPgm(dir + "/" + name + ".pgm");
      ASSERT_TRUE(image.has_value()) << name;
      ASSERT_EQ(kExtractOk, extractor.extract(image->pixels.data(), image->width,
                                              image->height, 500, 500))
          << name;
      int code = 0, value = 0;
      EXPECT_TRUE(extractor.valida(&code, &value)) << name << ": " << code << " " << value;
      EXPECT_EQ(static_cast<std::size_t>(image->width) * image->height,
                extractor.foregroundMask().size())
          << name;
      EXPECT_GT(extractor.ridges->size(), 20u) << name;
      EXPECT_GT(extractor.polylineCount, 20) << name;
      int linked = 0;
      for (int i = 0; i < extractor.minutiaCount; ++i) {
        const int type = extractor.minutiae[i].type;
        singular += type == kMinutiaCore || type == kMinutiaDelta;
        linked += extractor.minutiae[i].curveIndex != 0;
      }
      EXPECT_GT(linked, 0) << name;
      ++images;
    }
  }
  // Most prints of this set show a core or a delta.
  EXPECT_GT(singular, images / 2);
}

}  // namespace
}  // namespace ridgel::test
