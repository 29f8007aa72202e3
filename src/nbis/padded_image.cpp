// Padding of the input image and its scaling to six bits.
#include "nbis/padded_image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "nbis/lfs_constants.h"
#include "nbis/report.h"

namespace ridgel::nbis {

int get_max_padding_V2(int windowsize, int windowoffset, int dirbin_grid_w, int dirbin_grid_h) {
  // A DFT window is rotated about its centre with offsets taken from its
  // origin, and it starts windowoffset pixels before its block.
  double diag = std::sqrt(2.0 * windowsize * windowsize);
  double pad = trunc_dbl_precision((diag - windowsize) / 2.0, kTruncScale);
  const int dft_pad = sround(pad) + windowoffset;

  // A binarisation grid is rotated about the pixel it decides.
  diag =
      std::sqrt(static_cast<double>(dirbin_grid_w * dirbin_grid_w + dirbin_grid_h * dirbin_grid_h));
  pad = trunc_dbl_precision((diag - 1) / 2.0, kTruncScale);
  const int dirbin_pad = sround(pad);

  return std::max(dft_pad, dirbin_pad);
}

int pad_uchar_image(PaddedImage* out, const unsigned char* idata, int iw, int ih, int pad,
                    int pad_value, int guard_rows) {
  const int64_t pw = static_cast<int64_t>(iw) + 2 * static_cast<int64_t>(pad);
  const int64_t ph = static_cast<int64_t>(ih) + 2 * static_cast<int64_t>(pad);
  const int64_t rows = ph + 2 * static_cast<int64_t>(guard_rows);
  // Offsets into the image are ints, as in NBIS; refuse what they cannot address.
  const bool fits = iw > 0 && ih > 0 && pad >= 0 && guard_rows >= 0 && pw * rows <= INT_MAX / 2;
  PaddedImage image;
  bool allocated = fits;
  if (fits) {
    try {
      image.buffer_.assign(static_cast<size_t>(pw * rows), static_cast<unsigned char>(pad_value));
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
  }
  if (!allocated) {
    if (pad > 0) {
      lfs_report("ERROR : pad_uchar_image : malloc : pdata\n");
      return -160;
    }
    lfs_report("ERROR : lfs_detect_minutiae_V2 : malloc : pdata\n");
    return -580;
  }
  image.width_ = static_cast<int>(pw);
  image.height_ = static_cast<int>(ph);
  image.pad_ = pad;
  image.guard_rows_ = guard_rows;
  image.origin_ = static_cast<size_t>(guard_rows) * static_cast<size_t>(pw);
  unsigned char* row = image.data() + static_cast<size_t>(pad) * pw + pad;
  for (int y = 0; y < ih; ++y, row += pw) {
    std::memcpy(row, idata + static_cast<size_t>(y) * iw, static_cast<size_t>(iw));
  }
  *out = std::move(image);
  return 0;
}

void bits_8to6(PaddedImage* image) {
  for (unsigned char& pixel : image->buffer()) pixel = static_cast<unsigned char>(pixel >> 2);
}

}  // namespace ridgel::nbis
