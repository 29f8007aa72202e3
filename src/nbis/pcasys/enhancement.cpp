// Frequency-domain enhancement of 32 x 32 windows.
//
// The spectrum is that of a real window, kept as the half with column
// frequency v = 0..16 (the other half is its conjugate mirror), with row
// frequency u = 0..31 (u >= 16 standing for u - 32). NBIS measures its
// pass band from the corner frequency (16, 16): a frequency is kept when
// (16 - |u|)^2 + (16 - v)^2 lies in [rr1, rr2]. NBIS also leaves the
// frequencies (16, v) for v = 1..15 as they are, neither filtered nor
// powered; so does this code, to give the same images.
#include "nbis/pcasys/enhancement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace ridgel::nbis {

namespace {

constexpr int kWindow = 32;
constexpr int kHalf = kWindow / 2;
constexpr int kSquare = 16;
using Complex = std::complex<double>;

// e^(-2 pi i k / 32) for k = 0..31.
const Complex* roots() {
  static const auto table = [] {
    std::array<Complex, kWindow> t;
    for (int k = 0; k < kWindow; ++k) {
      const double angle = -2.0 * M_PI * k / kWindow;
      t[static_cast<size_t>(k)] = Complex(std::cos(angle), std::sin(angle));
    }
    return t;
  }();
  return table.data();
}

// In-place radix-2 transform of 32 values: forward (e^-i) or backward
// (e^+i, unnormalised).
void fft32(Complex* x, bool forward) {
  for (int i = 1, j = 0; i < kWindow; ++i) {
    int bit = kWindow >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  const Complex* w = roots();
  for (int len = 2; len <= kWindow; len <<= 1) {
    const int step = kWindow / len;
    for (int start = 0; start < kWindow; start += len) {
      for (int k = 0; k < len / 2; ++k) {
        const Complex root = forward ? w[k * step] : std::conj(w[k * step]);
        const Complex a = x[start + k];
        const Complex b = x[start + k + len / 2] * root;
        x[start + k] = a + b;
        x[start + k + len / 2] = a - b;
      }
    }
  }
}

// 2-D transform of a 32 x 32 complex array (rows, then columns).
void fft2d(Complex (*a)[kWindow], bool forward) {
  for (int r = 0; r < kWindow; ++r) fft32(a[r], forward);
  Complex column[kWindow];
  for (int c = 0; c < kWindow; ++c) {
    for (int r = 0; r < kWindow; ++r) column[r] = a[r][c];
    fft32(column, forward);
    for (int r = 0; r < kWindow; ++r) a[r][c] = column[r];
  }
}

struct Filter {
  bool keep[kWindow][kHalf + 1];  // [u][v], u = 0..31, v = 0..16
};

Filter makeFilter(const ENHNC_PRS& prs) {
  Filter f{};
  for (int u = 0; u < kWindow; ++u) {
    const int du = kHalf - (u <= kHalf ? u : kWindow - u);
    for (int v = 0; v <= kHalf; ++v) {
      const int dv = kHalf - v;
      const int k = du * du + dv * dv;
      f.keep[u][v] = k >= prs.rr1 && k <= prs.rr2;
    }
  }
  f.keep[0][0] = false;
  return f;
}

// |value|^(2 pow) as NBIS computes it from its float spectrum.
double powerFactor(const Complex& value, float power) {
  const float re = static_cast<float>(value.real()), im = static_cast<float>(value.imag());
  return static_cast<float>(std::pow(static_cast<double>(re * re + im * im), power));
}

void enhanceWindow(const uint8_t* image, int w, int top, int left, const Filter& filter,
                   float power, double out[kWindow][kWindow]) {
  static thread_local Complex a[kWindow][kWindow];
  for (int r = 0; r < kWindow; ++r)
    for (int c = 0; c < kWindow; ++c)
      a[r][c] = Complex(image[static_cast<size_t>(top + r) * w + left + c] / 1024.0, 0.0);
  fft2d(a, true);
  for (int u = 0; u < kWindow; ++u) {
    for (int v = 0; v <= kHalf; ++v) {
      if (u == kHalf && v > 0 && v < kHalf) continue;  // left as it is (see above)
      Complex& value = a[u][v];
      value = filter.keep[u][v] ? value * powerFactor(value, power) : Complex();
    }
  }
  // The other half: conjugate mirror of the kept half.
  for (int u = 0; u < kWindow; ++u)
    for (int v = kHalf + 1; v < kWindow; ++v)
      a[u][v] = std::conj(a[(kWindow - u) % kWindow][kWindow - v]);
  // Column 0 and 16 hold mirror pairs themselves: keep them Hermitian.
  for (int v : {0, kHalf}) {
    for (int u = kHalf + 1; u < kWindow; ++u) a[u][v] = std::conj(a[kWindow - u][v]);
    a[0][v] = Complex(a[0][v].real(), 0.0);
    a[kHalf][v] = Complex(a[kHalf][v].real(), 0.0);
  }
  fft2d(a, false);
  for (int r = 0; r < kWindow; ++r)
    for (int c = 0; c < kWindow; ++c) out[r][c] = a[r][c].real();
}

}  // namespace

void enhnc(const uint8_t* image, int w, int h, const ENHNC_PRS& prs, std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(w) * h, 0);
  if (w < 2 * kWindow || h < 2 * kWindow) return;
  const Filter filter = makeFilter(prs);
  const int rows = h / kSquare - 2, cols = w / kSquare - 2;
  const int firstRow = (h - rows * kSquare) / 2, firstCol = (w - cols * kSquare) / 2;
  const int margin = (kWindow - kSquare) / 2;
  double window[kWindow][kWindow];
  for (int tr = 0; tr < rows; ++tr) {
    for (int tc = 0; tc < cols; ++tc) {
      const int outTop = firstRow + tr * kSquare, outLeft = firstCol + tc * kSquare;
      // The window around the square, moved inside the image where needed.
      const int top = std::clamp(outTop - margin, 0, h - kWindow);
      const int left = std::clamp(outLeft - margin, 0, w - kWindow);
      enhanceWindow(image, w, top, left, filter, prs.pow, window);
      float maxabs = 0.0f;
      for (const auto& row : window)
        for (double v : row) maxabs = std::max(maxabs, static_cast<float>(std::fabs(v)));
      const float scale = maxabs == 0.0f ? 0.0f : static_cast<float>(127.0 / maxabs);
      for (int r = 0; r < kSquare; ++r) {
        for (int c = 0; c < kSquare; ++c) {
          const float v = static_cast<float>(window[outTop - top + r][outLeft - left + c]);
          const double grey = maxabs == 0.0f ? 128.0 : scale * v + 128.5;
          (*out)[static_cast<size_t>(outTop + r) * w + outLeft + c] = static_cast<uint8_t>(grey);
        }
      }
    }
  }
}

}  // namespace ridgel::nbis
