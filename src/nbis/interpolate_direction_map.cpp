// Interpolation of invalid directions.
#include "nbis/interpolate_direction_map.h"

#include <algorithm>
#include <vector>

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

int find_valid_block(int* nbr_dir, int* nbr_x, int* nbr_y, const int* direction_map,
                     const int* low_contrast_map, int sx, int sy, int mw, int mh, int x_incr,
                     int y_incr) {
  // The walk starts one step away from (sx, sy), so the start block is never tested.
  for (int x = sx + x_incr, y = sy + y_incr; x >= 0 && x < mw && y >= 0 && y < mh;
       x += x_incr, y += y_incr) {
    // A low-contrast block ends the search before its direction is looked at. A valid block beyond
    // it is never reached.
    if (low_contrast_map[y * mw + x]) return 0;
    const int dir = direction_map[y * mw + x];
    // Any non-negative value is a direction; kInvalidDir is -1.
    if (dir >= 0) {
      *nbr_dir = dir;
      *nbr_x = x;
      *nbr_y = y;
      return 1;
    }
  }
  return 0;
}

void interpolate_direction_map(int* direction_map, const int* low_contrast_map, int mw, int mh,
                               const LFSPARMS& lfsparms) {
  // Search order and steps: north, east, south, west.
  constexpr int kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  // Writing into a copy keeps blocks filled in this pass from feeding later blocks in the same
  // pass.
  std::vector<int> out(direction_map, direction_map + static_cast<size_t>(mw) * mh);
  for (int y = 0; y < mh; ++y) {
    for (int x = 0; x < mw; ++x) {
      const int bi = y * mw + x;
      if (low_contrast_map[bi] || direction_map[bi] != kInvalidDir) continue;
      bool found[4] = {};
      int dirs[4] = {};
      int dists[4] = {};
      int total_found = 0;
      int total_dist = 0;
      for (int k = 0; k < 4; ++k) {
        int nx = 0;
        int ny = 0;
        found[k] = find_valid_block(&dirs[k], &nx, &ny, direction_map, low_contrast_map, x, y, mw,
                                    mh, kSteps[k][0], kSteps[k][1]) == 1;
        if (!found[k]) continue;
        // Projecting onto the step gives a positive distance in every direction. Going north to ny
        // = y-3 gives (y-3-y)*-1 = 3.
        dists[k] = (nx - x) * kSteps[k][0] + (ny - y) * kSteps[k][1];
        total_dist += dists[k];
        ++total_found;
      }
      // With too few directions found, the block stays invalid.
      if (total_found < lfsparms.min_interpolate_nbrs) continue;

      // A nearer block weighs more: each weight is the distance of the others.
      int deltas[4] = {};
      int total_delta = 0;
      for (int k = 0; k < 4; ++k) {
        if (!found[k]) continue;
        // Example: north at distance 1 with direction 4, and east at distance 3 with direction 8.
        // total_dist is 4, the deltas are 3 and 1, total_delta is 4, and the average is 4*0.75 +
        // 8*0.25 = 5.
        deltas[k] = total_dist - dists[k];
        total_delta += deltas[k];
      }
      double avr_dir = 0.0;
      for (int k = 0; k < 4; ++k) {
        if (found[k]) avr_dir += dirs[k] * (deltas[k] / static_cast<double>(total_delta));
      }
      // The average is cut to 1/16384 steps before sround, so the rounding matches NBIS on every
      // machine.
      out[bi] = sround(trunc_dbl_precision(avr_dir, kTruncScale));
    }
  }
  std::copy(out.begin(), out.end(), direction_map);
}

}  // namespace ridgel::nbis
