// Straight-line geometry of false-minutia removal and ridge counting, with
// NBIS's rounding: the pixels of a line, the distance between points,
// relative minima and maxima of a profile, the "free path" test and the
// search for a pixel value along a direction.
#pragma once

#include <vector>

#include "nbis/lfs_params.h"
#include "nbis/line_direction.h"

namespace ridgel::nbis {

// The contiguous pixels of the line from (x1, y1) to (x2, y2), both ends
// included (line_points).
struct LinePoints {
  std::vector<int> x, y;
  int size() const { return static_cast<int>(x.size()); }
};
void line_points(LinePoints* line, int x1, int y1, int x2, int y2);

// Euclidean distance (squared_distance, angle2line and line2direction are
// in line_direction.h).
double distance(int x1, int y1, int x2, int y2);

// Relative minima (type -1) and maxima (type 1) of items, the middle of a
// plateau taken (minmaxs).
struct MinMax {
  int value;
  int type;
  int index;
};
void minmaxs(std::vector<MinMax>* out, const int* items, int num);

// True when the line between the two points changes pixel value at most
// lfsparms.maxtrans times.
bool free_path(int x1, int y1, int x2, int y2, const unsigned char* bdata, int iw, int ih,
               const LFSPARMS& lfsparms);

// Steps up to maxsteps times by (delta_x, delta_y) from (strt_x, strt_y),
// rounding each position, until a pixel equal to pix; then returns true with
// that pixel and the one before it as a 4-connected feature/edge pair.
// False (outputs -1) when the walk leaves the image or runs out of steps.
bool search_in_direction(int* ox, int* oy, int* oex, int* oey, int pix, int strt_x, int strt_y,
                         double delta_x, double delta_y, int maxsteps, const unsigned char* bdata,
                         int iw, int ih);

}  // namespace ridgel::nbis
