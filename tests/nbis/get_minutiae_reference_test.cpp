// The whole detector (get_minutiae) against real NBIS output on every
// reference input, both parameter sets (in sanitizer builds every fourth
// fingerprint and all synthetic edge inputs): the same return codes, exact
// matches on (x, y, direction, type) with median F1 at least 0.99 and none
// below 0.95, matched reliabilities within 1e-6, the quality map equal on
// at least 95% of images.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nbis/lfs_params.h"
#include "support/mindtct_minutiae_ref.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

constexpr size_t kCaseStride = ::ridgel::test::kSanitizerBuild ? 4 : 1;

void checkSet(const std::string& set, const LFSPARMS& parms) {
  const std::string dir = test::dataPath("mindtct-ref/" + set);
  ASSERT_FALSE(dir.empty());
  const auto cases = test::mindtct::readIndex(dir + "/index.tsv");
  ASSERT_TRUE(cases.has_value());
  std::vector<double> f1s;
  int qmaps_equal = 0;
  for (size_t i = 0; i < cases->size(); ++i) {
    const auto& ref = (*cases)[i];
    if (ref.group != "synthetic" && i % kCaseStride != 0) continue;
    const auto r = test::mindtct::runEndToEndCase(dir, ref, parms);
    const std::string where = set + " " + ref.group + "/" + ref.name;
    ASSERT_TRUE(r.problem.empty()) << where << ": " << r.problem;
    ASSERT_EQ(r.ret, ref.ret) << where;
    if (ref.ret != 0) continue;
    f1s.push_back(r.f1());
    EXPECT_GE(r.f1(), 0.95) << where;
    EXPECT_LE(r.max_reliability_diff, 1e-6) << where;
    qmaps_equal += r.quality_map.allEqual() ? 1 : 0;
  }
  ASSERT_FALSE(f1s.empty());
  std::sort(f1s.begin(), f1s.end());
  EXPECT_GE(f1s[f1s.size() / 2], 0.99) << set;
  EXPECT_GE(qmaps_equal * 100, static_cast<int>(f1s.size()) * 95) << set;
}

TEST(GetMinutiaeReference, ProductSetMatchesNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/product/index.tsv");
  checkSet("product", kLfsParmsProduct);
}

TEST(GetMinutiaeReference, StockSetMatchesNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/stock/index.tsv");
  checkSet("stock", kLfsParmsV2);
}

}  // namespace
}  // namespace ridgel::nbis
