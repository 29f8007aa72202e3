// LOWESS: locally weighted scatterplot smoothing with tricube weights and
// optional bisquare robustness iterations. x must be sorted ascending.
#pragma once

#include <cstdint>

namespace ridgel {

// Smooths y against x (n points) with a neighbourhood of truncate(f * n)
// points (at least 2, at most n). Points closer than delta to the last
// fitted one are interpolated instead of fitted (delta 0 fits every point;
// equal x values share one fit). smoothed, robustnessWeights and residuals
// each hold n values. 1, or 0 for unusable arguments.
int32_t lowessSmooth(const double* x, const double* y, int32_t n, double f, int32_t iterations,
                     double delta, double* smoothed, double* robustnessWeights, double* residuals);
// One locally weighted linear fit at xs over the window left..right (0-based,
// inclusive; points past right still count while they lie within the
// window's reach). weights (n values) is scratch. Returns 1 with the fitted
// value in *value, or 0 when no point gets weight.
int32_t lowessPoint(const double* x, const double* y, int32_t n, double xs, double* value, int32_t left,
                    int32_t right, double* weights, int32_t useRobustness, const double* robustnessWeights);

}  // namespace ridgel
