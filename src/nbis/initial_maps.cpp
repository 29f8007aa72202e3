// Initial direction, low-contrast and low-flow maps.
#include "nbis/initial_maps.h"

#include <algorithm>

#include "nbis/blocks.h"
#include "nbis/dft_analysis.h"
#include "nbis/dft_row_sums.h"
#include "nbis/lfs_constants.h"
#include "nbis/low_contrast.h"

namespace ridgel::nbis {

namespace {

// A window with contrast in the row of blocks being analysed: its block,
// its offset and its place in the row's run (-1: not in the run).
struct Window {
  size_t block;
  int offset;
  int lane;
};

}  // namespace

int window_offset(int blkoff, int pw, int ph, int pad, const LFSPARMS& lfsparms) {
  const int offset = blkoff - lfsparms.windowoffset * pw - lfsparms.windowoffset;
  // The limits are applied low first, then high; on images smaller than a
  // window the high limit wins and the window starts in the padding.
  const int xmaxlimit = pw - pad - lfsparms.windowsize - 1;
  const int ymaxlimit = ph - pad - lfsparms.windowsize - 1;
  int win_x = offset % pw;
  int win_y = offset / pw;
  win_x = std::min(xmaxlimit, std::max(pad, win_x));
  win_y = std::min(ymaxlimit, std::max(pad, win_y));
  return win_y * pw + win_x;
}

int window_guard_rows(int iw, int ih, const RotGrids& dftgrids, const LFSPARMS& lfsparms) {
  std::vector<int> blkoffs;
  int mw = 0;
  int mh = 0;
  const int pad = dftgrids.pad;
  if (iw < lfsparms.blocksize || ih < lfsparms.blocksize) return 0;
  if (block_offsets(&blkoffs, &mw, &mh, iw, ih, pad, lfsparms.blocksize) != 0) return 0;
  const int pw = iw + 2 * pad;
  const int ph = ih + 2 * pad;
  const int ws = lfsparms.windowsize;
  // Reach of a window from its origin: the square read by the contrast test
  // and every rotated grid.
  int reach_min = 0;
  int reach_max = (ws - 1) * pw + ws - 1;
  if (!dftgrids.offsets.empty()) {
    const auto [lo, hi] = std::minmax_element(dftgrids.offsets.begin(), dftgrids.offsets.end());
    reach_min = std::min(reach_min, *lo);
    reach_max = std::max(reach_max, *hi);
  }
  int first = 0;
  int last = pw * ph - 1;
  for (int blkoff : blkoffs) {
    const int origin = window_offset(blkoff, pw, ph, pad, lfsparms);
    first = std::min(first, origin + reach_min);
    last = std::max(last, origin + reach_max);
  }
  const int above = (-first + pw - 1) / pw;
  const int below = (last - (pw * ph - 1) + pw - 1) / pw;
  return std::max(above, below);
}

void gen_initial_maps(InitialMaps* maps, const std::vector<int>& blkoffs, int mw, int mh,
                      const PaddedImage& image, const DftWaves& dftwaves, const RotGrids& dftgrids,
                      const LFSPARMS& lfsparms) {
  const size_t bsize = static_cast<size_t>(mw) * mh;
  maps->mw = mw;
  maps->mh = mh;
  maps->direction_map.assign(bsize, kInvalidDir);
  maps->low_contrast_map.assign(bsize, 0);
  maps->low_flow_map.assign(bsize, 0);

  const unsigned char* pdata = image.data();
  const int pw = image.width();
  const int ph = image.height();
  DftPowers powers;
  DftStats stats;
  DftRowSums rowsums;
  rowsums.prepare(image, dftgrids, lfsparms.blocksize);
  const int stride = std::max(lfsparms.blocksize, 1);
  std::vector<Window> windows;
  for (int by = 0; by < mh; ++by) {
    // The same window serves the contrast test and the DFT analysis.
    windows.clear();
    for (int bx = 0; bx < mw; ++bx) {
      const size_t bi = static_cast<size_t>(by) * mw + bx;
      const int offset = window_offset(blkoffs[bi], pw, ph, dftgrids.pad, lfsparms);
      if (low_contrast_block(offset, lfsparms.windowsize, pdata, pw, lfsparms)) {
        maps->low_contrast_map[bi] = 1;
        continue;
      }
      windows.push_back({bi, offset, -1});
    }
    if (windows.empty()) continue;

    // The windows one block apart from the row's first form a run whose row
    // sums are taken together; any other window is summed on its own.
    const int y0 = floor_div(windows.front().offset, pw);
    const int x0 = windows.front().offset - y0 * pw;
    int count = 0;
    for (Window& w : windows) {
      const int dx = w.offset - y0 * pw - x0;
      if (dx >= 0 && dx < pw && dx % stride == 0) {
        w.lane = dx / stride;
        count = std::max(count, w.lane + 1);
      }
    }
    const bool batched = rowsums.compute(y0, x0, count);
    for (const Window& w : windows) {
      if (batched && w.lane >= 0) {
        dft_dir_powers(&powers, rowsums, w.lane, dftwaves, dftgrids);
      } else {
        dft_dir_powers(&powers, pdata, w.offset, dftwaves, dftgrids);
      }
      dft_power_stats(&stats, powers);
      int dir = primary_dir_test(powers, stats, lfsparms);
      if (dir == kInvalidDir) dir = secondary_fork_test(powers, stats, lfsparms);
      if (dir != kInvalidDir) {
        maps->direction_map[w.block] = dir;
      } else {
        maps->low_flow_map[w.block] = 1;
      }
    }
  }
}

}  // namespace ridgel::nbis
