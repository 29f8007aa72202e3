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

// Plans are made without measuring (the arrays are not touched). The
// aligned form may use vector instructions on data aligned like an
// fftw_malloc block; the other runs on any alignment.
constexpr unsigned kAlignedFlags = FFTW_ESTIMATE;
constexpr unsigned kUnalignedFlags = FFTW_ESTIMATE | FFTW_UNALIGNED;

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

// `count` transforms of `length` points, `stride` apart within one
// transform and `distance` apart from one transform to the next, in place
// on scratch. Called under the planner lock.
fftw_plan makePlan(int length, int count, int stride, int distance, int sign, unsigned flags,
                   fftw_complex* scratch) {
  const fftw_plan plan = fftw_plan_many_dft(1, &length, count, scratch, nullptr, stride, distance,
                                            scratch, nullptr, stride, distance, sign, flags);
  if (plan == nullptr) throw std::bad_alloc();
  return plan;
}

}  // namespace

FftPlan::FftPlan(int length, int direction) : length_(length), direction_(direction) {
  // Called under the planner lock. The scratch block holds length x length
  // elements and is aligned as fftw_malloc aligns.
  const std::size_t n = static_cast<std::size_t>(length);
  fftw_complex* scratch = fftw_alloc_complex(n * n);
  if (scratch == nullptr) throw std::bad_alloc();
  const int sign = direction == kFftForward ? FFTW_FORWARD : FFTW_BACKWARD;
  try {
    for (const bool aligned : {true, false}) {
      const unsigned flags = aligned ? kAlignedFlags : kUnalignedFlags;
      (aligned ? single_.aligned : single_.unaligned) =
          makePlan(length, 1, 1, length, sign, flags, scratch);
      (aligned ? rows_.aligned : rows_.unaligned) =
          makePlan(length, length, 1, length, sign, flags, scratch);
      (aligned ? columns_.aligned : columns_.unaligned) =
          makePlan(length, length, length, 1, sign, flags, scratch);
    }
  } catch (...) {
    fftw_free(scratch);
    throw;
  }
  fftw_free(scratch);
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

void FftPlan::run(const PlanPair& plans, std::complex<double>* data) {
  // New-array execution needs the alignment the plan was made for.
  const bool aligned = fftw_alignment_of(reinterpret_cast<double*>(data)) == 0;
  const auto plan = static_cast<fftw_plan>(aligned ? plans.aligned : plans.unaligned);
  fftw_execute_dft(plan, asFftw(data), asFftw(data));
}

void FftPlan::execute(std::complex<double>* data) const { run(single_, data); }

void FftPlan::executeRows(std::complex<double>* block) const { run(rows_, block); }

void FftPlan::executeColumns(std::complex<double>* block) const { run(columns_, block); }

double spectrumMagnitude(const std::complex<double>& z) {
  return std::sqrt(z.real() * z.real() + z.imag() * z.imag());
}

bool fft2d(ComplexMatrix& m, const FftPlan& plan) {
  const int n = m.width();
  if (m.height() != n || plan.length() != n) return false;
  const bool scale = plan.direction() == kFftForward;
  const double inverseLength = 1.0 / n;
  const std::size_t count = static_cast<std::size_t>(n) * n;
  for (const bool rows : {true, false}) {
    if (rows) {
      plan.executeRows(m.data());
    } else {
      plan.executeColumns(m.data());
    }
    if (scale) {
      std::complex<double>* e = m.data();
      for (std::size_t i = 0; i < count; ++i) e[i] *= inverseLength;
    }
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
