// Discrete Fourier transforms of the FFT enhancement: one-dimensional plans
// shared by the whole process, the two-dimensional transform of a square
// window and its magnitude spectrum.
#pragma once

#include <complex>

#include "features/image/complex_matrix.h"
#include "features/image/double_matrix.h"

namespace ridgel {

// Transform directions, with the sign of the exponent.
constexpr int kFftForward = -1;
constexpr int kFftBackward = 1;

// An in-place complex transform of one length and direction, unscaled.
// Plans are made once per length and direction, under a process-wide lock
// (the planner is not thread-safe), and live until the process ends; using
// a plan is thread-safe, so contexts may transform at the same time.
class FftPlan {
 public:
  // The plan for `length` (at least 1) and `direction` (kFftForward or
  // kFftBackward). Throws std::invalid_argument for other values and
  // std::bad_alloc when the plan cannot be made.
  static const FftPlan& get(int length, int direction);

  int length() const { return length_; }
  int direction() const { return direction_; }
  // Transforms length() elements at data in place.
  void execute(std::complex<double>* data) const;

  FftPlan(const FftPlan&) = delete;
  FftPlan& operator=(const FftPlan&) = delete;

 private:
  FftPlan(int length, int direction);

  int length_;
  int direction_;
  void* plan_;  // fftw_plan
};

// sqrt(re^2 + im^2).
double spectrumMagnitude(const std::complex<double>& z);

// Two-dimensional transform of a square matrix in place: every row, then
// every column. Forward results are divided by the length after each
// one-dimensional pass (1 / n^2 in all); backward results are not scaled.
// Returns false, changing nothing, when the matrix is not square or the
// plan's length differs from its side.
bool fft2d(ComplexMatrix& m, const FftPlan& plan);

// Replaces a square window by the magnitudes of its forward two-dimensional
// transform (scaled by 1 / n^2). False, changing nothing, when the window is
// not square or `forward` is not a forward plan of its side.
bool magnitudeSpectrum(DoubleMatrix& window, const FftPlan& forward);

}  // namespace ridgel
