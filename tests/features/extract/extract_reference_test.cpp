// Agreement with NBIS: the reference detector's output (data/mindtct-ref,
// product set: minutiae, quality map, binary image) fed through the
// extractor's own stages gives the template that the whole pipeline gives
// from the image with the library's detector.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "features/extract/detection_fixtures.h"
#include "features/extract/minutia_import.h"
#include "features/extract/rd_module_extract.h"
#include "support/mindtct_ref.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

constexpr std::size_t kCaseStride = ::ridgel::test::kSanitizerBuild ? 4 : 1;

ExtractOptions contextOptions() {
  ExtractOptions o;
  o.minQuality = 2;
  o.reservedRadius = 4;
  o.reliabilityFilter = 1;
  o.reservedValueB = 50;
  o.limits = kContextTemplateLimits;
  return o;
}

int qualityClassOf(int quality) { return quality < 20 ? 0 : quality < 60 ? 1 : 2; }

TEST(ExtractReference, ReferenceDetectionGivesThePipelineTemplate) {
  RIDGEL_REQUIRE_DATA(setDir, "mindtct-ref/product");
  const auto cases = mindtct::readIndex(setDir + "/index.tsv");
  ASSERT_TRUE(cases.has_value());

  const ExtractOptions options = contextOptions();
  RdModuleExtract fed(&options, nullptr);
  RdModuleExtract ours(&options, nullptr);
  FakeDetector reference;
  fed.setDetector(reference.detector());

  int images = 0, sameTemplate = 0, sameClass = 0;
  for (std::size_t i = 0; i < cases->size(); i += kCaseStride) {
    const mindtct::RefCase& ref = (*cases)[i];
    if (ref.group == "synthetic") continue;
    const auto c = loadReferenceCase(setDir, ref);
    ASSERT_TRUE(c.has_value()) << ref.name;
    reference.plain = c->detection;
    const int a = fed.extract(c->image.pixels.data(), c->image.width, c->image.height, 500, 500);
    const int b = ours.extract(c->image.pixels.data(), c->image.width, c->image.height, 500, 500);
    // Work image = input (both sets fit the limits): the reference saw it.
    ASSERT_EQ(c->image.pixels, reference.seenImage) << ref.name;
    ++images;
    const bool templatesEqual = a == b && fed.quality == ours.quality &&
                                (a != kExtractOk || fed.templatesIguais(ours));
    if (templatesEqual) {
      ++sameTemplate;
    } else {
      std::printf("differs: %s/%s results %d/%d quality %d/%d minutiae %d/%d\n",
                  ref.group.c_str(), ref.name.c_str(), a, b, fed.quality, ours.quality,
                  fed.minutiaCount, ours.minutiaCount);
    }
    if (a == b && qualityClassOf(fed.quality) == qualityClassOf(ours.quality)) ++sameClass;
  }
  std::printf("reference agreement: %d images, same template %d, same quality class %d\n",
              images, sameTemplate, sameClass);
  ASSERT_GT(images, 0);
  EXPECT_GE(sameTemplate * 100, images * 90);
  EXPECT_GE(sameClass * 100, images * 98);
}

// The reference detections alone, through the extractor's own stages: every
// fingerprint gives a valid template whose minutiae are reference minutiae
// with their converted angles.
TEST(ExtractReference, ReferenceDetectionThroughOwnStages) {
  RIDGEL_REQUIRE_DATA(setDir, "mindtct-ref/product");
  const auto cases = mindtct::readIndex(setDir + "/index.tsv");
  ASSERT_TRUE(cases.has_value());
  const ExtractOptions options = contextOptions();
  RdModuleExtract fed(&options, nullptr);
  FakeDetector reference;
  fed.setDetector(reference.detector());
  int images = 0, classes[3] = {0, 0, 0};
  for (std::size_t i = 0; i < cases->size(); i += kCaseStride) {
    const mindtct::RefCase& ref = (*cases)[i];
    if (ref.group == "synthetic") continue;
    const auto c = loadReferenceCase(setDir, ref);
    ASSERT_TRUE(c.has_value()) << ref.name;
    reference.plain = c->detection;
    ASSERT_EQ(kExtractOk,
              fed.extract(c->image.pixels.data(), c->image.width, c->image.height, 500, 500))
        << ref.name;
    ++images;
    ++classes[qualityClassOf(fed.quality)];
    int code = 0, value = 0;
    EXPECT_TRUE(fed.valida(&code, &value)) << ref.name << " " << code << " " << value;
    EXPECT_LE(fed.minutiaCount, 100);
    EXPECT_GT(fed.segmentCount, 0) << ref.name;
    for (int k = 0; k < fed.minutiaCount; ++k) {
      const Minutia& m = fed.minutiae[k];
      bool found = false;
      for (const PlainMinutia& r : c->detection.minutiae) {
        found = found || (r.x == m.x && r.y == m.y && m.angle == nbisDirectionToDegrees(
                                                                      r.direction, 32));
      }
      EXPECT_TRUE(found) << ref.name << " minutia " << k;
    }
  }
  std::printf("reference detections: %d images, quality classes %d / %d / %d\n", images,
              classes[0], classes[1], classes[2]);
  EXPECT_GT(images, 0);
}

// The reference of the synthetic inputs: blank images have no usable block
// and are refused for quality; too small an image fails in detection.
TEST(ExtractReference, SyntheticEdgeInputs) {
  RIDGEL_REQUIRE_DATA(setDir, "mindtct-ref/product/synthetic");
  const ExtractOptions options = contextOptions();
  RdModuleExtract ours(&options, nullptr);
  for (const char* name : {"white_300x300", "black_300x300", "stripes_20x500"}) {
    const auto image = readPgm(setDir + "/" + name + ".pgm");
    ASSERT_TRUE(image.has_value()) << name;
    EXPECT_EQ(kExtractLowQuality,
              ours.extract(image->pixels.data(), image->width, image->height, 500, 500))
        << name;
    EXPECT_EQ(0, ours.quality) << name;
    EXPECT_EQ(0, ours.minutiaCount) << name;
  }
}

}  // namespace
}  // namespace ridgel::test
