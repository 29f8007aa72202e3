// DoubleMatrix construction, dumps, statistics and element-wise operations.
#include "features/image/double_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ridgel {

namespace {

// Divisors smaller than this in magnitude leave the dividend unchanged in
// dividedElementwise.
constexpr double kTinyDivisor = 1e-10;

}  // namespace

DoubleMatrix::DoubleMatrix(int width, int height)
    : width_(width), height_(height), elements_(matrixArea(width, height, sizeof(double))) {}

void DoubleMatrix::fill(double value) { std::fill(elements_.begin(), elements_.end(), value); }

void DoubleMatrix::divideBy(double value) {
  for (double& e : elements_) e /= value;
}

// The file is truncated on open; a failing fclose, which can report a late write error, also gives
// false.
bool DoubleMatrix::dumpText(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (int y = 0; y < height_; ++y) {
    const double* r = row(y);
    // "%8.4f" has no separator, so a value wider than eight characters runs into its neighbour.
    for (int x = 0; x < width_; ++x) std::fprintf(f, "%8.4f", r[x]);
    std::fputc('\n', f);
  }
  return std::fclose(f) == 0;
}

double DoubleMatrix::maxValue() const {
  if (elements_.empty()) return 0.0;
  return *std::max_element(elements_.begin(), elements_.end());
}

double DoubleMatrix::minValue() const {
  if (elements_.empty()) return 0.0;
  return *std::min_element(elements_.begin(), elements_.end());
}

double DoubleMatrix::mean() const {
  if (elements_.empty()) return 0.0;
  double sum = 0.0;
  for (double e : elements_) sum += e;
  // The sum runs in element order with no compensation.
  return sum / static_cast<double>(elements_.size());
}

double DoubleMatrix::stdDev() const {
  if (elements_.empty()) return 0.0;
  const double m = mean();
  double sum = 0.0;
  for (double e : elements_) sum += (e - m) * (e - m);
  // Divides by the element count, not count - 1, so this is the population deviation.
  return std::sqrt(sum / static_cast<double>(elements_.size()));
}

// x and y are written on every path and must not be null.
double DoubleMatrix::argMax(int* x, int* y) const {
  if (elements_.empty()) {
    *x = -1;
    *y = -1;
    return 0.0;
  }
  // max_element returns the first of several equal largest elements, which gives the row-major tie
  // rule.
  const auto best = std::max_element(elements_.begin(), elements_.end());
  const auto index = static_cast<std::size_t>(best - elements_.begin());
  *x = static_cast<int>(index % static_cast<std::size_t>(width_));
  *y = static_cast<int>(index / static_cast<std::size_t>(width_));
  return *best;
}

void DoubleMatrix::zeroDisc(double r) {
  // The centre uses integer halves: width 7 gives column 3, and width 8 gives column 4.
  const int cx = width_ / 2;
  const int cy = height_ / 2;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // The comparison is strict, so r <= 0 zeroes nothing, and an element exactly r away is kept.
      if (std::hypot(x - cx, y - cy) < r) at(x, y) = 0.0;
    }
  }
}

void DoubleMatrix::paste(const DoubleMatrix& other, int x, int y) {
  for (int oy = 0; oy < other.height_; ++oy) {
    // Sums are done in 64 bits so that a large offset plus oy cannot overflow int before clipping;
    // negative offsets clip the leading rows.
    const int64_t ty = static_cast<int64_t>(y) + oy;
    if (ty < 0 || ty >= height_) continue;
    for (int ox = 0; ox < other.width_; ++ox) {
      const int64_t tx = static_cast<int64_t>(x) + ox;
      if (tx >= 0 && tx < width_) at(static_cast<int>(tx), static_cast<int>(ty)) = other.at(ox, oy);
    }
  }
}

DoubleMatrix DoubleMatrix::divided(double value) const {
  // The copy keeps this matrix unchanged; divided and divideBy share one rule for zero divisors.
  DoubleMatrix out(*this);
  out.divideBy(value);
  return out;
}

DoubleMatrix DoubleMatrix::absolute() const {
  DoubleMatrix out(*this);
  for (double& e : out.elements_) e = std::fabs(e);
  return out;
}

DoubleMatrix DoubleMatrix::transposed() const {
  DoubleMatrix out(height_, width_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) out.at(y, x) = at(x, y);
  }
  return out;
}

std::optional<DoubleMatrix> DoubleMatrix::minus(const DoubleMatrix& other) const {
  if (!sameSize(other)) return std::nullopt;
  DoubleMatrix out(*this);
  for (std::size_t i = 0; i < elements_.size(); ++i) out.elements_[i] -= other.elements_[i];
  return out;
}

std::optional<DoubleMatrix> DoubleMatrix::plus(const DoubleMatrix& other) const {
  if (!sameSize(other)) return std::nullopt;
  DoubleMatrix out(*this);
  for (std::size_t i = 0; i < elements_.size(); ++i) out.elements_[i] += other.elements_[i];
  return out;
}

std::optional<DoubleMatrix> DoubleMatrix::dividedElementwise(const DoubleMatrix& other) const {
  if (!sameSize(other)) return std::nullopt;
  DoubleMatrix out(*this);
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    // A divisor of zero or below 1e-10 in magnitude keeps the dividend, so no infinities arise. A
    // NaN divisor also fails the >= test and keeps it.
    if (std::fabs(other.elements_[i]) >= kTinyDivisor) out.elements_[i] /= other.elements_[i];
  }
  return out;
}

std::optional<DoubleMatrix> DoubleMatrix::subMatrix(int x0, int x1, int y0, int y1) const {
  // The bounds rule and the half-open ranges match ByteImage::subImage.
  if (x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 > width_ || y1 > height_) return std::nullopt;
  DoubleMatrix out(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y) std::copy(row(y) + x0, row(y) + x1, out.row(y - y0));
  return out;
}

}  // namespace ridgel
