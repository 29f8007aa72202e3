// Where a detected minutia points: from its block's ridge flow in
// low-curvature areas (get_low_curvature_direction), or, in high-curvature
// areas, from the sharpest turn of its contour, which may also move it or
// reveal a loop (adjust_high_curvature_minutia_V2).
#pragma once

#include "nbis/block_map_view.h"
#include "nbis/lfs_params.h"
#include "nbis/minutia_list.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// The full-circle direction (0..2*ndirs-1) of a minutia found by a scan of
// orientation scan_dir in a block of direction imapval (0..ndirs-1).
int get_low_curvature_direction(ScanDir scan_dir, int appearing, int imapval, int ndirs);

// A minutia's place, its edge pixel and direction.
struct MinutiaPlacement {
  int x;
  int y;
  int ex;
  int ey;
  int direction;
};

// Moves the minutia at (x, y) with edge pixel (ex, ey) to the sharpest turn
// of its contour and points it into the feature. Returns 0 with *out set,
// kIgnore when the contour is short, too straight or its inside has the
// wrong colour, or when it closes into a loop (a counter-clockwise loop is
// first handed to process_loop_V2, which may fill it in bdata or add
// minutiae), or a negative code.
int adjust_high_curvature_minutia_V2(MinutiaPlacement* out, int x, int y, int ex, int ey,
                                     unsigned char* bdata, int iw, int ih,
                                     const BlockMapView& low_flow_map, MINUTIAE* minutiae,
                                     const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
