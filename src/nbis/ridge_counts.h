// Neighbours and ridge counts of the final minutiae (count_minutiae_ridges):
// the list is sorted by x * iw + y, entries on one pixel are dropped, and
// each minutia but the last gets up to max_nbrs nearest neighbours further
// on in the list, ordered clockwise from vertical, with the number of
// ridges crossed on the way to each.
#pragma once

#include "nbis/lfs_params.h"
#include "nbis/line_geometry.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Counts on the internal binary image bdata (1 = ridge, 0 = valley). Fills
// each minutia's nbrs, ridge_counts (malloc arrays, null when it has no
// neighbour) and num_nbrs. Returns 0 or a negative NBIS code (reported).
int count_minutiae_ridges(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                          const LFSPARMS& lfsparms);

// Ridges crossed along line (its first pixel excluded from the count: the
// run of the start pixel's value is skipped). A ridge is a run of
// ridge_pix between valley_pix pixels whose crossing is confirmed by
// walking the ridge's edge up to max_ridge_steps pixels each way without
// meeting the pixel before it. Returns the count (>= 0).
int count_ridges_on_line(const LinePoints& line, int valley_pix, int ridge_pix,
                         const unsigned char* bdata, int iw, int ih, int max_ridge_steps);

}  // namespace ridgel::nbis
