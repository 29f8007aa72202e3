// The quality map (gen_quality_map: 0 unusable .. 4 good per block, from the
// four block maps and their neighbourhoods) and each minutia's reliability
// (combined_minutia_quality: the quality level of its block combined with
// the grey-level statistics of the input image around it).
#pragma once

#include <vector>

#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Quality levels, from the block's own flags and those of the blocks up to
// two away; blocks that close to the map's edge get at most 1.
void gen_quality_map(std::vector<int>* quality_map, const int* direction_map,
                     const int* low_contrast_map, const int* low_flow_map,
                     const int* high_curve_map, int mw, int mh);

// Reliability in [0, 1] of a minutia at (x, y) from the iw x ih grey image
// idata: min(stdev / 64, 1 - |mean - 127| / 127) over the square of
// radius_pix around it (0 when the square does not fit).
double grayscale_reliability(int x, int y, const unsigned char* idata, int iw, int ih,
                             int radius_pix);

// Sets every minutia's reliability from the quality map (mw x mh blocks of
// blocksize pixels) and the 8-bit grey image (depth id, ppmm pixels per
// millimetre). Returns 0, or -2 (id is not 8) / -3 (a quality value outside
// 0..4), reported.
int combined_minutia_quality(MINUTIAE* minutiae, const int* quality_map, int mw, int mh,
                             int blocksize, const unsigned char* idata, int iw, int ih, int id,
                             double ppmm);

}  // namespace ridgel::nbis
