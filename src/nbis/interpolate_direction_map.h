// Filling of invalid directions from the nearest valid blocks in the four
// axis directions (interpolate_direction_map).
#pragma once

#include "nbis/lfs_params.h"

namespace ridgel::nbis {

// Walks from block (sx, sy) by (x_incr, y_incr) until a valid direction
// (found: returns 1 with it and its block) or a low-contrast block or the
// map's edge (returns 0).
int find_valid_block(int* nbr_dir, int* nbr_x, int* nbr_y, const int* direction_map,
                     const int* low_contrast_map, int sx, int sy, int mw, int mh, int x_incr,
                     int y_incr);

// Every invalid block with contrast that finds at least min_interpolate_nbrs
// valid blocks to the north, east, south and west takes their average,
// each weighted by the summed distance of the others; the map read is the
// map before this step.
void interpolate_direction_map(int* direction_map, const int* low_contrast_map, int mw, int mh,
                               const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
