// Error rates of a biometric comparator from its genuine and impostor score
// lists (higher score = more similar, a pair matches when score >= threshold):
// the equal error rate with its FVC interval, FNMR at fixed FMR targets, and
// quantiles. Plain computations, no dependency on the library.
#pragma once

#include <cstddef>
#include <vector>

namespace ridgel::eval {

// Error rates at one threshold t: FMR = share of impostor scores >= t,
// FNMR = share of genuine scores < t.
struct ErrorRates {
  double threshold = 0.0;
  double fmr = 0.0;
  double fnmr = 0.0;
};

// The equal error rate as the FVC competitions define it. With
//   t1 = the largest threshold where FNMR(t) <= FMR(t),
//   t2 = the smallest threshold where FNMR(t) >= FMR(t),
// the interval [low, high] is [FNMR(t1), FMR(t1)] when
// FNMR(t1) + FMR(t1) <= FMR(t2) + FNMR(t2), else [FMR(t2), FNMR(t2)];
// eer = (low + high) / 2. valid is false when a score list is empty.
struct EqualErrorRate {
  bool valid = false;
  double eer = 0.0;
  double low = 0.0;
  double high = 0.0;
  ErrorRates t1;
  ErrorRates t2;
};

// The scores sorted once, for repeated rate queries.
class ScoreSet {
 public:
  ScoreSet(std::vector<double> genuine, std::vector<double> impostor);

  std::size_t genuineCount() const { return genuine_.size(); }
  std::size_t impostorCount() const { return impostor_.size(); }

  ErrorRates ratesAt(double threshold) const;

  // Every threshold where a rate changes: each distinct score, and one above
  // the largest (where nothing matches), in ascending order.
  std::vector<double> candidateThresholds() const;

  EqualErrorRate equalErrorRate() const;

  // The lowest FNMR over the thresholds whose FMR is at most maxFmr
  // (FMR100: 0.01, FMR1000: 0.001, ZeroFMR: 0). The threshold is the
  // lowest one that reaches it. With no impostor scores the result is the
  // rates at the lowest threshold.
  ErrorRates lowestFnmrAtFmr(double maxFmr) const;

  const std::vector<double>& genuine() const { return genuine_; }
  const std::vector<double>& impostor() const { return impostor_; }

 private:
  std::vector<double> genuine_;   // ascending
  std::vector<double> impostor_;  // ascending
};

// The q-quantile (0..1) of an ascending list by linear interpolation between
// the closest ranks; 0 for an empty list.
double quantile(const std::vector<double>& sorted, double q);

}  // namespace ridgel::eval
