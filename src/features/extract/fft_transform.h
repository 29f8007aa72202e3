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

// In-place complex transforms of one length and direction, unscaled: of one
// array, and of all rows or all columns of a square block. Plans are made
// once per length and direction, under a process-wide lock (the planner is
// not thread-safe), and live until the process ends; executing them is
// thread-safe, so contexts may transform at the same time. Blocks aligned
// as a ComplexMatrix's take the vectorised plans, any other the general ones.
class FftPlan {
 public:
  // The plans for `length` (at least 1) and `direction` (kFftForward or
  // kFftBackward). Throws std::invalid_argument for other values and
  // std::bad_alloc when the plans cannot be made.
  static const FftPlan& get(int length, int direction);

  int length() const { return length_; }
  int direction() const { return direction_; }
  // Transforms length() elements at data in place.
  void execute(std::complex<double>* data) const;
  // Transforms each of the length() rows of a length() x length() block,
  // rows back to back.
  void executeRows(std::complex<double>* block) const;
  // Transforms each of the length() columns of such a block.
  void executeColumns(std::complex<double>* block) const;

  FftPlan(const FftPlan&) = delete;
  FftPlan& operator=(const FftPlan&) = delete;

 private:
  // One transform shape planned for aligned and for any data; fftw_plan
  // values, kept opaque here.
  struct PlanPair {
    void* aligned = nullptr;
    void* unaligned = nullptr;
  };

  FftPlan(int length, int direction);
  static void run(const PlanPair& plans, std::complex<double>* data);

  int length_;
  int direction_;
  PlanPair single_;
  PlanPair rows_;
  PlanPair columns_;
};

// sqrt(re^2 + im^2).
double spectrumMagnitude(const std::complex<double>& z);

// Two-dimensional transform of a square matrix in place: every row, then
// every column, each a one-dimensional transform of the plan's length.
// Forward results are divided by the length after each pass (1 / n^2 in
// all); backward results are not scaled.
// Returns false, changing nothing, when the matrix is not square or the
// plan's length differs from its side.
bool fft2d(ComplexMatrix& m, const FftPlan& plan);

// Replaces a square window by the magnitudes of its forward two-dimensional
// transform (scaled by 1 / n^2). False, changing nothing, when the window is
// not square or `forward` is not a forward plan of its side.
bool magnitudeSpectrum(DoubleMatrix& window, const FftPlan& forward);

}  // namespace ridgel
