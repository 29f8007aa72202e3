// One-pixel hole filling.
#include "nbis/fill_holes.h"

#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ridgel::nbis {

namespace {

// Fills the holes of one line of n pixels spaced stride apart.
void fill_line(unsigned char* line, int n, std::ptrdiff_t stride) {
  for (int i = 1; i < n - 1; ++i) {
    unsigned char* mid = line + i * stride;
    const unsigned char before = *(mid - stride);
    if (before != *mid && before == *(mid + stride)) {
      *mid = before;
      ++i;  // the next pixel equals its left neighbour now: no hole there
    }
  }
}

// fill_line down every column at once, row by row: a column's pixel is
// filled from the row above when it differs from it and the row below
// matches it, unless the pixel above was filled in this pass. Columns do
// not affect each other, so this equals filling them one after the other.
void fill_columns(unsigned char* bdata, int iw, int ih) {
  if (ih < 3) return;
  std::vector<unsigned char> filled(static_cast<size_t>(iw), 0);  // 0xff: filled above
  for (int y = 1; y < ih - 1; ++y) {
    const unsigned char* above = bdata + static_cast<size_t>(y - 1) * iw;
    unsigned char* mid = bdata + static_cast<size_t>(y) * iw;
    const unsigned char* below = mid + iw;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= iw; x += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
      const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mid + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
      const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filled.data() + x));
      // hole: above != mid, above == below, and the pixel above not filled
      const __m128i hole = _mm_andnot_si128(
          _mm_or_si128(_mm_cmpeq_epi8(a, m), f), _mm_cmpeq_epi8(a, b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + x),
                       _mm_or_si128(_mm_and_si128(hole, a), _mm_andnot_si128(hole, m)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(filled.data() + x), hole);
    }
#endif
    for (; x < iw; ++x) {
      const bool hole = !filled[x] && above[x] != mid[x] && above[x] == below[x];
      if (hole) mid[x] = above[x];
      filled[x] = hole ? 0xff : 0;
    }
  }
}

}  // namespace

void fill_holes(unsigned char* bdata, int iw, int ih) {
  for (int y = 0; y < ih; ++y) fill_line(bdata + static_cast<size_t>(y) * iw, iw, 1);
  fill_columns(bdata, iw, ih);
}

}  // namespace ridgel::nbis
