// Minutia detection (detect_minutiae_V2): the horizontal and the vertical
// scan of the binary image with the block maps read per pixel, giving the
// candidate list that false-minutia removal starts from.
#pragma once

#include <vector>

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Spreads an mw x mh block map over an iw x ih image: each block's value
// fills its blocksize x blocksize pixels, the blocks placed as
// block_offsets places them (the last column and row against the right and
// bottom edges, overwriting the overlap). Returns 0, -80 (reported) when
// the image is smaller than one block, or -591 (reported) when the map's
// size does not fit the image.
int pixelize_map(std::vector<int>* pmap, int iw, int ih, const int* map, int mw, int mh,
                 int blocksize);

// Detects the candidate minutiae of the iw x ih binary image bdata
// (1 = ridge, 0 = valley, as gray2bin(1, 1, 0) makes it from the 0/255
// binarisation) with the final direction, low-flow and high-curvature maps
// (mw x mh blocks), appending them to minutiae in NBIS's order. Small loops
// met on the way are filled in bdata. Returns 0, or a negative code (-80,
// -591 as pixelize_map; -230, -240, -380, -432 when memory runs out or the
// list breaks), reported on standard error. A std::bad_alloc from the
// working buffers propagates. Thread-safe: calls on different images may
// run at once.
int detect_minutiae_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                       const int* direction_map, const int* low_flow_map,
                       const int* high_curve_map, int mw, int mh, const LFSPARMS& lfsparms);

// Rewrites every pixel of an iw x ih image: below thresh becomes less_pix,
// the rest greater_pix. gray2bin(1, 1, 0) turns the 0/255 binarisation into
// detection's 1/0 image, gray2bin(1, 255, 0) turns it back.
void gray2bin(int thresh, int less_pix, int greater_pix, unsigned char* pixels, int iw, int ih);

}  // namespace ridgel::nbis
