// Contour stepping, tracing and searching, and the high-curvature contour.
#include "nbis/contour.h"

#include <algorithm>
#include <cmath>

#include "nbis/lfs_constants.h"
#include "nbis/line_direction.h"

namespace ridgel::nbis {

namespace {

// Neighbour index of the edge pixel seen from the feature pixel; the pair
// is always 4-adjacent, any other layout gives -1.
int start_scan_nbr(int x_prev, int y_prev, int x_next, int y_next) {
  if (x_prev == x_next && y_next > y_prev) return 4;  // south
  if (x_prev == x_next && y_next < y_prev) return 0;  // north
  if (x_next > x_prev && y_prev == y_next) return 2;  // east
  if (x_next < x_prev && y_prev == y_next) return 6;  // west
  return -1;
}

// The following neighbour index in the given turn. An index of -1 moves to
// 0 clockwise and to 6 counter-clockwise, as C's remainder gives.
int next_scan_nbr(int nbr_i, ScanClock clock) {
  return clock == ScanClock::kClockwise ? (nbr_i + 1) % 8 : (nbr_i + 7) % 8;
}

bool inside(int x, int y, int iw, int ih) { return x >= 0 && x < iw && y >= 0 && y < ih; }

}  // namespace

bool next_contour_pixel(ContourPoint* next, const ContourPoint& cur, ScanClock clock,
                        const unsigned char* bdata, int iw, int ih) {
  const int feature_pix = bdata[cur.y * iw + cur.x];
  const int edge_pix = bdata[cur.ey * iw + cur.ex];
  int nbr_i = start_scan_nbr(cur.x, cur.y, cur.ex, cur.ey);

  int cur_x = cur.ex;
  int cur_y = cur.ey;
  int cur_pix = edge_pix;
  for (int i = 0; i < 8; ++i) {
    const int prev_x = cur_x;
    const int prev_y = cur_y;
    const int prev_pix = cur_pix;
    nbr_i = next_scan_nbr(nbr_i, clock);
    cur_x = cur.x + kNbr8Dx[nbr_i];
    cur_y = cur.y + kNbr8Dy[nbr_i];
    if (!inside(cur_x, cur_y, iw, ih)) return false;
    cur_pix = bdata[cur_y * iw + cur_x];
    if (cur_pix != feature_pix || prev_pix != edge_pix) continue;

    // Corners (odd indices) count only when the neighbour after them is of
    // the feature's colour too; an exposed corner is stepped over.
    if (nbr_i % 2 != 0) {
      const int ni = next_scan_nbr(nbr_i, clock);
      const int nx = cur.x + kNbr8Dx[ni];
      const int ny = cur.y + kNbr8Dy[ni];
      if (!inside(nx, ny, iw, ih)) return false;
      const int npix = bdata[ny * iw + nx];
      if (npix != feature_pix) {
        cur_x = nx;
        cur_y = ny;
        cur_pix = npix;
        nbr_i = ni;
        ++i;
        continue;
      }
    }
    *next = ContourPoint{cur_x, cur_y, prev_x, prev_y};
    return true;
  }
  return false;
}

TraceResult trace_contour(Contour* contour, int max_len, int x_loop, int y_loop,
                          const ContourPoint& start, ScanClock clock, const unsigned char* bdata,
                          int iw, int ih) {
  contour->clear();
  if (bdata[start.y * iw + start.x] == bdata[start.ey * iw + start.ex]) {
    return TraceResult::kIgnore;
  }
  ContourPoint cur = start;
  for (int i = 0; i < max_len; ++i) {
    ContourPoint next;
    if (!next_contour_pixel(&next, cur, clock, bdata, iw, ih)) break;
    if (next.x == x_loop && next.y == y_loop) return TraceResult::kLoopFound;
    contour->push_back(next);
    cur = next;
  }
  return TraceResult::kTraced;
}

bool search_contour(int x_search, int y_search, int search_len, const ContourPoint& start,
                    ScanClock clock, const unsigned char* bdata, int iw, int ih) {
  ContourPoint cur = start;
  for (int i = 0; i < search_len; ++i) {
    ContourPoint next;
    if (!next_contour_pixel(&next, cur, clock, bdata, iw, ih)) return false;
    if (next.x == x_search && next.y == y_search) return true;
    cur = next;
  }
  return false;
}

TraceResult get_high_curvature_contour(Contour* contour, int half_contour,
                                       const ContourPoint& feature, const unsigned char* bdata,
                                       int iw, int ih) {
  contour->clear();
  Contour half1;
  const TraceResult first = trace_contour(&half1, half_contour, feature.x, feature.y, feature,
                                          ScanClock::kClockwise, bdata, iw, ih);
  if (first == TraceResult::kIgnore) return TraceResult::kTraced;
  if (first == TraceResult::kLoopFound) {
    // The whole loop: the feature, then the clockwise walk backwards.
    contour->reserve(half1.size() + 1);
    contour->push_back(feature);
    contour->insert(contour->end(), half1.rbegin(), half1.rend());
    return TraceResult::kLoopFound;
  }
  if (half1.empty() || static_cast<int>(half1.size()) < half_contour) {
    return TraceResult::kTraced;
  }

  // The second half stops as a loop when it meets the far end of the first.
  Contour half2;
  const TraceResult second =
      trace_contour(&half2, half_contour, half1.back().x, half1.back().y, feature,
                    ScanClock::kCounterClockwise, bdata, iw, ih);
  if (second == TraceResult::kIgnore) return TraceResult::kTraced;
  if (second != TraceResult::kLoopFound && static_cast<int>(half2.size()) < half_contour) {
    return TraceResult::kTraced;
  }
  contour->reserve(half1.size() + 1 + half2.size());
  contour->insert(contour->end(), half1.rbegin(), half1.rend());
  contour->push_back(feature);
  contour->insert(contour->end(), half2.begin(), half2.end());
  // A second half that closed a loop still gives an ordinary (shorter)
  // contour: only a loop closed by the first half counts as one.
  return TraceResult::kTraced;
}

bool min_contour_theta(int* min_i, double* min_theta, int angle_edge, const Contour& contour) {
  const int ncontour = static_cast<int>(contour.size());
  if (ncontour < (angle_edge << 1) + 1) return false;

  double best = trunc_dbl_precision(kPi, kTruncScale);
  int best_i = -1;
  for (int pleft = 0, pcenter = angle_edge, pright = 2 * angle_edge; pright < ncontour;
       ++pleft, ++pcenter, ++pright) {
    const ContourPoint& c = contour[pcenter];
    const double theta1 = angle2line(c.x, c.y, contour[pleft].x, contour[pleft].y);
    const double theta2 = angle2line(c.x, c.y, contour[pright].x, contour[pright].y);
    double dtheta = std::fabs(theta2 - theta1);
    dtheta = std::min(dtheta, kPi * 2.0 - dtheta);
    dtheta = trunc_dbl_precision(dtheta, kTruncScale);
    if (dtheta < best) {
      best_i = pcenter;
      best = dtheta;
    }
  }
  // A contour without any turn takes its middle point.
  *min_i = best_i == -1 ? ncontour >> 1 : best_i;
  *min_theta = best;
  return true;
}

}  // namespace ridgel::nbis
