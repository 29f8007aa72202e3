// Low-contrast test of an analysis window.
#include "nbis/low_contrast.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

namespace {

// Largest minus smallest of the size x size pixels from row on (rows pw
// apart), each pixel masked with mask.
int window_range(const unsigned char* row, int size, int pw, int mask) {
  int lo = mask;
  int hi = 0;
#if defined(__SSE2__)
  const __m128i m = _mm_set1_epi8(static_cast<char>(mask));
  __m128i vlo = m;
  __m128i vhi = _mm_setzero_si128();
#endif
  for (int y = 0; y < size; ++y, row += pw) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= size; x += 16) {
      const __m128i v =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), m);
      vlo = _mm_min_epu8(vlo, v);
      vhi = _mm_max_epu8(vhi, v);
    }
    if (x + 8 <= size) {
      // Eight pixels, repeated in both halves of the vector.
      const __m128i half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x));
      const __m128i v = _mm_and_si128(_mm_unpacklo_epi64(half, half), m);
      vlo = _mm_min_epu8(vlo, v);
      vhi = _mm_max_epu8(vhi, v);
      x += 8;
    }
#endif
    for (; x < size; ++x) {
      const int v = row[x] & mask;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
#if defined(__SSE2__)
  alignas(16) unsigned char los[16];
  alignas(16) unsigned char his[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(los), vlo);
  _mm_store_si128(reinterpret_cast<__m128i*>(his), vhi);
  for (int i = 0; i < 16; ++i) {
    lo = std::min<int>(lo, los[i]);
    hi = std::max<int>(hi, his[i]);
  }
#endif
  return hi - lo;
}

}  // namespace

int low_contrast_block(int offset, int windowsize, const unsigned char* pdata, int pw,
                       const LFSPARMS& lfsparms) {
  const int numpix = windowsize * windowsize;
  const double threshold = trunc_dbl_precision(
      (lfsparms.percentile_min_max / 100.0) * static_cast<double>(numpix - 1), kTruncScale);
  const int prctthresh = sround(threshold);

  // With at least one pixel to count, the percentiles lie between the
  // window's extremes: a window whose whole range is below the contrast
  // threshold needs no histogram.
  constexpr int kMask = kSixBitPixelLimit - 1;
  if (prctthresh >= 1 &&
      window_range(pdata + offset, windowsize, pw, kMask) < lfsparms.min_contrast_delta) {
    return 1;
  }

  // Four partial histograms, so that runs of equal pixels do not wait on
  // each other's counts.
  int partial[4][kSixBitPixelLimit] = {};
  const unsigned char* row = pdata + offset;
  for (int y = 0; y < windowsize; ++y, row += pw) {
    int x = 0;
    for (; x + 4 <= windowsize; x += 4) {
      ++partial[0][row[x] & kMask];
      ++partial[1][row[x + 1] & kMask];
      ++partial[2][row[x + 2] & kMask];
      ++partial[3][row[x + 3] & kMask];
    }
    for (; x < windowsize; ++x) ++partial[0][row[x] & kMask];
  }
  int histogram[kSixBitPixelLimit];
  for (int v = 0; v < kSixBitPixelLimit; ++v) {
    histogram[v] = partial[0][v] + partial[1][v] + partial[2][v] + partial[3][v];
  }

  // Pixel values at the lower and upper percentiles (the window has numpix
  // pixels, so both searches end inside the histogram).
  int prctmin = 0;
  for (int v = 0, sum = 0; v < kSixBitPixelLimit; ++v) {
    sum += histogram[v];
    if (sum >= prctthresh) {
      prctmin = v;
      break;
    }
  }
  int prctmax = 0;
  for (int v = kSixBitPixelLimit - 1, sum = 0; v >= 0; --v) {
    sum += histogram[v];
    if (sum >= prctthresh) {
      prctmax = v;
      break;
    }
  }
  return prctmax - prctmin < lfsparms.min_contrast_delta ? 1 : 0;
}

}  // namespace ridgel::nbis
