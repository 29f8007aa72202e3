// The removal steps that look at the direction map around a minutia:
// pointing to a block without direction, lying near one or near the map's
// edge.
#include <algorithm>
#include <cmath>

#include "nbis/direction_neighbours.h"
#include "nbis/lfs_constants.h"
#include "nbis/minutia_list.h"
#include "nbis/remove_steps.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// Neighbour blocks in test order, clockwise from north (the 9th repeats the
// first).
constexpr int kBlockDx[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
constexpr int kBlockDy[9] = {-1, -1, 0, 1, 1, 1, 0, -1, -1};

// For a pixel in the left/middle/right (ix) and top/middle/bottom (iy) part
// of its block, the range of neighbours (into kBlockDx) that border that
// part; indexed iy * 3 + ix. The middle has none.
constexpr int kStartBlock[9] = {6, 0, 0, 6, -1, 2, 4, 4, 2};
constexpr int kEndBlock[9] = {8, 0, 2, 6, -1, 2, 6, 4, 4};

int margin_part(int offset, int lo_margin, int hi_margin) {
  if (offset < lo_margin) return 0;
  if (offset > hi_margin) return 2;
  return 1;
}

}  // namespace

int remove_pointing_invblock_V2(MINUTIAE* minutiae, const int* direction_map, int mw, int mh,
                                const LFSPARMS& lfsparms) {
  const double pi_factor = kPi / static_cast<double>(lfsparms.num_directions);
  int i = 0;
  while (i < minutiae->num) {
    const MINUTIA& minutia = *minutiae->list[i];
    // The point trans_dir_pix pixels behind the minutia.
    const double theta = minutia.direction * pi_factor;
    const double dx = trunc_dbl_precision(std::sin(theta) * lfsparms.trans_dir_pix, kTruncScale);
    const double dy = trunc_dbl_precision(std::cos(theta) * lfsparms.trans_dir_pix, kTruncScale);
    const int nx = minutia.x - sround(dx);
    const int ny = minutia.y + sround(dy);
    const int bx = std::min(mw - 1, std::max(0, nx / lfsparms.blocksize));
    const int by = std::min(mh - 1, std::max(0, ny / lfsparms.blocksize));
    if (direction_map[by * mw + bx] == kInvalidDir) {
      if (const int ret = remove_minutia(i, minutiae)) return ret;
    } else {
      ++i;
    }
  }
  return 0;
}

int remove_near_invblock_V2(MINUTIAE* minutiae, const int* direction_map, int mw, int mh,
                            const LFSPARMS& lfsparms) {
  if (lfsparms.inv_block_margin > (lfsparms.blocksize >> 1)) {
    lfs_report("ERROR : remove_near_invblock_V2 : margin too large for blocksize\n");
    return -620;
  }
  const int lo_margin = lfsparms.inv_block_margin;
  const int hi_margin = lfsparms.blocksize - lfsparms.inv_block_margin - 1;
  int i = 0;
  while (i < minutiae->num) {
    const MINUTIA& minutia = *minutiae->list[i];
    const int bx = minutia.x / lfsparms.blocksize;
    const int by = minutia.y / lfsparms.blocksize;
    const int ix = margin_part(minutia.x % lfsparms.blocksize, lo_margin, hi_margin);
    const int iy = margin_part(minutia.y % lfsparms.blocksize, lo_margin, hi_margin);
    bool remove = false;
    if (ix != 1 || iy != 1) {
      const int sbi = kStartBlock[iy * 3 + ix];
      const int ebi = kEndBlock[iy * 3 + ix];
      for (int ni = sbi; ni <= ebi && !remove; ++ni) {
        const int nbx = bx + kBlockDx[ni];
        const int nby = by + kBlockDy[ni];
        if (nbx < 0 || nbx >= mw || nby < 0 || nby >= mh) {
          remove = true;  // in a margin at the map's edge
        } else if (direction_map[nby * mw + nbx] == kInvalidDir) {
          remove = num_valid_8nbrs(direction_map, nbx, nby, mw, mh) < lfsparms.rm_valid_nbr_min;
        }
      }
    }
    if (remove) {
      if (const int ret = remove_minutia(i, minutiae)) return ret;
    } else {
      ++i;
    }
  }
  return 0;
}

}  // namespace ridgel::nbis
