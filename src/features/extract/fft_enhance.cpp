// FFT segmentation and enhancement of the work image.
#include "features/extract/fft_enhance.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

#include "features/extract/fft_transform.h"
#include "features/image/complex_matrix.h"
#include "features/image/double_matrix.h"

namespace ridgel {

namespace {

constexpr uint8_t kForeground = 255;
constexpr uint8_t kBackground = 0;
// A window whose mean is not above this is foreground whatever its spectrum.
constexpr int kBrightMean = 60;
// A low frequency within this of the spectrum's peak makes the peak a low one.
constexpr double kPeakTolerance = 1.0;
// Value of window pixels outside the image in the enhancement.
constexpr double kOutsidePixel = 255.0;
// Starting values of the largest and smallest real part of a window.
constexpr double kStartHigh = 0.0;
constexpr double kStartLow = 10000000.0;
constexpr double kFullScale = 255.0;
constexpr double kSquareRootPower = 0.5;
// The mask is dilated by a square of this side before the enhancement.
constexpr int kMaskDilation = 11;

// Geometry of the sliding windows: blocks of `step` pixels, each at the
// centre of a window of `side` pixels that starts `margin` pixels before it.
struct WindowGeometry {
  int side;
  int step;
  int margin;

  explicit WindowGeometry(int window)
      : side(window), step(window / 4), margin((window - window / 4) / 2) {}
  bool valid() const { return side >= 4 && side % 4 == 0; }
};

int clampTo(int v, int last) { return v < 0 ? 0 : (v > last ? last : v); }

// Whether the spectrum's peak (DC excluded) lies at one of the eight lowest
// off-centre frequencies.
bool peaksAtLowFrequency(DoubleMatrix& spectrum) {
  const int n = spectrum.width();
  spectrum.at(0, 0) = 0.0;
  const double peak = spectrum.maxValue();
  const int low[8][2] = {{0, 1}, {1, 0}, {0, n - 1}, {n - 1, 0},
                         {0, 2}, {2, 0}, {0, n - 2}, {n - 2, 0}};
  for (const auto& f : low) {
    if (std::fabs(spectrum.at(f[1], f[0]) - peak) < kPeakTolerance) return true;
  }
  return false;
}

// Writes `value` over the block at (bx, by), clipped to the image.
void fillBlock(ByteImage& image, int bx, int by, int step, uint8_t value) {
  const int xEnd = std::min(bx + step, image.width());
  const int yEnd = std::min(by + step, image.height());
  for (int y = by; y < yEnd; ++y) std::fill(image.row(y) + bx, image.row(y) + xEnd, value);
}

}  // namespace

ByteImage segmentFft(const ByteImage& image, int window) {
  ByteImage mask(image.width(), image.height(), kForeground);
  const WindowGeometry g(window);
  if (!g.valid() || image.pixelCount() == 0) return mask;
  const FftPlan& forward = FftPlan::get(g.side, kFftForward);
  DoubleMatrix spectrum(g.side, g.side);
  const int area = g.side * g.side;
  for (int by = 0; by < image.height(); by += g.step) {
    for (int bx = 0; bx < image.width(); bx += g.step) {
      int sum = 0;
      for (int j = 0; j < g.side; ++j) {
        const uint8_t* src = image.row(clampTo(by - g.margin + j, image.height() - 1));
        double* dst = spectrum.row(j);
        for (int i = 0; i < g.side; ++i) {
          const uint8_t p = src[clampTo(bx - g.margin + i, image.width() - 1)];
          dst[i] = p;
          sum += p;
        }
      }
      const int mean = sum / area;
      magnitudeSpectrum(spectrum, forward);
      const bool background = peaksAtLowFrequency(spectrum) && mean > kBrightMean;
      fillBlock(mask, bx, by, g.step, background ? kBackground : kForeground);
    }
  }
  return mask;
}

ByteImage enhanceSpectrum(const ByteImage& image, int window, const ByteImage& mask,
                          double power) {
  ByteImage out(image);
  const WindowGeometry g(window);
  if (!g.valid() || image.pixelCount() == 0 || mask.width() != image.width() ||
      mask.height() != image.height()) {
    return out;
  }
  const FftPlan& forward = FftPlan::get(g.side, kFftForward);
  const FftPlan& backward = FftPlan::get(g.side, kFftBackward);
  const int minForeground = g.side * g.side / 3;
  // The square root is the same power, several times faster than pow.
  const auto raise = [power](double magnitude) {
    return power == kSquareRootPower ? std::sqrt(magnitude) : std::pow(magnitude, power);
  };
  ComplexMatrix w(g.side, g.side);
  for (int by = 0; by < image.height(); by += g.step) {
    for (int bx = 0; bx < image.width(); bx += g.step) {
      int foreground = 0;
      for (int j = 0; j < g.side; ++j) {
        const int y = by - g.margin + j;
        std::complex<double>* dst = w.row(j);
        for (int i = 0; i < g.side; ++i) {
          const int x = bx - g.margin + i;
          if (image.contains(x, y)) {
            dst[i] = {static_cast<double>(image.at(x, y)), 0.0};
            if (mask.at(x, y) == kForeground) ++foreground;
          } else {
            dst[i] = {kOutsidePixel, 0.0};
          }
        }
      }
      if (foreground < minForeground) continue;

      fft2d(w, forward);
      for (int j = 0; j < g.side; ++j) {
        std::complex<double>* r = w.row(j);
        for (int i = 0; i < g.side; ++i) r[i] *= raise(spectrumMagnitude(r[i]));
      }
      fft2d(w, backward);

      double hi = kStartHigh;
      double lo = kStartLow;
      for (int j = 0; j < g.side; ++j) {
        const std::complex<double>* r = w.row(j);
        for (int i = 0; i < g.side; ++i) {
          hi = std::max(hi, r[i].real());
          lo = std::min(lo, r[i].real());
        }
      }
      double range = hi - lo;
      if (range == 0.0) range = 1.0;

      const int xEnd = std::min(bx + g.step, image.width());
      const int yEnd = std::min(by + g.step, image.height());
      for (int y = by; y < yEnd; ++y) {
        const std::complex<double>* r = w.row(g.margin + y - by);
        uint8_t* dst = out.row(y);
        for (int x = bx; x < xEnd; ++x) {
          const double v = (r[g.margin + x - bx].real() - lo) / range * kFullScale;
          // NaN (from a non-finite power) and any overshoot stay in 0..255.
          dst[x] = static_cast<uint8_t>(v >= 0.0 ? std::min(v, kFullScale) : 0.0);
        }
      }
    }
  }
  return out;
}

std::vector<uint8_t> enhanceFft(uint8_t* image, int width, int height, double power) {
  ByteImage copy(width, height);
  copy.loadRows(image);
  ByteImage mask = segmentFft(copy, kFftWindow);
  mask.dilate(ByteImage(kMaskDilation, kMaskDilation, 1));
  const ByteImage enhanced = enhanceSpectrum(copy, kFftWindow, mask, power);
  enhanced.copyOut(image);
  return std::vector<uint8_t>(mask.data(), mask.data() + mask.pixelCount());
}

}  // namespace ridgel
