// High-curvature map.
#include "nbis/high_curve_map.h"

#include <cstddef>

#include "nbis/direction_neighbours.h"
#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

// Each of the eight neighbour pairs counts at most once: a pair with equal directions, or with a
// negative (invalid) direction, adds nothing. So the result lies in -8..8.
int vorticity(const int* map, int mx, int my, int mw, int mh, int ndirs) {
  int nbrs[8];
  eight_neighbours(map, mx, my, mw, mh, nbrs);
  int vmeasure = 0;
  for (int i = 0; i < 8; ++i) {
    const int dir1 = nbrs[i];
    const int dir2 = nbrs[(i + 1) % 8];
    if (dir1 == dir2 || dir1 < 0 || dir2 < 0) continue;
    int dist = dir2 - dir1;
    // This wraps the difference into 0..ndirs-1. With ndirs 16, going from 14 to 2 gives -12+16 =
    // 4, which is at most 8, so +1. Going from 2 to 14 gives 12, which is more than 8, so -1.
    if (dist < 0) dist += ndirs;
    vmeasure += dist > (ndirs >> 1) ? -1 : 1;
  }
  return vmeasure;
}

int curvature(const int* map, int mx, int my, int mw, int mh, int ndirs) {
  int nbrs[8];
  eight_neighbours(map, mx, my, mw, mh, nbrs);
  const int dir = map[my * mw + mx];
  // Starting at -1 keeps -1 when no neighbour gives a larger distance.
  int cmeasure = -1;
  for (int nbr : nbrs) {
    const int dist = closest_dir_dist(dir, nbr, ndirs);
    if (dist > cmeasure) cmeasure = dist;
  }
  return cmeasure;
}

std::vector<int> gen_high_curve_map(const int* direction_map, int mw, int mh,
                                    const LFSPARMS& lfsparms) {
  std::vector<int> high_curve_map(static_cast<size_t>(mw) * mh, 0);
  const int ndirs = lfsparms.num_directions;
  for (int by = 0; by < mh; ++by) {
    for (int bx = 0; bx < mw; ++bx) {
      const int nvalid = num_valid_8nbrs(direction_map, bx, by, mw, mh);
      // A block with no valid neighbour keeps 0, whatever its own direction.
      if (nvalid <= 0) continue;
      bool high = false;
      if (direction_map[by * mw + bx] == kInvalidDir) {
        high = nvalid >= lfsparms.vort_valid_nbr_min &&
               vorticity(direction_map, bx, by, mw, mh, ndirs) >= lfsparms.highcurv_vorticity_min;
      } else {
        high = curvature(direction_map, bx, by, mw, mh, ndirs) >= lfsparms.highcurv_curvature_min;
      }
      // The flags go into a separate map, so direction_map is only read here.
      high_curve_map[by * mw + bx] = high ? 1 : 0;
    }
  }
  return high_curve_map;
}

}  // namespace ridgel::nbis
