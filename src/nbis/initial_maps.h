// The first block maps (gen_initial_maps): for every block, the low-contrast
// test of its window and, for windows with contrast, the DFT direction with
// the low-flow flag where no direction passes.
#pragma once

#include <vector>

#include "nbis/dft_waves.h"
#include "nbis/lfs_params.h"
#include "nbis/padded_image.h"
#include "nbis/rot_grids.h"

namespace ridgel::nbis {

struct InitialMaps {
  int mw = 0;
  int mh = 0;
  std::vector<int> direction_map;     // direction or kInvalidDir
  std::vector<int> low_contrast_map;  // 1 = low contrast
  std::vector<int> low_flow_map;      // 1 = no DFT direction found
};

// Offset in the padded image of the analysis window of the block at blkoff:
// windowoffset pixels up and left of the block, then kept within the image
// (away from the padding) as far as the image's size allows.
int window_offset(int blkoff, int pw, int ph, int pad, const LFSPARMS& lfsparms);

// Rows above and below a padded image that the windows of an iw x ih image,
// rotated by dftgrids, reach outside the padded frame (0 for every image at
// least 17 pixels high with the built-in sets).
int window_guard_rows(int iw, int ih, const RotGrids& dftgrids, const LFSPARMS& lfsparms);

// Builds the initial direction, low-contrast and low-flow maps of the
// six-bit padded image from the block offsets blkoffs (mw x mh blocks).
void gen_initial_maps(InitialMaps* maps, const std::vector<int>& blkoffs, int mw, int mh,
                      const PaddedImage& image, const DftWaves& dftwaves, const RotGrids& dftgrids,
                      const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
