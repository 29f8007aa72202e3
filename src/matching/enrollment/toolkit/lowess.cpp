// LOWESS smoother (Cleveland, 1979), in the form of its published reference
// routine: tricube neighbourhood weights, a local linear fit, optional
// bisquare robustness passes.
#include "matching/enrollment/toolkit/lowess.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {

// h is the larger distance from xs to either window end. Weights start at left and continue past
// right while points lie within 0.999 h. The scan stops at the first point beyond that reach on
// the right of xs.
int32_t lowessPoint(const double* x, const double* y, int32_t n, double xs, double* value, int32_t left,
                    int32_t right, double* weights, int32_t useRobustness, const double* robustnessWeights) {
  if (x == nullptr || y == nullptr || value == nullptr || weights == nullptr || n < 1 || left < 0 ||
      right >= n || left > right || (useRobustness != 0 && robustnessWeights == nullptr)) {
    return 0;
  }
  // The full x range, used only to decide whether the local slope can be fitted.
  const double range = x[n - 1] - x[0];
  const double h = std::max(xs - x[left], x[right] - xs);
  const double h9 = 0.999 * h;
  const double h1 = 0.001 * h;
  double sum = 0.0;
  int32_t j = left;
  for (; j < n; ++j) {
    weights[j] = 0.0;
    const double r = std::fabs(x[j] - xs);
    if (r <= h9) {
      if (r <= h1) {
        // Points within 0.001 h count fully. Otherwise the tricube applies: h = 10, r = 5 gives q
        // = 0.5, t = 0.875, weight about 0.67.
        weights[j] = 1.0;
      } else {
        const double q = r / h;
        const double t = 1.0 - q * q * q;
        weights[j] = t * t * t;
      }
      if (useRobustness != 0) weights[j] *= robustnessWeights[j];
      sum += weights[j];
    } else if (x[j] > xs) {
      break;
    }
  }
  // Weights are valid only for left..last.
  const int32_t last = j - 1;
  // This happens, for example, when every robustness weight in reach is 0; the caller then falls
  // back to y.
  if (sum <= 0.0) return 0;
  for (j = left; j <= last; ++j) weights[j] /= sum;
  // With h = 0 all weighted points sit at xs, and the weighted mean is the fit. Otherwise a is the
  // weighted mean of x and c the weighted spread. Each weight becomes w(1 + b(x - a)) with b = (xs
  // - a) / c, so summing weight * y gives the local line evaluated at xs.
  if (h > 0.0) {
    double a = 0.0;
    for (j = left; j <= last; ++j) a += weights[j] * x[j];
    double b = xs - a;
    double c = 0.0;
    for (j = left; j <= last; ++j) c += weights[j] * (x[j] - a) * (x[j] - a);
    // When the spread is under 0.001 of the full range, the slope is left out and the result stays
    // a weighted mean.
    if (std::sqrt(c) > 0.001 * range) {
      b /= c;
      for (j = left; j <= last; ++j) weights[j] *= b * (x[j] - a) + 1.0;
    }
  }
  double fitted = 0.0;
  for (j = left; j <= last; ++j) fitted += weights[j] * y[j];
  *value = fitted;
  return 1;
}

namespace {

// Bisquare robustness weights from the residuals' six-fold median. False,
// with the weights unchanged, when that median is effectively zero against
// the mean residual: the fit is then as robust as it gets.
bool updateRobustnessWeights(const double* residuals, int32_t n, double* robustnessWeights) {
  // A copy, because nth_element reorders it.
  std::vector<double> magnitudes(residuals, residuals + n);
  double meanMagnitude = 0.0;
  for (double& m : magnitudes) {
    m = std::fabs(m);
    meanMagnitude += m / n;
  }
  const size_t half = static_cast<size_t>(n) / 2;
  std::nth_element(magnitudes.begin(), magnitudes.begin() + half, magnitudes.end());
  double median = magnitudes[half];
  // For even n, the median is the mean of the element at half and the largest below it. For
  // magnitudes 1, 2, 3, 4: half = 2, so 3 and 2 give 2.5.
  if (n % 2 == 0) {
    const double lower = *std::max_element(magnitudes.begin(), magnitudes.begin() + half);
    median = 0.5 * (median + lower);
  }
  const double cmad = 6.0 * median;
  if (cmad < 1e-7 * meanMagnitude) return false;
  const double c9 = 0.999 * cmad;
  const double c1 = 0.001 * cmad;
  for (int32_t i = 0; i < n; ++i) {
    const double r = std::fabs(residuals[i]);
    if (r <= c1) {
      robustnessWeights[i] = 1.0;
    } else if (r <= c9) {
      const double q = r / cmad;
      // Bisquare weight: r = cmad / 2 gives (1 - 0.25)^2 = 0.5625. Residuals beyond 0.999 cmad get
      // 0.
      robustnessWeights[i] = (1.0 - q * q) * (1.0 - q * q);
    } else {
      robustnessWeights[i] = 0.0;
    }
  }
  return true;
}

}  // namespace

