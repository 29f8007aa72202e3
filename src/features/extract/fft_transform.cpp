// FFTW plans shared by the process, and the two-dimensional transforms of
// the FFT enhancement built on them.
#include "features/extract/fft_transform.h"

#include <fftw3.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace ridgel {

namespace {

// Plans are made without measuring (the arrays are not touched) and may run
// on any alignment, since every window row is executed through the
// new-array interface.
constexpr unsigned kPlanFlags = FFTW_ESTIMATE | FFTW_UNALIGNED;

fftw_complex* asFftw(std::complex<double>* data) {
  // std::complex<double> has the layout of double[2], as fftw_complex.
  return reinterpret_cast<fftw_complex*>(data);
}

std::mutex& plannerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Plans by (length, direction). Built on first use and never destroyed:
// plans stay valid for threads still transforming while the process ends.
std::map<std::pair<int, int>, FftPlan*>& planTable() {
  static auto* table = new std::map<std::pair<int, int>, FftPlan*>();
  return *table;
}

}  // namespace

FftPlan::FftPlan(int length, int direction) : length_(length), direction_(direction) {
  // Called under the planner lock.
  fftw_complex* scratch = fftw_alloc_complex(static_cast<std::size_t>(length));
  if (scratch == nullptr) throw std::bad_alloc();
  plan_ = fftw_plan_dft_1d(length, scratch, scratch,
                           direction == kFftForward ? FFTW_FORWARD : FFTW_BACKWARD, kPlanFlags);
  fftw_free(scratch);
  if (plan_ == nullptr) throw std::bad_alloc();
}

const FftPlan& FftPlan::get(int length, int direction) {
  if (length < 1 || (direction != kFftForward && direction != kFftBackward)) {
    throw std::invalid_argument("FftPlan: length must be positive, direction -1 or +1");
  }
  std::lock_guard<std::mutex> lock(plannerMutex());
  FftPlan*& slot = planTable()[{length, direction}];
  if (slot == nullptr) slot = new FftPlan(length, direction);
  return *slot;
}

void FftPlan::execute(std::complex<double>* data) const {
  fftw_execute_dft(static_cast<fftw_plan>(plan_), asFftw(data), asFftw(data));
}

double spectrumMagnitude(const std::complex<double>& z) {
  return std::sqrt(z.real() * z.real() + z.imag() * z.imag());
}

bool fft2d(ComplexMatrix& m, const FftPlan& plan) {
  const int n = m.width();
  if (m.height() != n || plan.length() != n) return false;
  const bool scale = plan.direction() == kFftForward;
  const double inverseLength = 1.0 / n;
  // Rows, then the columns as the rows of the transposed matrix.
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < n; ++y) {
      std::complex<double>* r = m.row(y);
      plan.execute(r);
      if (scale) {
        for (int x = 0; x < n; ++x) r[x] *= inverseLength;
      }
    }
    m.transposeInPlace();
  }
  return true;
}

bool magnitudeSpectrum(DoubleMatrix& window, const FftPlan& forward) {
  const int n = window.width();
  if (window.height() != n || forward.length() != n || forward.direction() != kFftForward) {
    return false;
  }
  ComplexMatrix spectrum(n, n);
  for (int y = 0; y < n; ++y) {
    const double* src = window.row(y);
    std::complex<double>* dst = spectrum.row(y);
    for (int x = 0; x < n; ++x) dst[x] = {src[x], 0.0};
  }
  fft2d(spectrum, forward);
  for (int y = 0; y < n; ++y) {
    const std::complex<double>* src = spectrum.row(y);
    double* dst = window.row(y);
    for (int x = 0; x < n; ++x) dst[x] = spectrumMagnitude(src[x]);
  }
  return true;
}

}  // namespace ridgel
