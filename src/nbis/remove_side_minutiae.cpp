// Removal step: minutiae on the side of a ridge or valley. A well-formed
// minutia's contour, turned so that the minutia points up, is a bowl with
// one lowest point; the minutia moves there. Other shapes are removed.
#include <cmath>
#include <new>
#include <vector>

#include "nbis/removal_contour.h"
#include "nbis/lfs_constants.h"
#include "nbis/line_geometry.h"
#include "nbis/minutia_list.h"
#include "nbis/remove_steps.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// The contour index the minutia moves to, or -1 when it is removed: one
// minimum, or minimum-maximum-minimum (the lower minimum, the second on a
// tie).
int bowl_tip(const std::vector<MinMax>& extrema) {
  if (extrema.size() == 1 && extrema[0].type == -1) return extrema[0].index;
  if (extrema.size() == 3 && extrema[0].type == -1) {
    return extrema[0].value < extrema[2].value ? extrema[0].index : extrema[2].index;
  }
  return -1;
}

int adjust_side_minutiae(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                         const int* direction_map, int mw, const LFSPARMS& lfsparms) {
  const double pi_factor = kPi / static_cast<double>(lfsparms.num_directions);
  Contour contour;
  std::vector<int> rot_y;
  std::vector<MinMax> extrema;
  int i = 0;
  while (i < minutiae->num) {
    MINUTIA* minutia = minutiae->list[i];
    const CenteredContour ret =
        get_centered_contour(&contour, lfsparms.side_half_contour,
                             ContourPoint{minutia->x, minutia->y, minutia->ex, minutia->ey}, bdata,
                             iw, ih);
    bool keep = false;
    if (ret == CenteredContour::kComplete) {
      const int n = static_cast<int>(contour.size());
      // Rotate by minus the minutia's direction; only y is needed.
      const double theta = minutia->direction * pi_factor;
      const double sin_theta = std::sin(theta);
      const double cos_theta = std::cos(theta);
      rot_y.resize(contour.size());
      for (int j = 0; j < n; ++j) {
        const double drot_y = contour[j].x * sin_theta - contour[j].y * cos_theta;
        rot_y[j] = sround(trunc_dbl_precision(drot_y, kTruncScale));
      }
      minmaxs(&extrema, rot_y.data(), n);
      const int tip = bowl_tip(extrema);
      if (tip >= 0) {
        minutia->x = contour[tip].x;
        minutia->y = contour[tip].y;
        minutia->ex = contour[tip].ex;
        minutia->ey = contour[tip].ey;
        // The move may have taken it into a block without direction.
        const int bx = minutia->x / lfsparms.blocksize;
        const int by = minutia->y / lfsparms.blocksize;
        keep = direction_map[by * mw + bx] != kInvalidDir;
      }
    }
    if (keep) {
      ++i;
    } else if (const int rm = remove_minutia(i, minutiae)) {
      return rm;
    }
  }
  return 0;
}

}  // namespace

int remove_or_adjust_side_minutiae_V2(MINUTIAE* minutiae, const unsigned char* bdata, int iw,
                                      int ih, const int* direction_map, int mw, int /*mh*/,
                                      const LFSPARMS& lfsparms) {
  try {
    return adjust_side_minutiae(minutiae, bdata, iw, ih, direction_map, mw, lfsparms);
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : remove_or_adjust_side_minutiae_V2 : malloc : rot_y\n");
    return -630;
  }
}

}  // namespace ridgel::nbis
