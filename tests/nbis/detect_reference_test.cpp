// Our minutia detection against real NBIS output (data/mindtct-ref), fed
// with the reference's binary image and final maps, for both parameter
// sets: the candidate list in order and the binary image after detection
// (loops filled) on every reference input, the synthetic edge inputs
// included (in sanitizer builds every third fingerprint and all synthetic
// inputs).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "nbis/lfs_params.h"
#include "support/mindtct_detect_ref.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

constexpr size_t kCaseStride = ::ridgel::test::kSanitizerBuild ? 3 : 1;

void checkSet(const std::string& set, const LFSPARMS& parms) {
  const std::string dir = test::dataPath("mindtct-ref/" + set);
  ASSERT_FALSE(dir.empty());
  const std::string steps = test::dataPath("mindtct-ref/steps/" + set);
  const auto cases = test::mindtct::readIndex(dir + "/index.tsv");
  ASSERT_TRUE(cases.has_value());
  ASSERT_EQ(cases->size(), 108u);
  int images = 0;
  int identical = 0;
  int64_t candidates = 0;
  for (size_t i = 0; i < cases->size(); ++i) {
    const auto& ref = (*cases)[i];
    if (ref.ret != 0) continue;  // the tiny inputs fail before detection
    if (ref.group != "synthetic" && i % kCaseStride != 0) continue;
    const auto r = test::mindtct::runDetectCase(dir, steps, ref, parms);
    const std::string where = set + " " + ref.group + "/" + ref.name;
    ASSERT_TRUE(r.problem.empty()) << where << ": " << r.problem;
    ASSERT_EQ(r.ret, 0) << where;
    ++images;
    candidates += r.list.ref_count;
    identical += r.list.identical ? 1 : 0;
    if (r.has_horizontal) {
      EXPECT_TRUE(r.horizontal.identical) << where << " after the horizontal scan: "
                                          << r.horizontal.first;
    }
    EXPECT_TRUE(r.list.identical) << where << ": " << r.list.our_count << " against "
                                  << r.list.ref_count << ", missing " << r.list.missing
                                  << ", extra " << r.list.extra << ", first " << r.list.first;
    EXPECT_TRUE(r.binary.allEqual()) << where << ": first " << r.binary.first;
  }
  EXPECT_GT(images, 30);
  EXPECT_GT(candidates, 5000);
  ::testing::Test::RecordProperty(set + "_images", images);
  ::testing::Test::RecordProperty(set + "_lists_identical", identical);
}

TEST(DetectReference, ProductSetMatchesNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/product/index.tsv");
  checkSet("product", kLfsParmsProduct);
}

TEST(DetectReference, StockSetMatchesNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/stock/index.tsv");
  checkSet("stock", kLfsParmsV2);
}

// The synthetic edge inputs (flat, noise, stripes, tiny, a small crop) end
// to end, our maps and binarisation feeding our detection: the reference's
// return code, and where it succeeds its list and image after detection.
TEST(DetectReference, EdgeInputsEndToEndMatchNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/product/index.tsv");
  for (const auto& [set, parms] :
       {std::pair<std::string, const LFSPARMS*>{"product", &kLfsParmsProduct},
        {"stock", &kLfsParmsV2}}) {
    const std::string set_dir = test::dataPath("mindtct-ref/" + set);
    const auto cases = test::mindtct::readIndex(set_dir + "/index.tsv");
    ASSERT_TRUE(cases.has_value());
    int synthetic = 0;
    for (const auto& ref : *cases) {
      if (ref.group != "synthetic") continue;
      ++synthetic;
      const auto r = test::mindtct::runDetectEndToEnd(set_dir, ref, *parms);
      const std::string where = set + " " + ref.name;
      ASSERT_TRUE(r.problem.empty()) << where << ": " << r.problem;
      EXPECT_EQ(r.ret, ref.ret) << where;
      if (ref.ret != 0) continue;
      EXPECT_TRUE(r.list.identical) << where << ": first " << r.list.first;
      EXPECT_TRUE(r.binary.allEqual()) << where << ": first " << r.binary.first;
    }
    EXPECT_EQ(synthetic, 8) << set;
  }
}

}  // namespace
}  // namespace ridgel::nbis
