// Synthetic impressions through the library: impressions of one finger match
// each other and not those of other fingers. Skips while the library's
// extraction engine answers RD_ERROR_UNEXPECTED.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ridgel/ridgel.h"
#include "synthetic/impression.h"
#include "synthetic/master_print.h"
#include "synthetic/synthetic_set.h"

namespace ridgel::synth {
namespace {

constexpr int kFingers = 3;
constexpr int kImpressions = 3;
constexpr int kTemplateCapacity = 64 * 1024;
constexpr std::uint64_t kSeed = 2024;

class SyntheticMatching : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RD_OK, RdInitialize()); }
  void TearDown() override { RdFinalize(); }
};

TEST_F(SyntheticMatching, ImpressionsMatchTheirFingerOnly) {
  // templates[f][i], zero padded.
  std::vector<std::vector<std::vector<unsigned char>>> templates(kFingers);
  for (int f = 0; f < kFingers; ++f) {
    const MasterPrint master = makeMasterPrint(MasterParams{}, fingerSeed(kSeed, f));
    for (int i = 0; i < kImpressions; ++i) {
      const Impression imp = makeImpression(master, ImpressionParams{}, impressionSeed(kSeed, f, i));
      std::vector<unsigned char> tpt(kTemplateCapacity, 0);
      int size = kTemplateCapacity;
      const int q = RdExtract(imp.image.pixels.data(), imp.image.width, imp.image.height, 500, tpt.data(),
                              &size, 0);
      // A small partial impression may be refused for its quality.
      if (q == RD_ERROR_LOW_QUALITY) continue;
      ASSERT_GE(q, 0) << "finger " << f << " impression " << i;
      templates[f].push_back(std::move(tpt));
    }
    ASSERT_GE(templates[f].size(), 2u) << "finger " << f;
  }

  int genuinePairs = 0, genuineMatches = 0, bestImpostor = -1;
  std::vector<int> genuineScores;
  for (int f = 0; f < kFingers; ++f) {
    for (int g = f; g < kFingers; ++g) {
      for (std::size_t i = 0; i < templates[f].size(); ++i) {
        for (std::size_t j = (f == g ? i + 1 : 0); j < templates[g].size(); ++j) {
          int score = -1;
          const int rc = RdVerify(templates[g][j].data(), templates[f][i].data(), &score, 0);
          ASSERT_GE(rc, 0) << f << "_" << i << " vs " << g << "_" << j;
          if (f == g) {
            ++genuinePairs;
            genuineMatches += rc == RD_MATCH;
            genuineScores.push_back(score);
          } else {
            EXPECT_EQ(RD_OK, rc) << "impostor pair matched: " << f << "_" << i << " vs " << g << "_" << j
                                 << " score " << score;
            bestImpostor = std::max(bestImpostor, score);
          }
        }
      }
    }
  }
  // A partial impression may miss its mate now and then, but most pairs of
  // one finger match, and their median score is above every pair of two fingers.
  EXPECT_GE(genuineMatches * 4, genuinePairs * 3) << genuineMatches << " of " << genuinePairs;
  std::sort(genuineScores.begin(), genuineScores.end());
  EXPECT_GT(genuineScores[genuineScores.size() / 2], bestImpostor);
}

}  // namespace
}  // namespace ridgel::synth
