// Removal of directions that disagree with their neighbours
// (remove_incon_dirs).
#pragma once

#include "nbis/dir2rad.h"
#include "nbis/lfs_params.h"

namespace ridgel::nbis {

// Tells whether the valid direction of block (mx, my) should go: it has
// fewer than rmv_valid_nbr_min valid neighbours (1), or their average is
// strong and more than dir_distance_max away from it (2). Returns 0 to keep.
int remove_dir(const int* map, int mx, int my, int mw, int mh, const Dir2Rad& dir2rad,
               const LFSPARMS& lfsparms);

// Invalidates such directions in place, visiting the map from its centre
// block outward along the edges of growing squares (top, right, bottom,
// left), and repeats whole passes until one removes nothing.
void remove_incon_dirs(int* map, int mw, int mh, const Dir2Rad& dir2rad, const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
