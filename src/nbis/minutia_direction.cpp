// Minutia directions in low- and high-curvature areas.
#include "nbis/minutia_direction.h"

#include "nbis/contour.h"
#include "nbis/line_direction.h"
#include "nbis/loop.h"

namespace ridgel::nbis {

int get_low_curvature_direction(ScanDir scan_dir, int appearing, int imapval, int ndirs) {
  // The block direction is a half-circle orientation; the minutia points
  // the opposite way (plus ndirs) when, for its scan and its sense, the ridge
  // runs against the flow. In the first quadrant (flow up and right) that is
  // an appearing feature of a horizontal scan and a disappearing one of a
  // vertical scan; in the second, a disappearing feature of either scan.
  const bool first_quadrant = imapval <= (ndirs >> 1);
  bool flip;
  if (first_quadrant && scan_dir == ScanDir::kHorizontal) {
    flip = appearing != 0;
  } else {
    flip = appearing == 0;
  }
  return flip ? imapval + ndirs : imapval;
}

int adjust_high_curvature_minutia_V2(MinutiaPlacement* out, int x, int y, int ex, int ey,
                                     unsigned char* bdata, int iw, int ih,
                                     const BlockMapView& low_flow_map, MINUTIAE* minutiae,
                                     const LFSPARMS& lfsparms) {
  const int half_contour = lfsparms.high_curve_half_contour;
  // The angle is measured between points a quarter of the contour away.
  const int angle_edge = half_contour >> 1;
  const int feature_pix = bdata[y * iw + x];

  Contour contour;
  const TraceResult traced = get_high_curvature_contour(
      &contour, half_contour, ContourPoint{x, y, ex, ey}, bdata, iw, ih);
  if (traced == TraceResult::kLoopFound) {
    // A clockwise loop runs outside the feature, so filling it from here
    // would be wrong; when the sense is unclear the loop is left alone too.
    // Either way the minutia that led to the loop is dropped.
    if (is_loop_clockwise(contour, true)) return kIgnore;
    const int ret = process_loop_V2(minutiae, contour, bdata, iw, ih, low_flow_map, lfsparms);
    return ret == 0 ? kIgnore : ret;
  }
  if (contour.empty()) return kIgnore;

  int min_i = 0;
  double min_theta = 0.0;
  if (!min_contour_theta(&min_i, &min_theta, angle_edge, contour)) return kIgnore;
  if (min_theta >= lfsparms.max_high_curve_theta) return kIgnore;

  // The point between the two arms must lie inside the feature.
  const ContourPoint& left = contour[min_i - angle_edge];
  const ContourPoint& right = contour[min_i + angle_edge];
  const int mid_x = (left.x + right.x) >> 1;
  const int mid_y = (left.y + right.y) >> 1;
  if (bdata[mid_y * iw + mid_x] != feature_pix) return kIgnore;

  const ContourPoint& p = contour[min_i];
  *out = MinutiaPlacement{p.x, p.y, p.ex, p.ey,
                          line2direction(p.x, p.y, mid_x, mid_y, lfsparms.num_directions)};
  return 0;
}

}  // namespace ridgel::nbis
