// The low-contrast test of one analysis window (low_contrast_block).
#pragma once

#include "nbis/lfs_params.h"

namespace ridgel::nbis {

// Tells whether the windowsize x windowsize window at offset of the six-bit
// padded image pdata (row length pw) has too little contrast: the spread
// between its percentile_min_max lowest and highest pixels is below
// min_contrast_delta. Returns 1 (low contrast) or 0.
int low_contrast_block(int offset, int windowsize, const unsigned char* pdata, int pw,
                       const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
