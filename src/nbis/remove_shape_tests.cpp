// The removal steps that measure the shape of a minutia's feature along its
// contour: holes (small loops), malformations (irregular widening) and
// pores (narrow loops in unreliable blocks).
#include <cmath>
#include <new>

#include "nbis/contour.h"
#include "nbis/lfs_constants.h"
#include "nbis/line_geometry.h"
#include "nbis/minutia_list.h"
#include "nbis/removal_loops.h"
#include "nbis/remove_steps.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// Traces steps pixels from (x, y) with edge (ex, ey), watching for a return
// to (x, y); true when the trace is complete (no loop, all steps taken).
bool complete_trace(Contour* contour, int steps, int x, int y, int ex, int ey, ScanClock clock,
                    const unsigned char* bdata, int iw, int ih) {
  const TraceResult ret =
      trace_contour(contour, steps, x, y, ContourPoint{x, y, ex, ey}, clock, bdata, iw, ih);
  return ret == TraceResult::kTraced && static_cast<int>(contour->size()) >= steps;
}

// Malformation test of one minutia: true when it is to be removed.
bool is_malformed(const MINUTIA& minutia, Contour* contour, LinePoints* line,
                  const unsigned char* bdata, int iw, int ih, const int* low_flow_map, int mw,
                  const LFSPARMS& lfsparms) {
  const int steps1 = lfsparms.malformation_steps_1;
  const int steps2 = lfsparms.malformation_steps_2;
  // Points A and B at two distances along each side of the feature.
  if (!complete_trace(contour, steps2, minutia.x, minutia.y, minutia.ex, minutia.ey,
                      ScanClock::kCounterClockwise, bdata, iw, ih)) {
    return true;
  }
  const int ax1 = (*contour)[steps1 - 1].x, ay1 = (*contour)[steps1 - 1].y;
  const int bx1 = (*contour)[steps2 - 1].x, by1 = (*contour)[steps2 - 1].y;
  if (!complete_trace(contour, steps2, minutia.x, minutia.y, minutia.ex, minutia.ey,
                      ScanClock::kClockwise, bdata, iw, ih)) {
    return true;
  }
  const int ax2 = (*contour)[steps1 - 1].x, ay2 = (*contour)[steps1 - 1].y;
  const int bx2 = (*contour)[steps2 - 1].x, by2 = (*contour)[steps2 - 1].y;

  const double a_dist = distance(ax1, ay1, ax2, ay2);
  const double b_dist = distance(bx1, by1, bx2, by2);
  if (a_dist == 0.0 || b_dist == 0.0) return true;

  const int blk_x = minutia.x / lfsparms.blocksize;
  const int blk_y = minutia.y / lfsparms.blocksize;
  if (low_flow_map[blk_y * mw + blk_x] && b_dist > lfsparms.max_malformation_dist) return true;

  // Across B the feature must stay of its colour, unless B is not much
  // wider than A.
  line_points(line, bx1, by1, bx2, by2);
  for (int j = 0; j < line->size(); ++j) {
    if (bdata[line->y[j] * iw + line->x[j]] != minutia.type) {
      const double ratio = trunc_dbl_precision(b_dist / a_dist, kTruncScale);
      if (ratio > lfsparms.min_malformation_ratio) return true;
    }
  }
  return false;
}

