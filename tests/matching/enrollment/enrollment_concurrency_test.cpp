// Two enrollment sets consolidating at once (as two contexts do): each call
// works only on what its set holds, so both give the bytes a lone thread
// gives.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "matching/enrollment/enrollment_set.h"
#include "matching/enrollment/synthetic_samples.h"

namespace ridgel {
namespace {

using namespace enrollment_test;

// Consolidates into a 10000-byte buffer. Length goes in as the capacity and comes back as the
// bytes written. Any result under 3, whether an error or fewer than three merged samples, gives an
// empty vector, which the callers reject.
std::vector<uint8_t> consolidateOnce(EnrollmentSet& set) {
  std::vector<uint8_t> out(10000);
  int32_t length = int32_t(out.size()), coverage = 0, quality = 0;
  if (set.consolidate(out.data(), &length, &coverage, &quality) < 3) return {};
  out.resize(size_t(length));
  return out;
}

TEST(EnrollmentConcurrency, TwoSetsConsolidateAtOnce) {
  const Pose poses[] = {{-6, 5, 3}, {0, 0, 0}, {9, -10, 12}};
  EnrollmentSet sets[2];
  for (int k = 0; k < 2; ++k) {
    // Seeds 500 and 501 give the two sets different fingers, so a mix-up between the threads would
    // change the bytes.
    std::mt19937 rng(500 + k);
    const std::vector<TrueMinutia> truth = trueFinger(rng, 35);
    for (const Pose& pose : poses) {
      const std::vector<uint8_t> bytes = impressionTemplate(truth, pose, rng, 2);
      const std::vector<uint8_t> image = impressionImage(pose);
      ASSERT_EQ(sets[k].addSample(image.data(), kImageWidth, kImageHeight, 500, bytes.data(),
                                  bytes.size(), 60),
                0);
    }
  }
  std::vector<uint8_t> alone[2] = {consolidateOnce(sets[0]), consolidateOnce(sets[1])};
  ASSERT_FALSE(alone[0].empty());
  ASSERT_FALSE(alone[1].empty());
  std::vector<uint8_t> together[2];
  std::thread workers[2];
  for (int k = 0; k < 2; ++k) {
    // Each thread touches only sets[k] and together[k], and k is copied because the loop variable
    // moves on while the threads run. The last of three rounds on one set must still equal the
    // lone result.
    workers[k] = std::thread([&, k] {
      for (int round = 0; round < 3; ++round) together[k] = consolidateOnce(sets[k]);
    });
  }
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(together[0], alone[0]);
  EXPECT_EQ(together[1], alone[1]);
}

}  // namespace
}  // namespace ridgel
