// Builds the direction-to-angle table.
#include "nbis/dir2rad.h"

#include <cmath>

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

Dir2Rad init_dir2rad(int ndirs) {
  Dir2Rad table;
  table.ndirs = ndirs;
  table.cos.resize(ndirs);
  table.sin.resize(ndirs);
  // One unit is 2 pi / ndirs: directions cover a half circle, so doubling
  // the angle makes opposite ridge orientations average correctly.
  const double step = 2.0 * kPi / static_cast<double>(ndirs);
  for (int d = 0; d < ndirs; ++d) {
    const double theta = d * step;
    table.cos[d] = trunc_dbl_precision(std::cos(theta), kTruncScale);
    table.sin[d] = trunc_dbl_precision(std::sin(theta), kTruncScale);
  }
  return table;
}

}  // namespace ridgel::nbis
