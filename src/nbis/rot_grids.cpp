// Builds the rotated sampling grids.
#include "nbis/rot_grids.h"

#include <algorithm>
#include <cmath>

#include "nbis/lfs_constants.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// Padding that keeps every rotated grid inside the image buffer.
int grid_padding(int grid_w, int grid_h, GridAnchor relative2) {
  const double diag = std::sqrt(static_cast<double>(grid_w * grid_w + grid_h * grid_h));
  const double reach =
      relative2 == GridAnchor::kCenter ? (diag - 1) / 2.0 : (diag - std::min(grid_w, grid_h)) / 2.0;
  return sround(trunc_dbl_precision(reach, kTruncScale));
}

}  // namespace

int init_rotgrids(RotGrids* out, int iw, int /*ih*/, int pad, double start_dir_angle, int ndirs,
                  int grid_w, int grid_h, GridAnchor relative2) {
  const int needed = grid_padding(grid_w, grid_h, relative2);
  if (pad != kUndefinedPad && pad < needed) {
    lfs_report("ERROR : init_rotgrids : Pad passed is too small\n");
    return -32;
  }
  RotGrids grids;
  grids.pad = pad == kUndefinedPad ? needed : pad;
  grids.relative2 = relative2;
  grids.start_angle = start_dir_angle;
  grids.ngrids = ndirs;
  grids.grid_w = grid_w;
  grids.grid_h = grid_h;
  grids.offsets.resize(static_cast<size_t>(ndirs) * grid_w * grid_h);

  const int pw = iw + 2 * grids.pad;
  const double cx = (grid_w - 1) / 2.0;
  const double cy = (grid_h - 1) / 2.0;
  const double step = kPi / static_cast<double>(ndirs);
  int* offset = grids.offsets.data();
  // The angle is accumulated step by step, as NBIS does, so the grids come
  // out bit for bit the same.
  double theta = start_dir_angle;
  for (int dir = 0; dir < ndirs; ++dir, theta += step) {
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    for (int iy = 0; iy < grid_h; ++iy) {
      // Pixel (ix, iy) goes to C + R(theta) (P - C); offsets relative to the
      // grid's origin add C back.
      double fxm = -1.0 * ((iy - cy) * sn);
      double fym = (iy - cy) * cs;
      if (relative2 == GridAnchor::kOrigin) {
        fxm += cx;
        fym += cy;
      }
      for (int ix = 0; ix < grid_w; ++ix) {
        const double fx = trunc_dbl_precision(fxm + (ix - cx) * cs, kTruncScale);
        const double fy = trunc_dbl_precision(fym + (ix - cx) * sn, kTruncScale);
        *offset++ = sround(fx) + sround(fy) * pw;
      }
    }
  }
  *out = std::move(grids);
  return 0;
}

}  // namespace ridgel::nbis
