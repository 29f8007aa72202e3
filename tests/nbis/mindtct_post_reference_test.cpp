// Our false-minutia removal, neighbours, ridge counts, quality map and
// reliabilities against real NBIS output (data/mindtct-ref), each stage fed
// with the reference's previous stage, for both parameter sets (in
// sanitizer builds every fourth fingerprint and all synthetic inputs).
#include <gtest/gtest.h>

#include <string>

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
  int images = 0;
  for (size_t i = 0; i < cases->size(); ++i) {
    const auto& ref = (*cases)[i];
    if (ref.ret != 0) continue;  // the reference made no lists
    if (ref.group != "synthetic" && i % kCaseStride != 0) continue;
    const auto r = test::mindtct::runPostCase(dir, ref, parms);
    const std::string where = set + " " + ref.group + "/" + ref.name;
    ASSERT_TRUE(r.problem.empty()) << where << ": " << r.problem;
    ++images;
    EXPECT_EQ(r.remove_ret, 0) << where;
    EXPECT_EQ(r.count_ret, 0) << where;
    // Removal gives NBIS's list and leaves NBIS's final binary image.
    EXPECT_TRUE(r.removal.equal()) << where << " removal " << r.removal.first;
    EXPECT_TRUE(r.removal_binary.allEqual()) << where << " image " << r.removal_binary.first;
    // The final order (x * width + y), neighbours, ridge counts and the
    // reliabilities to the last bit.
    EXPECT_TRUE(r.final_list.equal()) << where << " final " << r.final_list.first;
    EXPECT_TRUE(r.neighbours.equal()) << where << " neighbours " << r.neighbours.first;
    EXPECT_TRUE(r.reliability.equal()) << where << " reliability " << r.reliability.first;
    EXPECT_TRUE(r.quality_map.allEqual()) << where << " quality map " << r.quality_map.first;
  }
  EXPECT_GT(images, 20) << set;
}

TEST(MindtctPostReference, ProductSetMatchesNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/product/index.tsv");
  checkSet("product", kLfsParmsProduct);
}

TEST(MindtctPostReference, StockSetMatchesNbis) {
  RIDGEL_REQUIRE_DATA(dir, "mindtct-ref/stock/index.tsv");
  checkSet("stock", kLfsParmsV2);
}

}  // namespace
}  // namespace ridgel::nbis
