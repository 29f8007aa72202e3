// Minutia detection on the binary image (detect_minutiae_V2): the
// horizontal and vertical scans for feature patterns, with high-curvature
// and loop handling and duplicate checks, appending candidates to a list.
#pragma once

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Appends the minutiae found in the iw x ih internal binary image bdata
// (1 = ridge, 0 = valley) to *minutiae, using the block maps (mw x mh).
// Small loops may be filled in bdata. Returns 0 or a negative NBIS code.
int detect_minutiae_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                       const int* direction_map, const int* low_flow_map,
                       const int* high_curve_map, int mw, int mh, const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
