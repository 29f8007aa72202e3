// Core finding (NBIS's r92a and Wegstein's R92 registration rule): the
// orientation vectors become ridge angles on a padded 32 x 32 grid, a table
// of candidate places where the angles turn from non-negative to negative is
// built row by row, and the core is placed at the best loop candidate, or
// for arch-like patterns at the weighted height of the strongest arch rows.
#pragma once

#include "nbis/pcasys/orientation.h"
#include "nbis/pcasys/pcasys_params.h"

namespace ridgel::nbis {

// Side of the padded angle grid, and the angle marking "no angle".
constexpr int kAngleGridSide = 32;
constexpr float kNoAngle = 100.0f;

// Ridge angles in degrees, stored as r92 reads them: grid[col][row], with
// row 0, column 0 and everything beyond the orientation array padding.
struct AngleGrid {
  float a[kAngleGridSide][kAngleGridSide];
};

struct R92Result {
  int core_x = 0;    // pixels of the orientation array's image
  int core_y = 0;
  int r92class = 0;  // 1 loop-like, 2 arch-like, 3 no candidate
};

// The angle grid r92a hands to R92: vectors shorter than discard_thresh
// (squared length) have no angle. The array must be at most 32 x 32.
void r92_angles(const OrientationArray& avrors, float discard_thresh, AngleGrid* grid);

// R92 on an angle grid.
R92Result r92(const AngleGrid& grid);

// The core of an orientation array in pixels of its (cols + 2) * 16 by
// (rows + 2) * 16 image; a core beyond the last square moves to the image's
// centre on that axis. raw, when given, receives R92's own result.
void r92a(const OrientationArray& avrors, const R92A_PRS& prs, int* core_x, int* core_y,
          R92Result* raw = nullptr);

}  // namespace ridgel::nbis
