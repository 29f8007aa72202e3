// Low-contrast test of an analysis window.
#include "nbis/low_contrast.h"

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

int low_contrast_block(int offset, int windowsize, const unsigned char* pdata, int pw,
                       const LFSPARMS& lfsparms) {
  const int numpix = windowsize * windowsize;
  const double threshold = trunc_dbl_precision(
      (lfsparms.percentile_min_max / 100.0) * static_cast<double>(numpix - 1), kTruncScale);
  const int prctthresh = sround(threshold);

  // Four partial histograms, so that runs of equal pixels do not wait on
  // each other's counts.
  constexpr int kMask = kSixBitPixelLimit - 1;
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
