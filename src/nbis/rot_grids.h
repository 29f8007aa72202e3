// Rotated sampling grids (init_rotgrids): for each direction, the offsets of
// a grid_w x grid_h grid of pixels rotated about its centre, as offsets into
// a padded image of known width.
#pragma once

#include <vector>

namespace ridgel::nbis {

// Where a grid's offsets are measured from (RELATIVE2CENTER / RELATIVE2ORIGIN).
enum class GridAnchor { kCenter = 0, kOrigin = 1 };

// Passed as pad: use the padding the grid itself needs (UNDEFINED).
inline constexpr int kUndefinedPad = -1;

struct RotGrids {
  int pad = 0;  // padding of the image the offsets address
  GridAnchor relative2 = GridAnchor::kCenter;
  double start_angle = 0.0;
  int ngrids = 0;
  int grid_w = 0;
  int grid_h = 0;
  std::vector<int> offsets;  // ngrids grids of grid_w * grid_h offsets, row by row

  const int* grid(int dir) const { return offsets.data() + dir * grid_w * grid_h; }
};

// Builds ndirs grids, direction d rotated by start_dir_angle + d * pi/ndirs,
// for an image of width iw padded by pad pixels on each side. Returns 0, or
// -32 (reported) when pad is smaller than the rotation needs.
int init_rotgrids(RotGrids* out, int iw, int ih, int pad, double start_dir_angle, int ndirs,
                  int grid_w, int grid_h, GridAnchor relative2);

}  // namespace ridgel::nbis
