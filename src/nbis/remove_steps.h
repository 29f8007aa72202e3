// The ten steps of false-minutia removal, each on the list as the step
// before left it. bdata is the internal binary image (1 = ridge, 0 =
// valley); maps are mw x mh blocks. Each returns 0 or a negative NBIS code.
#pragma once

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Pairs of one type facing each other on one small island or lake: the loop
// is filled and both are removed.
int remove_islands_and_lakes(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                             const LFSPARMS& lfsparms);
// Bifurcations on a loop of at most small_loop_len pixels.
int remove_holes(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                 const LFSPARMS& lfsparms);
// Minutiae whose point trans_dir_pix pixels behind them lies in a block
// without direction.
int remove_pointing_invblock_V2(MINUTIAE* minutiae, const int* direction_map, int mw, int mh,
                                const LFSPARMS& lfsparms);
// Minutiae in a block margin next to the map's edge or to a block without
// direction that has too few valid neighbours.
int remove_near_invblock_V2(MINUTIAE* minutiae, const int* direction_map, int mw, int mh,
                            const LFSPARMS& lfsparms);
// Minutiae on the side of a ridge or valley: moved to the tip of their
// contour when it has one clear tip, removed otherwise.
int remove_or_adjust_side_minutiae_V2(MINUTIAE* minutiae, const unsigned char* bdata, int iw,
                                      int ih, const int* direction_map, int mw, int mh,
                                      const LFSPARMS& lfsparms);
// An ending and a bifurcation facing each other on one short hook.
int remove_hooks(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                 const LFSPARMS& lfsparms);
// Pairs of one type facing each other across a short free gap.
int remove_overlaps(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                    const LFSPARMS& lfsparms);
// Minutiae whose feature widens irregularly along its contour.
int remove_malformations(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                         const int* low_flow_map, int mw, int mh, const LFSPARMS& lfsparms);
// Minutiae in low-flow or high-curvature blocks that sit on pore-like,
// narrow loops.
int remove_pores_V2(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                    const int* direction_map, const int* low_flow_map, const int* high_curve_map,
                    int mw, int mh, const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
