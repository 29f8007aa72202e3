// The classifier's stages against real PCASYS output (data/pcasys-ref), each
// stage fed with the reference's own input (segmentation, enhancement,
// orientations, core, registration, features, MLP outputs, pseudo-ridges
// and the combination), and the whole road from the input image.
#include <gtest/gtest.h>

#include "nbis/pcasys/pcasys_init.h"
#include "support/pcasys_ref.h"
#include "support/pcasys_stages_ref.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

// Every eighth DB1_B case and every SD14 sample; in sanitizer builds every
// sixteenth and the first SD14 sample (pcasys_compare runs them all).
constexpr size_t kDb1bStride = ::ridgel::test::kSanitizerBuild ? 16 : 8;
constexpr size_t kSd14Stride = ::ridgel::test::kSanitizerBuild ? 7 : 1;

TEST(PcasysStagesReference, EveryStageAgrees) {
  RIDGEL_REQUIRE_DATA(dir, "pcasys-ref");
  PcasysWeights weights;
  ASSERT_EQ(0, pcasys_init(pcasys_default_parms_mlp(dir + "/weights/mlp/"), &weights));
  int cases = 0, roads = 0, roadAgrees = 0;
  for (const char* set : test::pcasys::kRefSets) {
    const auto ids = test::pcasys::readSummaryIds(dir + "/" + set + "/summary.tsv");
    ASSERT_FALSE(ids.empty()) << set;
    const size_t stride = std::string(set) == "db1b" ? kDb1bStride : kSd14Stride;
    for (size_t i = 0; i < ids.size(); i += stride) {
      const std::string where = std::string(set) + "/" + ids[i];
      const auto s = test::pcasys::runStages(
          dir + "/" + where, test::pcasys::inputImagePath(dir, set, ids[i]), weights);
      ASSERT_TRUE(s.problem.empty()) << where << ": " << s.problem;
      ++cases;
      EXPECT_TRUE(s.trialsEqual) << where << " segmentation thresholds";
      EXPECT_TRUE(s.placementEqual) << where << " segmentation placement";
      EXPECT_TRUE(s.windowEqual) << where << " segmented window";
      // Enhancement computes its transforms in double precision where NBIS
      // uses single: a few pixels per image may differ by one grey level.
      EXPECT_LE(s.enhanced.unequal, 10) << where << " enhanced pixels";
      EXPECT_LE(s.enhanced.maxAbs, 1.0) << where << " enhanced pixels";
      if (s.roadRan) {
        ++roads;
        roadAgrees += s.roadClass == s.refFinalClass ? 1 : 0;
      }
      EXPECT_EQ(0, s.rors.unequal) << where << " rors, largest difference " << s.rors.maxAbs;
      EXPECT_EQ(0, s.angles.unequal) << where << " r92 angles";
      EXPECT_TRUE(s.coreEqual) << where << " core (" << s.core[0] << ", " << s.core[1]
                               << "), reference (" << s.refCore[0] << ", " << s.refCore[1] << ")";
      EXPECT_TRUE(s.conupEqual) << where << " pseudo-ridge result";
      EXPECT_TRUE(s.conupAllOnesEqual) << where << " pseudo-ridge result, all-ones map";
      EXPECT_EQ(0, s.rgar.unequal) << where << " rgar, largest difference " << s.rgar.maxAbs;
      EXPECT_LE(s.features.maxRel, 1e-4) << where << " features";
      EXPECT_EQ(0, s.mlpOutputs.unequal) << where << " MLP outputs";
      EXPECT_EQ(s.refMlpClass, s.mlpClass) << where;
      EXPECT_EQ(s.refFinalClass, s.finalClass) << where;
      EXPECT_EQ(s.refFinalConfidence, s.finalConfidence) << where;
    }
  }
  EXPECT_GE(cases, 6);
  EXPECT_EQ(cases, roads);  // the whole road runs on every image
  EXPECT_GE(roadAgrees * 100, roads * 98) << "final class on the whole road";
}

}  // namespace
}  // namespace ridgel::nbis
