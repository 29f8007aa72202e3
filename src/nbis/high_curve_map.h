// The high-curvature map (gen_high_curve_map), with the two measures it uses:
// vorticity around an invalid block and curvature at a valid one.
#pragma once

#include <vector>

#include "nbis/lfs_params.h"

namespace ridgel::nbis {

// Net turning of the valid neighbours of block (mx, my), walked clockwise
// from north-west: +1 for each step between two different valid directions
// that turns by at most half the circle clockwise, -1 otherwise.
int vorticity(const int* map, int mx, int my, int mw, int mh, int ndirs);

// Largest distance between the direction of block (mx, my) and a valid
// neighbour's, or -1 when none.
int curvature(const int* map, int mx, int my, int mw, int mh, int ndirs);

// Flags (1) each block with valid neighbours that is invalid with at least
// vort_valid_nbr_min of them and vorticity of at least
// highcurv_vorticity_min, or valid with curvature of at least
// highcurv_curvature_min.
std::vector<int> gen_high_curve_map(const int* direction_map, int mw, int mh,
                                    const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
