// Our maps and binarisation against real NBIS output (data/mindtct-ref), for
// both parameter sets: every stage on every reference input (in sanitizer
// builds every fourth fingerprint and all synthetic edge inputs).
#include <gtest/gtest.h>

#include <string>

#include "nbis/lfs_params.h"
#include "support/mindtct_ref.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

using test::mindtct::Agreement;
using test::mindtct::CaseResult;

constexpr size_t kCaseStride = ::ridgel::test::kSanitizerBuild ? 4 : 1;

struct SetTotals {
  int images = 0;
  int final_maps_equal = 0;  // images whose four final maps all agree
  Agreement final_maps;
  Agreement binary;
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void checkSet(const std::string& set, const LFSPARMS& parms) {
  const std::string dir = test::dataPath("mindtct-ref/" + set);
  ASSERT_FALSE(dir.empty());
  const auto cases = test::mindtct::readIndex(dir + "/index.tsv");
  ASSERT_TRUE(cases.has_value());
  ASSERT_EQ(cases->size(), 108u);
  SetTotals totals;
  for (size_t i = 0; i < cases->size(); ++i) {
    const auto& ref = (*cases)[i];
    if (ref.group != "synthetic" && i % kCaseStride != 0) continue;
    const CaseResult result = test::mindtct::runCase(dir, ref, parms);
    const std::string where = set + " " + ref.group + "/" + ref.name;
    ASSERT_TRUE(result.problem.empty()) << where << ": " << result.problem;
    EXPECT_EQ(result.ret, ref.ret) << where;
    if (ref.ret != 0) continue;
    ++totals.images;
    bool final_equal = true;
    for (const auto& [key, agreement] : result.parts) {
      // Initial maps, each map step fed with the reference's input, and the
      // binarisation fed with the reference's maps: exact.
      if (startsWith(key, "init.") || startsWith(key, "fed.") || key == "bin.fed") {
        EXPECT_TRUE(agreement.allEqual()) << where << " " << key << " first " << agreement.first;
      }
      if (startsWith(key, "final.")) {
        totals.final_maps.add(agreement);
        final_equal = final_equal && agreement.allEqual();
      }
      if (key == "bin") totals.binary.add(agreement);
    }
    totals.final_maps_equal += final_equal ? 1 : 0;
  }
  // End to end: final maps equal on at least 95% of images and 99.9% of
  // blocks; the binary image on 99.9% of pixels.
  EXPECT_GE(totals.final_maps_equal * 100, totals.images * 95) << set;
  EXPECT_GE(totals.final_maps.share(), 0.999) << set << " first " << totals.final_maps.first;
  EXPECT_GE(totals.binary.share(), 0.999) << set << " first " << totals.binary.first;
  ::testing::Test::RecordProperty(set + "_images", totals.images);
  ::testing::Test::RecordProperty(set + "_final_maps_equal_images", totals.final_maps_equal);
}

TEST(MindtctReference, ProductSetStagesMatchNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/product/index.tsv");
  checkSet("product", kLfsParmsProduct);
}

TEST(MindtctReference, StockSetStagesMatchNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/stock/index.tsv");
  checkSet("stock", kLfsParmsV2);
}

}  // namespace
}  // namespace ridgel::nbis
