// Templates of different contexts build their segment graphs at the same
// time: every thread gets the segments a lone thread gets.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "features/template/rd_template.h"

namespace ridgel {
namespace {

// The same seed always yields the same 20..100 minutiae at coordinates 0..499, so the serial run
// and every thread rebuild identical templates. An ASSERT failure here returns only from this
// helper.
void fillRandom(RdTemplate& t, unsigned seed) {
  std::mt19937 rng(seed);
  const int n = 20 + int(rng() % 81);
  ASSERT_TRUE(t.reserveMinutiae(n));
  t.minutiaCount = n;
  for (int i = 0; i < n; ++i) {
    Minutia m;
    m.x = int16_t(rng() % 500);
    m.y = int16_t(rng() % 500);
    t.minutiae[i] = m;
  }
}

TEST(SegmentGraphConcurrency, ThreadsAgreeWithSerialRun) {
  constexpr int kTemplates = 24;
  std::vector<std::vector<Segment>> expected(kTemplates);
  // Reference results are built one at a time on the main thread before any thread starts.
  for (int i = 0; i < kTemplates; ++i) {
    RdTemplate t(&kContextTemplateLimits);
    fillRandom(t, 500u + i);
    t.geraSegmentosPadrao();
    expected[i].assign(t.segments.get(), t.segments.get() + t.segmentCount);
  }

  constexpr int kThreads = 4;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int th = 0; th < kThreads; ++th) {
    // Each thread owns its template and reuses it through limpa; the threads only read `expected`
    // and each writes only its own slot of `mismatches`.
    threads.emplace_back([&, th] {
      RdTemplate t(&kContextTemplateLimits);
      for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kTemplates; ++i) {
          // The 5 * th offset starts each thread at a different template, so different templates
          // are built at the same moment; two rounds also repeat each one on a reused object.
          const int k = (i + 5 * th) % kTemplates;
          t.limpa();
          fillRandom(t, 500u + k);
          t.geraSegmentosPadrao();
          // Equal means the same count and each segment matching in stored order according to
          // segmentosIguais.
          bool same = t.segmentCount == int(expected[k].size());
          for (int s = 0; same && s < t.segmentCount; ++s) {
            same = RdTemplate::segmentosIguais(t.segments[s], expected[k][s]);
          }
          // Mismatches are tallied inside the thread and checked on the main thread only after
          // every join.
          if (!same) ++mismatches[th];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int th = 0; th < kThreads; ++th) EXPECT_EQ(mismatches[th], 0) << "thread " << th;
}

}  // namespace
}  // namespace ridgel
