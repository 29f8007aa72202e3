// The front half of minutia detection: lookup tables, padding, six-bit
// scaling, the block maps and the binary image, as lfs_detect_minutiae_V2
// runs them before it looks for minutiae.
#pragma once

#include "nbis/binarize.h"
#include "nbis/image_maps.h"
#include "nbis/lfs_params.h"

namespace ridgel::nbis {

// Runs the maps and the binarisation on the iw x ih 8-bit image idata.
// On success returns 0 with the maps and the binary image (the input's
// size). Errors, each reported on standard error as NBIS does: -80 image
// smaller than one block, -32 padding too small for the grids, -160 / -580
// padded copy not allocated, -540 DFT grids not square, -581 binary image of
// another size. A std::bad_alloc from the working buffers propagates.
// Thread-safe: two calls may run at once.
int gen_maps_and_binary(ImageMaps* maps, BinaryImage* binary, const unsigned char* idata, int iw,
                        int ih, const LFSPARMS& lfsparms, MapStepSink* sink = nullptr);

}  // namespace ridgel::nbis
