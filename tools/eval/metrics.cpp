// Error rates, FVC equal error rate and quantiles over score lists.
#include "eval/metrics.h"

#include <algorithm>
#include <cmath>

namespace ridgel::eval {

namespace {

// Tolerance for comparing rates that are ratios of counts.
constexpr double kRateEpsilon = 1e-12;

// Gives the FMR at t: lower_bound finds the first score >= t. For {10,20,20,30} and t=20, it lands
// on index 1, giving 3/4.
double shareAtOrAbove(const std::vector<double>& sorted, double t) {
  if (sorted.empty()) return 0.0;
  const auto first = std::lower_bound(sorted.begin(), sorted.end(), t);
  return static_cast<double>(sorted.end() - first) / static_cast<double>(sorted.size());
}

// The complement of shareAtOrAbove, giving FNMR. The same example gives 1/4.
double shareBelow(const std::vector<double>& sorted, double t) {
  if (sorted.empty()) return 0.0;
  const auto first = std::lower_bound(sorted.begin(), sorted.end(), t);
  return static_cast<double>(first - sorted.begin()) / static_cast<double>(sorted.size());
}

}  // namespace

// Sorting once lets each rate query use binary searches.
ScoreSet::ScoreSet(std::vector<double> genuine, std::vector<double> impostor)
    : genuine_(std::move(genuine)), impostor_(std::move(impostor)) {
  std::sort(genuine_.begin(), genuine_.end());
  std::sort(impostor_.begin(), impostor_.end());
}

ErrorRates ScoreSet::ratesAt(double threshold) const {
  ErrorRates r;
  r.threshold = threshold;
  r.fmr = shareAtOrAbove(impostor_, threshold);
  r.fnmr = shareBelow(genuine_, threshold);
  return r;
}

// Merging two sorted lists keeps them sorted, and unique then drops repeats. The last entry is one
// above the top score, where FMR is 0 and FNMR is 1. With both lists empty the result is {0}.
std::vector<double> ScoreSet::candidateThresholds() const {
  std::vector<double> all;
  all.reserve(genuine_.size() + impostor_.size() + 1);
  std::merge(genuine_.begin(), genuine_.end(), impostor_.begin(), impostor_.end(),
             std::back_inserter(all));
  all.erase(std::unique(all.begin(), all.end()), all.end());
  all.push_back(all.empty() ? 0.0 : all.back() + 1.0);
  return all;
}

EqualErrorRate ScoreSet::equalErrorRate() const {
  EqualErrorRate e;
  if (genuine_.empty() || impostor_.empty()) return e;
  // FNMR rises and FMR falls with the threshold, so the thresholds where
  // FNMR <= FMR form a prefix and those where FNMR >= FMR a suffix.
  bool haveT2 = false;
  // t1 is overwritten each time its condition holds, so it ends at the largest such threshold; t2
  // keeps only the first. For genuine {50,60} and impostor {10,50}, t1 is 50 (FNMR 0, FMR 0.5) and
  // t2 is 60 (FMR 0, FNMR 0.5). The sums tie at 0.5, so low is 0, high is 0.5 and the eer is 0.25.
  for (double t : candidateThresholds()) {
    const ErrorRates r = ratesAt(t);
    if (r.fnmr <= r.fmr + kRateEpsilon) e.t1 = r;
    if (!haveT2 && r.fnmr + kRateEpsilon >= r.fmr) {
      e.t2 = r;
      haveT2 = true;
    }
  }
  if (e.t1.fnmr + e.t1.fmr <= e.t2.fmr + e.t2.fnmr + kRateEpsilon) {
    e.low = e.t1.fnmr;
    e.high = e.t1.fmr;
  } else {
    e.low = e.t2.fmr;
    e.high = e.t2.fnmr;
  }
  e.eer = (e.low + e.high) / 2.0;
  e.valid = true;
  return e;
}

// Thresholds rise and FMR never rises with them, so the first threshold meeting the target is the
// lowest one, which also gives the lowest FNMR. The last candidate matches nothing, so the
// fallback is reached only when maxFmr is below -kRateEpsilon.
ErrorRates ScoreSet::lowestFnmrAtFmr(double maxFmr) const {
  const std::vector<double> thresholds = candidateThresholds();
  for (double t : thresholds) {
    const ErrorRates r = ratesAt(t);
    if (r.fmr <= maxFmr + kRateEpsilon) return r;
  }
  return ratesAt(thresholds.back());
}

// For {10,20,30,40} and q=0.5, pos is 1.5, so the result is 20 + 10 × 0.5 = 25. At q=1, above is
// clamped to the last index.
double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  q = std::clamp(q, 0.0, 1.0);
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(pos));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double frac = pos - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * frac;
}

}  // namespace ridgel::eval
