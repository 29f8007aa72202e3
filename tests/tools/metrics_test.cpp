// Error rates of the evaluation tool: FVC equal error rate with its interval,
// FNMR at fixed FMR, quantiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "eval/fvc_protocol.h"
#include "eval/metrics.h"

namespace ridgel::eval {
namespace {

struct EerCase {
  const char* name;
  std::vector<double> genuine, impostor;
  double eer, low, high, t1, t2;
};

// Worked by hand. First case: at t=5 FMR 1/4 >= FNMR 1/5 (t1); at t=6 FNMR
// 2/5 >= FMR 1/4 (t2); t1's sum is the smaller, so [0.20, 0.25]. Third case:
// t1=4 (FMR 2/5, FNMR 1/8), t2=5 (FMR 1/5, FNMR 2/8); t2's sum is smaller.
TEST(Metrics, EqualErrorRateMatchesHandWorkedCases) {
  const std::vector<EerCase> cases = {
      {"interval from t1", {2, 5, 6, 7, 8}, {1, 3, 4, 6}, 0.225, 0.20, 0.25, 5, 6},
      {"curves cross at a score", {10, 20, 30, 40}, {5, 15, 25, 35}, 0.5, 0.5, 0.5, 25, 25},
      {"interval from t2", {3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5}, 0.225, 0.20, 0.25, 4, 5},
      {"separated", {50, 60, 70}, {10, 20, 30}, 0.0, 0.0, 0.0, 50, 50},
  };
  for (const EerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EqualErrorRate e = ScoreSet(c.genuine, c.impostor).equalErrorRate();
    ASSERT_TRUE(e.valid);
    EXPECT_DOUBLE_EQ(c.eer, e.eer);
    EXPECT_DOUBLE_EQ(c.low, e.low);
    EXPECT_DOUBLE_EQ(c.high, e.high);
    EXPECT_DOUBLE_EQ(c.t1, e.t1.threshold);
    EXPECT_DOUBLE_EQ(c.t2, e.t2.threshold);
  }
}

TEST(Metrics, EqualErrorRateNeedsBothLists) {
  EXPECT_FALSE(ScoreSet({1, 2}, {}).equalErrorRate().valid);
  EXPECT_FALSE(ScoreSet({}, {1, 2}).equalErrorRate().valid);
}

// Integer scores: every real threshold behaves like the next integer, so a
// scan over all integers is the definition itself.
TEST(Metrics, EqualErrorRateAgreesWithThresholdScan) {
  std::uint32_t state = 12345;
  auto rnd = [&state](int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<double> g, i;
    const int ng = 1 + rnd(40), ni = 1 + rnd(60);
    for (int k = 0; k < ng; ++k) g.push_back(20 + rnd(60));
    for (int k = 0; k < ni; ++k) i.push_back(rnd(50));
    const ScoreSet set(g, i);
    double t1fmr = 0, t1fnmr = 0, t2fmr = 0, t2fnmr = 0;
    bool haveT2 = false;
    for (int t = -1; t <= 101; ++t) {
      const double fmr = std::count_if(i.begin(), i.end(), [t](double s) { return s >= t; }) / double(ni);
      const double fnmr = std::count_if(g.begin(), g.end(), [t](double s) { return s < t; }) / double(ng);
      if (fnmr <= fmr) t1fmr = fmr, t1fnmr = fnmr;
      if (!haveT2 && fnmr >= fmr) t2fmr = fmr, t2fnmr = fnmr, haveT2 = true;
    }
    const bool first = t1fnmr + t1fmr <= t2fmr + t2fnmr;
    const double low = first ? t1fnmr : t2fmr, high = first ? t1fmr : t2fnmr;
    const EqualErrorRate e = set.equalErrorRate();
    ASSERT_NEAR(low, e.low, 1e-12) << "trial " << trial;
    ASSERT_NEAR(high, e.high, 1e-12) << "trial " << trial;
    ASSERT_LE(e.low, e.high + 1e-12);
  }
}

TEST(Metrics, LowestFnmrAtFixedFmr) {
  // 200 impostors 0..199 and genuine scores 150..249.
  std::vector<double> g, i;
  for (int s = 0; s < 200; ++s) i.push_back(s);
  for (int s = 150; s < 250; ++s) g.push_back(s);
  const ScoreSet set(g, i);
  // FMR <= 1% allows 2 impostors at or above t: t = 198, FNMR = 48/100.
  const ErrorRates fmr100 = set.lowestFnmrAtFmr(0.01);
  EXPECT_DOUBLE_EQ(198, fmr100.threshold);
  EXPECT_DOUBLE_EQ(0.01, fmr100.fmr);
  EXPECT_DOUBLE_EQ(0.48, fmr100.fnmr);
  // FMR <= 0.1% and zero FMR both need t = 200: FNMR = 50/100.
  EXPECT_DOUBLE_EQ(0.5, set.lowestFnmrAtFmr(0.001).fnmr);
  const ErrorRates zero = set.lowestFnmrAtFmr(0.0);
  EXPECT_DOUBLE_EQ(200, zero.threshold);
  EXPECT_DOUBLE_EQ(0.0, zero.fmr);
  EXPECT_DOUBLE_EQ(0.5, zero.fnmr);
}

TEST(Metrics, RatesAtThresholdCountTiesAsMatches) {
  const ScoreSet set({10, 20, 30}, {5, 10, 15});
  const ErrorRates r = set.ratesAt(10);
  EXPECT_DOUBLE_EQ(2.0 / 3.0, r.fmr);  // 10 and 15 match
  EXPECT_DOUBLE_EQ(0.0, r.fnmr);       // 10 matches
}

TEST(Metrics, QuantileInterpolatesBetweenRanks) {
  const std::vector<double> v = {1, 2, 3, 4, 5};
  EXPECT_DOUBLE_EQ(1, quantile(v, 0.0));
  EXPECT_DOUBLE_EQ(3, quantile(v, 0.5));
  EXPECT_DOUBLE_EQ(5, quantile(v, 1.0));
  EXPECT_DOUBLE_EQ(1.4, quantile(v, 0.1));
  EXPECT_DOUBLE_EQ(0, quantile({}, 0.5));
  EXPECT_DOUBLE_EQ(7, quantile({7}, 0.3));
}

// 10 fingers x 8 impressions, as in the FVC sets: 10 x 28 genuine pairs; 45
// impostor pairs under fvc; C(80, 2) - 280 = 2880 under all.
TEST(FvcProtocol, PairCountsOfAnFvcSet) {
  std::vector<SampleId> ids;
  for (int f = 101; f <= 110; ++f) {
    for (int i = 1; i <= 8; ++i) ids.push_back({f, i});
  }
  for (bool all : {false, true}) {
    const std::vector<ComparisonPair> pairs = fvcPairs(ids, all);
    int genuine = 0, impostor = 0;
    for (const ComparisonPair& p : pairs) {
      ASSERT_GT(p.probe, p.gallery);
      EXPECT_EQ(p.genuine, ids[p.probe].finger == ids[p.gallery].finger);
      if (!all && !p.genuine) {
        EXPECT_TRUE(ids[p.probe].impression == 1 && ids[p.gallery].impression == 1);
      }
      ++(p.genuine ? genuine : impostor);
    }
    EXPECT_EQ(280, genuine);
    EXPECT_EQ(all ? 2880 : 45, impostor);
  }
}

}  // namespace
}  // namespace ridgel::eval
