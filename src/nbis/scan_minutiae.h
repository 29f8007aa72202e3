// The two scans of minutia detection over a binary image (1 = ridge,
// 0 = valley): pairs of adjacent rows left to right (horizontal scan), then
// pairs of adjacent columns top to bottom (vertical scan), each looking for
// the feature patterns and handing every match to the candidate processing
// (direction, high-curvature adjustment, loops, duplicates).
#pragma once

#include "nbis/block_map_view.h"
#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// The final direction, low-flow and high-curvature maps, read per pixel.
struct PixelMaps {
  BlockMapView direction;
  BlockMapView low_flow;
  BlockMapView high_curve;
};

// Scans rows cy and cy + 1 for every cy, appending candidates to minutiae
// (which may also lose entries replaced by better ones) and filling loops
// in bdata. Returns 0 or a negative code.
int scan4minutiae_horizontally_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                                  const PixelMaps& maps, const LFSPARMS& lfsparms);

// The same over columns cx and cx + 1.
int scan4minutiae_vertically_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                                const PixelMaps& maps, const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
