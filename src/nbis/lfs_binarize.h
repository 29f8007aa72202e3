// The binarisation-only pipeline (lfs_binarize_V2): the steps of
// lfs_detect_minutiae_V2 up to the binary image.
#pragma once

#include "nbis/lfs_params.h"

namespace ridgel::nbis {

// Binarises the iw x ih 8-bit image idata with lfsparms. On success returns
// 0 and hands out *obdata (iw x ih bytes, 0 = ridge, 255 = valley; allocated
// with malloc, the caller releases it with free), *obw = iw and *obh = ih.
// On failure returns NBIS's negative code (see gen_maps_and_binary), -580
// when the result cannot be allocated, and leaves the outputs untouched.
int lfs_binarize_V2(const unsigned char* idata, int iw, int ih, unsigned char** obdata, int* obw,
                    int* obh, const LFSPARMS* lfsparms);

}  // namespace ridgel::nbis
