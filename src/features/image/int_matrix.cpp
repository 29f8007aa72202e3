// IntMatrix construction, dumps, neighbour access, convolution, quarter
// turns and gradient magnitudes.
#include "features/image/int_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ridgel {

namespace {

constexpr int64_t kClampMax = 255;

int32_t clampToByteRange(double v) {
  // Truncates toward zero, then clamps: 12.9 becomes 12, 300.7 becomes 255, and -3.5 becomes 0.
  return static_cast<int32_t>(std::clamp(std::trunc(v), 0.0, static_cast<double>(kClampMax)));
}

}  // namespace

IntMatrix::IntMatrix(int width, int height)
    : width_(width), height_(height), elements_(matrixArea(width, height, sizeof(int32_t))) {}

IntMatrix::IntMatrix(int width, int height, int32_t value)
    : width_(width),
      height_(height),
      elements_(matrixArea(width, height, sizeof(int32_t)), value) {}

void IntMatrix::fill(int32_t value) { std::fill(elements_.begin(), elements_.end(), value); }

// As in DoubleMatrix::dumpText, a failing fclose also gives false.
bool IntMatrix::dumpText(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (int y = 0; y < height_; ++y) {
    const int32_t* r = row(y);
    for (int x = 0; x < width_; ++x) std::fprintf(f, "%4d ", static_cast<int>(r[x]));
    std::fputc('\n', f);
  }
  return std::fclose(f) == 0;
}

bool IntMatrix::neighbourInside(int direction, PackedPoint p) const {
  return ridgel::neighbourInside(width_, height_, direction, p);
}

PackedPoint IntMatrix::neighbourPoint(int direction, PackedPoint p) const {
  return ridgel::neighbourPoint(direction, p);
}

int32_t IntMatrix::neighbourValue(int direction, PackedPoint p) const {
  // The bounds check comes first, so at is only reached for a neighbour inside the matrix.
  if (!neighbourInside(direction, p)) return 0;
  const PackedPoint n = ridgel::neighbourPoint(direction, p);
  return at(packedX(n), packedY(n));
}

void IntMatrix::convolve(const IntMatrix& kernel) {
  // Sums read from this untouched copy, so elements already overwritten in this pass never feed
  // later sums.
  const IntMatrix source(*this);
  const int halfW = kernel.width() / 2;
  // Integer halves centre the kernel: a 3 x 3 kernel reaches one element each way, and a 4-wide
  // one reaches two left and one right.
  const int halfH = kernel.height() / 2;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      int64_t sum = 0;
      for (int ky = 0; ky < kernel.height(); ++ky) {
        const int sy = y + ky - halfH;
        if (sy < 0 || sy >= height_) continue;
        const int32_t* src = source.row(sy);
        const int32_t* k = kernel.row(ky);
        for (int kx = 0; kx < kernel.width(); ++kx) {
          const int sx = x + kx - halfW;
          if (sx >= 0 && sx < width_) sum += static_cast<int64_t>(src[sx]) * k[kx];
        }
      }
      // Negative sums become 0 and large ones 255; the 64-bit sum keeps the product accumulation
      // from overflowing before the clamp.
      at(x, y) = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, kClampMax));
    }
  }
}

void IntMatrix::rotate90() {
  IntMatrix turned(height_, width_);
  for (int i = 0; i < turned.height(); ++i) {
    // With a 3 x 2 (width x height) source, turned is 2 x 3, and row i of turned is old column
    // width - 1 - i read top to bottom.
    for (int j = 0; j < turned.width(); ++j) turned.at(j, i) = at(width_ - 1 - i, j);
  }
  *this = std::move(turned);
}

bool IntMatrix::gradientMagnitude(const IntMatrix& kernel, int divisor) {
  // The divisor is checked before any copy or convolution, so a rejected call leaves the matrix
  // untouched.
  if (divisor <= 0) return false;
  IntMatrix gx(*this);
  gx.convolve(kernel);
  IntMatrix turned(kernel);
  turned.rotate90();
  IntMatrix gy(*this);
  gy.convolve(turned);
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    const double a = gx.elements_[i];
    const double b = gy.elements_[i];
    // Both components are already clamped to 0..255 by convolve, so the root before clamping is at
    // most sqrt(2 * 255^2 / divisor).
    elements_[i] = clampToByteRange(std::sqrt((a * a + b * b) / divisor));
  }
  return true;
}

void IntMatrix::gradientMagnitude4(const IntMatrix& kernel) {
  std::vector<double> sumSquares(elements_.size(), 0.0);
  IntMatrix turned(kernel);
  for (int k = 0; k < 4; ++k) {
    // The first pass uses the kernel as given, and passes 1 to 3 each add one more quarter turn,
    // giving four orientations.
    if (k > 0) turned.rotate90();
    IntMatrix g(*this);
    g.convolve(turned);
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      const double v = g.elements_[i];
      sumSquares[i] += v * v;
    }
  }
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    // Without a divisor, the sum of four clamped squares reaches 510 at most, which is clamped
    // back to 255.
    elements_[i] = clampToByteRange(std::sqrt(sumSquares[i]));
  }
}

}  // namespace ridgel
