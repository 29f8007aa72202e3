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

  int histogram[kSixBitPixelLimit] = {};
  const unsigned char* row = pdata + offset;
  for (int y = 0; y < windowsize; ++y, row += pw) {
    for (int x = 0; x < windowsize; ++x) ++histogram[row[x] & (kSixBitPixelLimit - 1)];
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
