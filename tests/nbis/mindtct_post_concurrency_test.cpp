// Two threads running false-minutia removal, ridge counts and reliabilities,
// or the whole detector, on different images at once get the single-thread
// results.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "nbis/lfs_params.h"
#include "support/mindtct_minutiae_ref.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

using test::mindtct::PostCaseResult;
using test::mindtct::RefCase;

// Compares return codes and the agreement tallies of every stage rather than requiring agreement
// with NBIS, so a threaded run passes when it disagrees with the reference in exactly the same
// places as the single-threaded run did.
void expectSame(const PostCaseResult& a, const PostCaseResult& b) {
  EXPECT_EQ(a.remove_ret, b.remove_ret);
  EXPECT_EQ(a.count_ret, b.count_ret);
  EXPECT_EQ(a.removal.differing, b.removal.differing);
  EXPECT_EQ(a.removal_binary.equal, b.removal_binary.equal);
  EXPECT_EQ(a.final_list.differing, b.final_list.differing);
  EXPECT_EQ(a.neighbours.differing, b.neighbours.differing);
  EXPECT_EQ(a.reliability.differing, b.reliability.differing);
}

TEST(MindtctPostConcurrency, TwoThreadsMatchSingleThreadResults) {
  RIDGEL_REQUIRE_DATA(product, "mindtct-ref/product");
  RIDGEL_REQUIRE_DATA(stock, "mindtct-ref/stock");
  const RefCase a{"DB1_B", "101_1", 388, 374, 0};
  const RefCase b{"DB2_B_500dpi", "102_1", 260, 492, 0};
  // Baselines run one after the other before any thread starts; each case uses its own data folder
  // and LFSPARMS set, so the two threads share no inputs.
  const PostCaseResult a_alone = test::mindtct::runPostCase(product, a, kLfsParmsProduct);
  const PostCaseResult b_alone = test::mindtct::runPostCase(stock, b, kLfsParmsV2);
  ASSERT_TRUE(a_alone.problem.empty() && b_alone.problem.empty());
  // A baseline that failed or already disagreed on removal would make the threaded comparison say
  // nothing, so the test stops here.
  ASSERT_TRUE(a_alone.removal.equal() && b_alone.removal.equal());

  // Two rounds per thread let a later run of one case overlap an earlier or later run of the
  // other.
  constexpr int kRounds = 2;
  std::vector<PostCaseResult> a_results(kRounds), b_results(kRounds);
  // Both lambdas capture by reference, but each thread writes only its own results vector and
  // reads only const inputs.
  std::thread ta([&] {
    for (auto& r : a_results) r = test::mindtct::runPostCase(product, a, kLfsParmsProduct);
  });
  std::thread tb([&] {
    for (auto& r : b_results) r = test::mindtct::runPostCase(stock, b, kLfsParmsV2);
  });
  // Both joins come before any result is read; joining also makes the threads' writes visible to
  // this thread.
  ta.join();
  tb.join();
  for (int i = 0; i < kRounds; ++i) {
    expectSame(a_results[i], a_alone);
    expectSame(b_results[i], b_alone);
  }
}

// The same check for the whole detector, on different prints from those of the test above.
TEST(GetMinutiaeConcurrency, TwoThreadsMatchSingleThreadResults) {
  RIDGEL_REQUIRE_DATA(product, "mindtct-ref/product");
  RIDGEL_REQUIRE_DATA(stock, "mindtct-ref/stock");
  const RefCase a{"DB1_B", "103_4", 388, 374, 0};
  const RefCase b{"DB2_B_500dpi", "105_2", 260, 492, 0};
  using test::mindtct::EndToEndResult;
  const EndToEndResult a_alone = test::mindtct::runEndToEndCase(product, a, kLfsParmsProduct);
  const EndToEndResult b_alone = test::mindtct::runEndToEndCase(stock, b, kLfsParmsV2);
  ASSERT_EQ(a_alone.ret, 0);
  ASSERT_EQ(b_alone.ret, 0);
  ASSERT_TRUE(a_alone.list_equal && b_alone.list_equal);

  // Each thread assigns only its own result, and the checks below run after both joins.
  EndToEndResult a_thread, b_thread;
  std::thread ta([&] { a_thread = test::mindtct::runEndToEndCase(product, a, kLfsParmsProduct); });
  std::thread tb([&] { b_thread = test::mindtct::runEndToEndCase(stock, b, kLfsParmsV2); });
  ta.join();
  tb.join();
  for (const auto* r : {&a_thread, &b_thread}) {
    EXPECT_EQ(r->ret, 0);
    EXPECT_TRUE(r->list_equal);
    EXPECT_TRUE(r->quality_map.allEqual());
    EXPECT_TRUE(r->binary.allEqual());
  }
}

}  // namespace
}  // namespace ridgel::nbis
