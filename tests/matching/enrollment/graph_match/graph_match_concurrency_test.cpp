// Two threads comparing graphs at once: every comparison works only on what
// it allocates, so both get the results a lone thread gets.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "matching/enrollment/graph_match/graph_match.h"
#include "matching/enrollment/graph_match/synthetic_graphs.h"

namespace ridgel {
namespace {

// One comparison's two graphs and the score a lone thread got for them, which later runs must
// repeat.
struct Comparison {
  MinutiaGraphPtr a;
  MinutiaGraphPtr b;
  int32_t expected = 0;
};

// Params and result are local to each call, and the result is freed before returning, so
// concurrent calls share nothing but the graphs they read.
int32_t compare(Comparison& c) {
  GraphMatchParams params;
  setConsolidationGraphMatchParams(&params);
  GraphMatchResult* result = nullptr;
  const int32_t score = matchGraphs(c.a.get(), c.b.get(), &params, &result);
  freeGraphMatchResult(result);
  return score;
}

TEST(GraphMatchConcurrency, TwoThreadsMatchAtOnce) {
  std::vector<Comparison> comparisons(2);
  for (uint32_t k = 0; k < 2; ++k) {
    std::mt19937 rng(40 + k);
    comparisons[k].b = testing_graphs::randomGraph(rng, 40);
    // k = 0 turns the copy by 10 degrees and k = 1 by -5, so the two threads work on different
    // graphs.
    comparisons[k].a =
        std::move(testing_graphs::distortedCopy(*comparisons[k].b, rng, 10.0 - 15.0 * k, 5, 7, 3)
                      .graph);
    // The reference score is taken on the main thread before any thread starts.
    comparisons[k].expected = compare(comparisons[k]);
    ASSERT_GT(comparisons[k].expected, 10);
  }
  std::vector<int32_t> mismatches(2, 0);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < 2; ++k) {
    // k is captured by value, and each thread increments only its own slot of mismatches.
    threads.emplace_back([&, k] {
      for (int round = 0; round < 5; ++round) {
        if (compare(comparisons[k]) != comparisons[k].expected) ++mismatches[k];
      }
    });
  }
  // Joining before the checks makes every thread's counts visible to the main thread.
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
}

}  // namespace
}  // namespace ridgel