// Pore test of one minutia in an unreliable block: true when it is to be
// removed. From R, a few pixels behind the minutia, the feature's walls are
// found on both sides (P, Q); walking along them gives B, D and A, C. A
// pore's walls run nearly parallel: AB is not much longer than CD.
bool is_pore(const MINUTIA& minutia, Contour* contour, const unsigned char* bdata, int iw, int ih,
             const LFSPARMS& lfsparms) {
  const double pi_factor = kPi / static_cast<double>(lfsparms.num_directions);
  const double theta = static_cast<double>(minutia.direction) * pi_factor;
  const double sin_theta = std::sin(theta);
  const double cos_theta = std::cos(theta);
  const double drx = trunc_dbl_precision(
      static_cast<double>(minutia.x) - sin_theta * static_cast<double>(lfsparms.pores_trans_r),
      kTruncScale);
  const double dry = trunc_dbl_precision(
      static_cast<double>(minutia.y) + cos_theta * static_cast<double>(lfsparms.pores_trans_r),
      kTruncScale);
  const int rx = sround(drx);
  const int ry = sround(dry);
  // R outside the image (only possible for a minutia at the image's edge)
  // gives no evidence of a pore.
  if (rx < 0 || rx >= iw || ry < 0 || ry >= ih) return false;
  if (bdata[ry * iw + rx] == minutia.type) return false;

  const int fwd = lfsparms.pores_steps_fwd;
  const int bwd = lfsparms.pores_steps_bwd;
  int px, py, pex, pey;
  if (!search_in_direction(&px, &py, &pex, &pey, minutia.type, rx, ry, -cos_theta, -sin_theta,
                           lfsparms.pores_perp_steps, bdata, iw, ih)) {
    return true;
  }
  if (!complete_trace(contour, fwd, px, py, pex, pey, ScanClock::kCounterClockwise, bdata, iw,
                      ih)) {
    return true;
  }
  const int bx = (*contour)[fwd - 1].x, by = (*contour)[fwd - 1].y;
  if (!complete_trace(contour, bwd, px, py, pex, pey, ScanClock::kClockwise, bdata, iw, ih))
    return true;
  const int dx = (*contour)[bwd - 1].x, dy = (*contour)[bwd - 1].y;

  int qx, qy, qex, qey;
  if (!search_in_direction(&qx, &qy, &qex, &qey, minutia.type, rx, ry, cos_theta, sin_theta,
                           lfsparms.pores_perp_steps, bdata, iw, ih)) {
    return true;
  }
  if (!complete_trace(contour, fwd, qx, qy, qex, qey, ScanClock::kClockwise, bdata, iw, ih))
    return true;
  const int ax = (*contour)[fwd - 1].x, ay = (*contour)[fwd - 1].y;
  if (!complete_trace(contour, bwd, qx, qy, qex, qey, ScanClock::kCounterClockwise, bdata, iw,
                      ih)) {
    return true;
  }
  const int cx = (*contour)[bwd - 1].x, cy = (*contour)[bwd - 1].y;

  const double ab2 = squared_distance(ax, ay, bx, by);
  const double cd2 = squared_distance(cx, cy, dx, dy);
  return cd2 > lfsparms.pores_min_dist2 && ab2 / cd2 <= lfsparms.pores_max_ratio;
}

}  // namespace

int remove_holes(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                 const LFSPARMS& lfsparms) {
  try {
    int i = 0;
    while (i < minutiae->num) {
      const MINUTIA& minutia = *minutiae->list[i];
      if (minutia.type == kBifurcation) {
        const TraceResult ret = on_loop(minutia, lfsparms.small_loop_len, bdata, iw, ih);
        if (ret != TraceResult::kTraced) {
          if (const int rm = remove_minutia(i, minutiae)) return rm;
          continue;
        }
      }
      ++i;
    }
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : allocate_contour : malloc : contour_x\n");
    return -180;
  }
  return 0;
}

int remove_malformations(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                         const int* low_flow_map, int mw, int /*mh*/, const LFSPARMS& lfsparms) {
  try {
    Contour contour;
    LinePoints line;
    for (int i = minutiae->num - 1; i >= 0; --i) {
      if (is_malformed(*minutiae->list[i], &contour, &line, bdata, iw, ih, low_flow_map, mw,
                       lfsparms)) {
        if (const int ret = remove_minutia(i, minutiae)) return ret;
      }
    }
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : allocate_contour : malloc : contour_x\n");
    return -180;
  }
  return 0;
}

int remove_pores_V2(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                    const int* direction_map, const int* low_flow_map, const int* high_curve_map,
                    int mw, int /*mh*/, const LFSPARMS& lfsparms) {
  try {
    Contour contour;
    int i = 0;
    while (i < minutiae->num) {
      const MINUTIA& minutia = *minutiae->list[i];
      const int blk = (minutia.y / lfsparms.blocksize) * mw + minutia.x / lfsparms.blocksize;
      const bool unreliable = low_flow_map[blk] || high_curve_map[blk];
      if (unreliable && direction_map[blk] >= 0 &&
          is_pore(minutia, &contour, bdata, iw, ih, lfsparms)) {
        if (const int ret = remove_minutia(i, minutiae)) return ret;
        continue;
      }
      ++i;
    }
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : allocate_contour : malloc : contour_x\n");
    return -180;
  }
  return 0;
}

}  // namespace ridgel::nbis
