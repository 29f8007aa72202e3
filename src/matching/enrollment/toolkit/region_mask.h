// A clean finger mask from a coarse region map: the largest connected region,
// its outline smoothed with LOWESS, filled row by row.
#pragma once

#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

// New mask of the raster's size: 1 inside the smoothed outline of the largest
// 4-connected region of nonzero pixels, 0 elsewhere (all 0 when that region
// has no outline of more than 50 points). The raster is relabelled in place:
// the largest region keeps the low 8 bits of its label, the rest becomes 0.
// Null for a null raster or when memory ran out.
Raster* smoothRegionMask(Raster* raster);

}  // namespace ridgel