int32_t lowessSmooth(const double* x, const double* y, int32_t n, double f, int32_t iterations,
                     double delta, double* smoothed, double* robustnessWeights, double* residuals) {
  return toolkit_detail::unlessOutOfMemory<int32_t>(0, [&]() -> int32_t {
    if (x == nullptr || y == nullptr || smoothed == nullptr || robustnessWeights == nullptr ||
        residuals == nullptr || n < 1 || iterations < 0 || !std::isfinite(f) || !(delta >= 0.0)) {
      return 0;
    }
    // Pass 0 is unweighted, since lowessPoint ignores these weights then. Later passes use them.
    for (int32_t j = 0; j < n; ++j) robustnessWeights[j] = 1.0;
    if (n < 2) {
      smoothed[0] = y[0];
      residuals[0] = 0.0;
      return 1;
    }
    // The !(>= 2) test also catches NaN spans. For example, f = 0.3 with n = 20 gives 6 points,
    // and with n = 5 it gives 1.5, raised to 2.
    double span = f * n;
    if (!(span >= 2.0)) span = 2.0;
    const int32_t ns = span >= n ? n : static_cast<int32_t>(span);
    for (int32_t pass = 0; pass <= iterations; ++pass) {
      int32_t left = 0;
      int32_t right = ns - 1;
      int32_t last = -1;
      int32_t i = 0;
      for (;;) {
        // Move the window right while the point beyond it is nearer to x[i].
        while (right < n - 1 && x[i] - x[left] > x[right + 1] - x[i]) {
          ++left;
          ++right;
        }
        // residuals serves as the weights' scratch until the pass ends.
        if (!lowessPoint(x, y, n, x[i], &smoothed[i], left, right, residuals, pass > 0 ? 1 : 0,
                         robustnessWeights)) {
          smoothed[i] = y[i];
        }
        // Points between the last fit and i were skipped within delta. They are linearly
        // interpolated between those two fits.
        if (last < i - 1) {  // points skipped within delta: interpolate
          const double denominator = x[i] - x[last];
          for (int32_t j = last + 1; j < i; ++j) {
            const double alpha = (x[j] - x[last]) / denominator;
            smoothed[j] = alpha * smoothed[i] + (1.0 - alpha) * smoothed[last];
          }
        }
        last = i;
        const double cut = x[last] + delta;
        // Points within delta of the last fit are skipped. Points with exactly the same x copy its
        // value and advance last.
        for (i = last + 1; i < n; ++i) {
          if (x[i] > cut) break;
          if (x[i] == x[last]) {
            smoothed[i] = smoothed[last];
            last = i;
          }
        }
        // i stopped at the first point beyond the cut. The next fit goes to the last point still
        // within the cut, or to last + 1 when none lies between.
        i = std::max(last + 1, i - 1);
        if (last >= n - 1) break;
      }
      // Residuals replace the scratch weights only once the pass is finished.
      for (int32_t j = 0; j < n; ++j) residuals[j] = y[j] - smoothed[j];
      // Stops after the requested number of robustness passes, or early when the weights cannot be
      // updated.
      if (pass == iterations || !updateRobustnessWeights(residuals, n, robustnessWeights)) break;
    }
    return 1;
  });
}

}  // namespace ridgel
