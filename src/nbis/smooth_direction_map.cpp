// Smoothing of the direction map.
#include "nbis/smooth_direction_map.h"

#include "nbis/direction_neighbours.h"
#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

void smooth_direction_map(int* direction_map, const int* low_contrast_map, int mw, int mh,
                          const Dir2Rad& dir2rad, const LFSPARMS& lfsparms) {
  for (int my = 0; my < mh; ++my) {
    for (int mx = 0; mx < mw; ++mx) {
      const int bi = my * mw + mx;
      // A low-contrast block is never rewritten here, yet its direction stays in the map that
      // average_8nbr_dir reads for its neighbours.
      if (low_contrast_map[bi]) continue;
      const NeighbourAverage avg = average_8nbr_dir(direction_map, mx, my, mw, mh, dir2rad);
      if (avg.dir_strength < lfsparms.dir_strength_min) continue;
      const int needed = direction_map[bi] != kInvalidDir ? lfsparms.rmv_valid_nbr_min
                                                          : lfsparms.smth_valid_nbr_min;
      // Short of the needed count, the block keeps its old value, so an invalid block with too few
      // valid neighbours stays invalid.
      if (avg.nvalid >= needed) direction_map[bi] = avg.avrdir;
    }
  }
}

}  // namespace ridgel::nbis
