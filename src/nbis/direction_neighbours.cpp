// Neighbour measures of a direction map.
#include "nbis/direction_neighbours.h"

#include <cmath>
#include <cstdlib>

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

namespace {

// Neighbour steps clockwise from north-west: NW, N, NE, E, SE, S, SW, W.
constexpr int kDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

}  // namespace

void eight_neighbours(const int* map, int mx, int my, int mw, int mh, int out[8]) {
  for (int i = 0; i < 8; ++i) {
    const int x = mx + kDx[i];
    const int y = my + kDy[i];
    out[i] = (x >= 0 && x < mw && y >= 0 && y < mh) ? map[y * mw + x] : kInvalidDir;
  }
}

NeighbourAverage average_8nbr_dir(const int* map, int mx, int my, int mw, int mh,
                                  const Dir2Rad& dir2rad) {
  NeighbourAverage result;
  int nbrs[8];
  eight_neighbours(map, mx, my, mw, mh, nbrs);
  double cospart = 0.0;
  double sinpart = 0.0;
  for (int dir : nbrs) {
    // Only directions of the table count; NBIS's maps hold no other value.
    if (dir < 0 || dir >= dir2rad.ndirs) continue;
    cospart += dir2rad.cos[dir];
    sinpart += dir2rad.sin[dir];
    ++result.nvalid;
  }
  if (result.nvalid == 0) return result;

  cospart /= static_cast<double>(result.nvalid);
  sinpart /= static_cast<double>(result.nvalid);
  const double strength = trunc_dbl_precision(cospart * cospart + sinpart * sinpart, kTruncScale);
  if (strength < kAverageDirStrengthMin) return result;
  result.dir_strength = strength;

  // Angle on 0..2pi, then back to direction units, rounded and wrapped.
  const double pi2 = 2 * kPi;
  double theta = std::atan2(sinpart, cospart);
  theta += pi2;
  theta = std::fmod(theta, pi2);
  const double pi_factor = pi2 / static_cast<double>(dir2rad.ndirs);
  const double avr = trunc_dbl_precision(theta / pi_factor, kTruncScale);
  result.avrdir = sround(avr) % dir2rad.ndirs;
  return result;
}

int num_valid_8nbrs(const int* map, int mx, int my, int mw, int mh) {
  int nbrs[8];
  eight_neighbours(map, mx, my, mw, mh, nbrs);
  int nvalid = 0;
  for (int dir : nbrs) nvalid += dir >= 0 ? 1 : 0;
  return nvalid;
}

int closest_dir_dist(int dir1, int dir2, int ndirs) {
  if (dir1 < 0 || dir2 < 0) return kInvalidDir;
  const int d1 = std::abs(dir2 - dir1);
  const int d2 = ndirs - d1;
  return d1 < d2 ? d1 : d2;
}

}  // namespace ridgel::nbis
