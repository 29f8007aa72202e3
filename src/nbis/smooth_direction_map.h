// Smoothing of a direction map with its neighbours (smooth_direction_map).
#pragma once

#include "nbis/dir2rad.h"
#include "nbis/lfs_params.h"

namespace ridgel::nbis {

// Visits the blocks row by row, in place (later blocks see the new values of
// earlier ones), skipping low-contrast blocks. Where the neighbours' average
// is strong enough, a valid block with at least rmv_valid_nbr_min valid
// neighbours, or an invalid block with at least smth_valid_nbr_min, takes
// the average direction.
void smooth_direction_map(int* direction_map, const int* low_contrast_map, int mw, int mh,
                          const Dir2Rad& dir2rad, const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
