// Measures of a block's eight neighbours in a direction map, shared by the
// map steps: their average direction (average_8nbr_dir), how many are valid
// (num_valid_8nbrs) and the distance between two directions
// (closest_dir_dist).
#pragma once

#include "nbis/dir2rad.h"

namespace ridgel::nbis {

struct NeighbourAverage {
  int avrdir = -1;          // average direction, or kInvalidDir
  double dir_strength = 0;  // 0..1, cut to 1/16384; 0 when there is no average
  int nvalid = 0;           // neighbours with a valid direction
};

// Averages the valid directions among the 8 neighbours of block (mx, my) of
// the mw x mh map on the doubled circle. A neighbourhood whose strength is
// below 0.2 has no average.
NeighbourAverage average_8nbr_dir(const int* map, int mx, int my, int mw, int mh,
                                  const Dir2Rad& dir2rad);

// Counts the neighbours of block (mx, my) with a valid (non-negative) value.
int num_valid_8nbrs(const int* map, int mx, int my, int mw, int mh);

// Shortest distance between two directions on a circle of ndirs, or -1 when
// either is invalid.
int closest_dir_dist(int dir1, int dir2, int ndirs);

// The 8 neighbours of block (mx, my), clockwise from north-west; a neighbour
// outside the map reads as kInvalidDir.
void eight_neighbours(const int* map, int mx, int my, int mw, int mh, int out[8]);

}  // namespace ridgel::nbis
