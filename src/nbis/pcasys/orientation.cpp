// Pixelwise ridge orientations and their square averages.
#include "nbis/pcasys/orientation.h"

#include <cmath>

namespace ridgel::nbis {

namespace {

constexpr int kSquare = 16;      // side of an averaging square
constexpr int kHalfSquare = 8;   // side of ar2's partial squares
constexpr int kSlitReach = 4;    // farthest pixel of a slit from its centre

// The four pixels of each slit, as (row, column) offsets from the centre.
// Slit k runs at angle 90 - k * 22.5 degrees, roughly: 0 vertical, 4 horizontal.
struct Offset {
  int di, dj;
};
constexpr Offset kSlits[kSlitCount][4] = {
    {{-4, 0}, {4, 0}, {-2, 0}, {2, 0}},      {{-4, 2}, {4, -2}, {-2, 1}, {2, -1}},
    {{-4, 4}, {4, -4}, {-2, 2}, {2, -2}},    {{-2, 4}, {2, -4}, {-1, 2}, {1, -2}},
    {{0, 4}, {0, -4}, {0, 2}, {0, -2}},      {{2, 4}, {-2, -4}, {1, 2}, {-1, -2}},
    {{4, 4}, {-4, -4}, {2, 2}, {-2, -2}},    {{4, 2}, {-4, -2}, {2, 1}, {-2, -1}},
};

SlitVectors makeSlitVectors() {
  const double pi = 3.14159;
  float angle[kSlitCount];
  angle[0] = static_cast<float>(pi / 2.0);
  angle[1] = static_cast<float>(std::atan(2.0));
  angle[2] = static_cast<float>(pi / 4.0);
  angle[3] = static_cast<float>(std::atan(0.5));
  angle[4] = 0.0f;
  for (int k = 5; k < kSlitCount; ++k) angle[k] = -angle[kSlitCount - k];
  SlitVectors v{};
  for (int k = 0; k < kSlitCount; ++k) {
    const double doubled = 2.0 * angle[k];
    v.c[k] = static_cast<float>(std::cos(doubled) / 256.0);
    v.s[k] = static_cast<float>(std::sin(doubled) / 256.0);
  }
  return v;
}

// Orientation index of pixel (i, j), whose slits all lie on the image.
int8_t pixelOrientation(const uint8_t* image, int w, int i, int j, int rangeThreshold) {
  int sum = 0, minSum = 0, maxSum = 0, minSlit = 0, maxSlit = 0;
  for (int k = 0; k < kSlitCount; ++k) {
    int slit = 0;
    for (const Offset& o : kSlits[k]) slit += image[(i + o.di) * w + (j + o.dj)];
    sum += slit;
    if (k == 0) {
      minSum = maxSum = slit;
    } else if (slit < minSum) {
      minSum = slit;
      minSlit = k;
    } else if (slit > maxSum) {
      maxSum = slit;
      maxSlit = k;
    }
  }
  if (maxSum - minSum < rangeThreshold) return kNoOrientation;
  // The centre's brightness against the slit average picks the brightest
  // (valley) or the darkest (ridge) slit.
  const int centreWeighted = minSum + maxSum + 4 * image[i * w + j];
  return static_cast<int8_t>(centreWeighted > 0.375 * sum ? maxSlit : minSlit);
}

// Sum of the slit vectors over a rows x cols square at (top, left).
void squareAverage(const PixelOrientations& p, int top, int left, int side, float* x, float* y) {
  int hist[kSlitCount] = {};
  for (int i = top; i < top + side; ++i) {
    for (int j = left; j < left + side; ++j) {
      const int8_t k = p.at(i, j);
      if (k != kNoOrientation) ++hist[k];
    }
  }
  const SlitVectors& v = slitVectors();
  float sx = 0.0f, sy = 0.0f;
  for (int k = 0; k < kSlitCount; ++k) {
    sx += v.c[k] * static_cast<float>(hist[k]);
    sy += v.s[k] * static_cast<float>(hist[k]);
  }
  *x = sx;
  *y = sy;
}

void resize(OrientationArray* a, int rows, int cols) {
  a->rows = rows > 0 ? rows : 0;
  a->cols = cols > 0 ? cols : 0;
  a->x.assign(static_cast<size_t>(a->rows) * a->cols, 0.0f);
  a->y.assign(a->x.size(), 0.0f);
}

}  // namespace

const SlitVectors& slitVectors() {
  static const SlitVectors vectors = makeSlitVectors();
  return vectors;
}

void rors(const uint8_t* image, int w, int h, const RORS_PRS& prs, PixelOrientations* pixels,
          OrientationArray* averages) {
  pixels->width = w;
  pixels->height = h;
  pixels->index.assign(static_cast<size_t>(w) * h, kNoOrientation);
  for (int i = kSlitReach; i < h - kSlitReach; ++i) {
    for (int j = kSlitReach; j < w - kSlitReach; ++j) {
      pixels->index[static_cast<size_t>(i) * w + j] =
          pixelOrientation(image, w, i, j, prs.slit_range_thresh);
    }
  }
  resize(averages, h / kSquare - 2, w / kSquare - 2);
  const int top = (h - averages->rows * kSquare) / 2;
  const int left = (w - averages->cols * kSquare) / 2;
  for (int r = 0; r < averages->rows; ++r) {
    for (int c = 0; c < averages->cols; ++c) {
      const size_t at = static_cast<size_t>(r) * averages->cols + c;
      squareAverage(*pixels, top + r * kSquare, left + c * kSquare, kSquare, &averages->x[at],
                    &averages->y[at]);
    }
  }
}

void rgar(const PixelOrientations& pixels, int core_x, int core_y, const RGAR_PRS& prs,
          OrientationArray* registered) {
  const int w = pixels.width, h = pixels.height;
  resize(registered, h / kSquare - 2, w / kSquare - 2);
  // 64-bit offsets: a core far outside the image (the core finder may give
  // INT_MIN) leaves every square off the image instead of overflowing.
  const int64_t top0 = int64_t{kSquare} + core_y - prs.std_corepixel_y;
  const int64_t left0 = int64_t{kSquare} + core_x - prs.std_corepixel_x;
  for (int r = 0; r < registered->rows; ++r) {
    const int64_t top = top0 + int64_t{r} * kSquare;
    if (top < kSlitReach || top + kSquare > h - kSlitReach) continue;
    for (int c = 0; c < registered->cols; ++c) {
      const int64_t left = left0 + int64_t{c} * kSquare;
      if (left < kSlitReach || left + kSquare > w - kSlitReach) continue;
      const size_t at = static_cast<size_t>(r) * registered->cols + c;
      squareAverage(pixels, static_cast<int>(top), static_cast<int>(left), kSquare,
                    &registered->x[at], &registered->y[at]);
    }
  }
}

void ar2(const PixelOrientations& pixels, OrientationArray* averages) {
  const int w = pixels.width, h = pixels.height;
  OrientationArray parts;
  resize(&parts, h / kHalfSquare - 1, w / kHalfSquare - 1);
  const int top = (h - parts.rows * kHalfSquare) / 2;
  const int left = (w - parts.cols * kHalfSquare) / 2;
  for (int r = 0; r < parts.rows; ++r) {
    for (int c = 0; c < parts.cols; ++c) {
      const size_t at = static_cast<size_t>(r) * parts.cols + c;
      squareAverage(pixels, top + r * kHalfSquare, left + c * kHalfSquare, kHalfSquare,
                    &parts.x[at], &parts.y[at]);
    }
  }
  resize(averages, parts.rows - 1, parts.cols - 1);
  for (int r = 0; r < averages->rows; ++r) {
    for (int c = 0; c < averages->cols; ++c) {
      const size_t at = static_cast<size_t>(r) * averages->cols + c;
      averages->x[at] = parts.xAt(r, c) + parts.xAt(r, c + 1) + parts.xAt(r + 1, c) +
                        parts.xAt(r + 1, c + 1);
      averages->y[at] = parts.yAt(r, c) + parts.yAt(r, c + 1) + parts.yAt(r + 1, c) +
                        parts.yAt(r + 1, c + 1);
    }
  }
}

}  // namespace ridgel::nbis
