// Rotated-row sums of a run of DFT windows from the image's column phases.
#include "nbis/dft_row_sums.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ridgel::nbis {

namespace {

// Windows summed side by side: 16 with SSE2, else one at a time.
#if defined(__SSE2__)
constexpr int kLaneBlock = 16;
#else
constexpr int kLaneBlock = 1;
#endif

// Sums the bytes at base + rel[0..grid_w) lane by lane into
// out[0..kLaneBlock). group bytes at a time are first added as bytes, which
// cannot overflow when group times the largest pixel stays within a byte.
void add_row(const uint8_t* base, const ptrdiff_t* rel, int grid_w, int group, uint16_t* out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = zero;
  __m128i hi = zero;
  const auto load = [base](ptrdiff_t r) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + r));
  };
  int ix = 0;
  if (group >= 4) {
    for (; ix + 4 <= grid_w; ix += 4) {
      const __m128i v = _mm_add_epi8(_mm_add_epi8(load(rel[ix]), load(rel[ix + 1])),
                                     _mm_add_epi8(load(rel[ix + 2]), load(rel[ix + 3])));
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
  }
  for (; ix < grid_w; ++ix) {
    const __m128i v = load(rel[ix]);
    lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
    hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lo);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), hi);
#else
  (void)group;
  int sum = 0;
  for (int ix = 0; ix < grid_w; ++ix) sum += base[rel[ix]];
  out[0] = static_cast<uint16_t>(sum);
#endif
}

}  // namespace

void DftRowSums::prepare(const PaddedImage& image, const RotGrids& dftgrids, int stride) {
  stride_ = std::max(stride, 1);
  width_ = image.width();
  first_row_ = image.guard_rows();
  rows_ = image.height() + 2 * image.guard_rows();
  phase_width_ = (width_ + stride_ - 1) / stride_;
  ngrids_ = dftgrids.ngrids;
  grid_w_ = dftgrids.grid_w;
  grid_h_ = dftgrids.grid_h;
  cached_x0_ = std::numeric_limits<int>::min();

  phases_.assign(static_cast<size_t>(stride_) * rows_ * phase_width_ + kLaneBlock, 0);
  const unsigned char* top = image.data() - static_cast<size_t>(first_row_) * width_;
  int brightest = 0;
  for (int row = 0; row < rows_; ++row) {
    const unsigned char* src = top + static_cast<size_t>(row) * width_;
    for (int x = 0; x < width_; ++x) brightest = std::max<int>(brightest, src[x]);
    for (int r = 0; r < stride_; ++r) {
      uint8_t* dst = phases_.data() + (static_cast<size_t>(r) * rows_ + row) * phase_width_;
      for (int x = r, j = 0; x < width_; x += stride_, ++j) dst[j] = src[x];
    }
  }
  byte_group_ = brightest == 0 ? 255 : 255 / brightest;
  sums_fit_ = static_cast<int64_t>(grid_w_) * brightest <= std::numeric_limits<uint16_t>::max();

  // Each offset as whole rows plus a column step of at most half a row.
  const size_t n = dftgrids.offsets.size();
  dys_.resize(n);
  dxs_.resize(n);
  dy_min_ = dx_min_ = 0;
  dy_max_ = dx_max_ = 0;
  for (size_t i = 0; i < n; ++i) {
    const int o = dftgrids.offsets[i];
    const int dy = floor_div(o + width_ / 2, width_);
    const int dx = o - dy * width_;
    dys_[i] = dy;
    dxs_[i] = dx;
    if (i == 0 || dy < dy_min_) dy_min_ = dy;
    if (i == 0 || dy > dy_max_) dy_max_ = dy;
    if (i == 0 || dx < dx_min_) dx_min_ = dx;
    if (i == 0 || dx > dx_max_) dx_max_ = dx;
  }
  rel_.resize(n);
}

bool DftRowSums::compute(int y, int x0, int count) {
  if (count <= 0 || dys_.empty() || !sums_fit_) return false;
  const int top = first_row_ + y;
  if (x0 + dx_min_ < 0 || x0 + (count - 1) * stride_ + dx_max_ >= width_ || top + dy_min_ < 0 ||
      top + dy_max_ >= rows_) {
    return false;
  }
  // Where each grid pixel of the first window lies relative to the phase
  // row of the window row: one table per column of the first window.
  if (x0 != cached_x0_) {
    for (size_t i = 0; i < rel_.size(); ++i) {
      const int x = x0 + dxs_[i];
      rel_[i] = (static_cast<ptrdiff_t>(x % stride_) * rows_ + dys_[i]) * phase_width_ +
                x / stride_;
    }
    cached_x0_ = x0;
  }
  lanes_ = (count + kLaneBlock - 1) / kLaneBlock * kLaneBlock;
  sums_.resize(static_cast<size_t>(ngrids_) * grid_h_ * lanes_);
  const uint8_t* base = phases_.data() + static_cast<ptrdiff_t>(top) * phase_width_;
  for (int dir = 0; dir < ngrids_; ++dir) {
    for (int iy = 0; iy < grid_h_; ++iy) {
      const ptrdiff_t* rel = rel_.data() + (static_cast<size_t>(dir) * grid_h_ + iy) * grid_w_;
      uint16_t* out = sums_.data() + (static_cast<size_t>(dir) * grid_h_ + iy) * lanes_;
      for (int k = 0; k < lanes_; k += kLaneBlock) add_row(base + k, rel, grid_w_, byte_group_, out + k);
    }
  }
  return true;
}

}  // namespace ridgel::nbis
