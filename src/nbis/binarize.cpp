// Directional binarisation.
#include "nbis/binarize.h"

#include <cassert>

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
  for (int iy = 0; iy < bh; ++iy, row += pw) {
    const int* map_row = direction_map + (iy / blocksize) * mw;
    for (int ix = 0; ix < bw; ++ix) {
      const int dir = map_row[ix / blocksize];
      // Only the grids' directions are binarised; NBIS's maps hold no value
      // other than those and kInvalidDir.
      *bptr++ = (dir >= 0 && dir < dirbingrids.ngrids) ? dirbinarize(row + ix, dir, dirbingrids)
                                                       : kWhitePixel;
    }
  }
  assert((bh - 1) / blocksize < mh && (bw - 1) / blocksize < mw);
  for (int i = 0; i < lfsparms.num_fill_holes; ++i) {
    fill_holes(binary.pixels.data(), bw, bh);
  }
  *out = std::move(binary);
  return 0;
}

}  // namespace ridgel::nbis
