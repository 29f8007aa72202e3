// Directional binarisation.
#include "nbis/binarize.h"

#include <algorithm>
#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nbis/fill_holes.h"
#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

unsigned char dirbinarize(const unsigned char* pptr, int idir, const RotGrids& dirbingrids) {
  const int* grid = dirbingrids.grid(idir);
  const int cy = sround(trunc_dbl_precision((dirbingrids.grid_h - 1) / 2.0, kTruncScale));
  int gsum = 0;
  int csum = 0;
  for (int gy = 0; gy < dirbingrids.grid_h; ++gy, grid += dirbingrids.grid_w) {
    int rsum = 0;
    for (int gx = 0; gx < dirbingrids.grid_w; ++gx) rsum += pptr[grid[gx]];
    gsum += rsum;
    if (gy == cy) csum = rsum;
  }
  return csum * dirbingrids.grid_h < gsum ? kBlackPixel : kWhitePixel;
}

namespace {

#if defined(__SSE2__)
// Pixels binarised side by side.
constexpr int kRunPixels = 8;

// True when a grid's sums fit signed 16-bit lanes.
bool fits_16bit_lanes(const RotGrids& dirbingrids) {
  return dirbingrids.grid_w * dirbingrids.grid_h * 255 <= 32767;
}

// dirbinarize for the kRunPixels pixels from pptr on, all in direction idir,
// written to out. Each grid pixel of the run is one load of adjacent bytes;
// the integer sums equal the pixel-by-pixel ones.
void dirbinarize_run(const unsigned char* pptr, int idir, const RotGrids& dirbingrids, int cy,
                     unsigned char* out) {
  const int* grid = dirbingrids.grid(idir);
  const __m128i zero = _mm_setzero_si128();
  __m128i gsum = zero;
  __m128i csum = zero;
  for (int gy = 0; gy < dirbingrids.grid_h; ++gy, grid += dirbingrids.grid_w) {
    __m128i rsum = zero;
    for (int gx = 0; gx < dirbingrids.grid_w; ++gx) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pptr + grid[gx]));
      rsum = _mm_add_epi16(rsum, _mm_unpacklo_epi8(v, zero));
    }
    gsum = _mm_add_epi16(gsum, rsum);
    if (gy == cy) csum = rsum;
  }
  const __m128i black = _mm_cmplt_epi16(
      _mm_mullo_epi16(csum, _mm_set1_epi16(static_cast<short>(dirbingrids.grid_h))), gsum);
  const __m128i pixels = _mm_or_si128(_mm_and_si128(black, _mm_set1_epi16(kBlackPixel)),
                                      _mm_andnot_si128(black, _mm_set1_epi16(kWhitePixel)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(pixels, zero));
}
#endif

}  // namespace

int binarize_V2(BinaryImage* out, const PaddedImage& image, const int* direction_map, int mw,
                [[maybe_unused]] int mh, const RotGrids& dirbingrids, const LFSPARMS& lfsparms) {
  const int pw = image.width();
  const int bw = pw - 2 * dirbingrids.pad;
  const int bh = image.height() - 2 * dirbingrids.pad;
  const int blocksize = lfsparms.blocksize;
  BinaryImage binary;
  binary.width = bw;
  binary.height = bh;
  binary.pixels.resize(static_cast<size_t>(bw) * bh);

  unsigned char* bptr = binary.pixels.data();
  const unsigned char* row = image.data() + dirbingrids.pad * pw + dirbingrids.pad;
#if defined(__SSE2__)
  const bool runs = fits_16bit_lanes(dirbingrids);
  const int cy = sround(trunc_dbl_precision((dirbingrids.grid_h - 1) / 2.0, kTruncScale));
#endif
  for (int iy = 0; iy < bh; ++iy, row += pw) {
    const int* map_row = direction_map + (iy / blocksize) * mw;
    // Each block's pixels of this row share the block's direction.
    for (int bx = 0; bx * blocksize < bw; ++bx) {
      const int dir = map_row[bx];
      const int end = std::min(bw, (bx + 1) * blocksize);
      int ix = bx * blocksize;
      // Only the grids' directions are binarised; NBIS's maps hold no value
      // other than those and kInvalidDir.
      if (dir < 0 || dir >= dirbingrids.ngrids) {
        std::fill(bptr + ix, bptr + end, kWhitePixel);
        continue;
      }
#if defined(__SSE2__)
      if (runs) {
        for (; ix + kRunPixels <= end; ix += kRunPixels) {
          dirbinarize_run(row + ix, dir, dirbingrids, cy, bptr + ix);
        }
      }
#endif
      for (; ix < end; ++ix) bptr[ix] = dirbinarize(row + ix, dir, dirbingrids);
    }
    bptr += bw;
  }
  assert((bh - 1) / blocksize < mh && (bw - 1) / blocksize < mw);
  for (int i = 0; i < lfsparms.num_fill_holes; ++i) {
    fill_holes(binary.pixels.data(), bw, bh);
  }
  *out = std::move(binary);
  return 0;
}

}  // namespace ridgel::nbis
