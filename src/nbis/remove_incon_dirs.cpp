// Removal of inconsistent directions, centre outward.
#include "nbis/remove_incon_dirs.h"

#include <algorithm>
#include <cstdlib>

#include "nbis/direction_neighbours.h"
#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

int remove_dir(const int* map, int mx, int my, int mw, int mh, const Dir2Rad& dir2rad,
               const LFSPARMS& lfsparms) {
  const NeighbourAverage avg = average_8nbr_dir(map, mx, my, mw, mh, dir2rad);
  if (avg.nvalid < lfsparms.rmv_valid_nbr_min) return 1;
  if (avg.dir_strength >= lfsparms.dir_strength_min) {
    int dist = std::abs(avg.avrdir - map[my * mw + mx]);
    dist = std::min(dist, dir2rad.ndirs - dist);
    if (dist > lfsparms.dir_distance_max) return 2;
  }
  return 0;
}

namespace {

class Remover {
 public:
  Remover(int* map, int mw, int mh, const Dir2Rad& dir2rad, const LFSPARMS& lfsparms)
      : map_(map), mw_(mw), mh_(mh), dir2rad_(dir2rad), lfsparms_(lfsparms) {}

  // Tests block (x, y); returns 1 when its direction was removed.
  int test(int x, int y) {
    int& cell = map_[y * mw_ + x];
    if (cell != kInvalidDir && remove_dir(map_, x, y, mw_, mh_, dir2rad_, lfsparms_)) {
      cell = kInvalidDir;
      return 1;
    }
    return 0;
  }

  // One pass: the centre, then the four edges of each growing square. The
  // walks and their ends are NBIS's: the top edge runs left to right and
  // stops one short of the right edge's column, the right edge runs down and
  // stops one short of the bottom row, the bottom edge runs right to left
  // down to column lbox - 1, the left edge runs up to row tbox - 1; each
  // clipped to the map.
  int pass() {
    const int cx = mw_ >> 1;
    const int cy = mh_ >> 1;
    int removed = test(cx, cy);
    int lbox = cx - 1;
    int tbox = cy - 1;
    int rbox = cx + 1;
    int bbox = cy + 1;
    while (lbox >= 0 || rbox < mw_ || tbox >= 0 || bbox < mh_) {
      if (tbox >= 0) {
        for (int x = std::max(lbox, 0), end = std::min(rbox - 1, mw_ - 1); x <= end; ++x) {
          removed += test(x, tbox);
        }
      }
      if (rbox < mw_) {
        for (int y = std::max(tbox, 0), end = std::min(bbox - 1, mh_ - 1); y <= end; ++y) {
          removed += test(rbox, y);
        }
      }
      if (bbox < mh_) {
        for (int x = std::min(rbox, mw_ - 1), end = std::max(lbox - 1, 0); x >= end; --x) {
          removed += test(x, bbox);
        }
      }
      if (lbox >= 0) {
        for (int y = std::min(bbox, mh_ - 1), end = std::max(tbox - 1, 0); y >= end; --y) {
          removed += test(lbox, y);
        }
      }
      --lbox;
      --tbox;
      ++rbox;
      ++bbox;
    }
    return removed;
  }

 private:
  int* map_;
  int mw_;
  int mh_;
  const Dir2Rad& dir2rad_;
  const LFSPARMS& lfsparms_;
};

}  // namespace

void remove_incon_dirs(int* map, int mw, int mh, const Dir2Rad& dir2rad, const LFSPARMS& lfsparms) {
  Remover remover(map, mw, mh, dir2rad, lfsparms);
  while (remover.pass() != 0) {
  }
}

}  // namespace ridgel::nbis
