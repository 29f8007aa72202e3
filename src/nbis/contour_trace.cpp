// Contour walks on the internal binary image.
#include "nbis/contour_trace.h"

#include <cstdlib>

namespace ridgel::nbis {

namespace {

// Indices into kNbr8Dx/kNbr8Dy. Even indices are the four 4-connected neighbours and odd ones the
// diagonals, which next_contour_pixel tells apart with nbr_i % 2.
constexpr int kNorth = 0;
constexpr int kEast = 2;
constexpr int kSouth = 4;
constexpr int kWest = 6;

bool inside(int x, int y, int iw, int ih) { return x >= 0 && x < iw && y >= 0 && y < ih; }

// Position of the 4-connected neighbour (x2, y2) around (x1, y1); -1 for a
// diagonal one, which the scan then starts from as NBIS does.
int start_scan_nbr(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y2 > y1) return kSouth;
  if (x1 == x2 && y2 < y1) return kNorth;
  if (x2 > x1 && y1 == y2) return kEast;
  if (x2 < x1 && y1 == y2) return kWest;
  return -1;
}

// Steps one place around the 8 neighbours. Adding 7 mod 8 steps back one without a negative
// remainder, e.g. from 0 (north) counter-clockwise to 7 (north-west).
int next_scan_nbr(int nbr_i, int scan_clock) {
  return scan_clock == kScanClockwise ? (nbr_i + 1) % 8 : (nbr_i + 7) % 8;
}

}  // namespace

bool next_contour_pixel(int* next_x, int* next_y, int* next_ex, int* next_ey, int cur_x,
                        int cur_y, int cur_ex, int cur_ey, int scan_clock,
                        const unsigned char* bdata, int iw, int ih) {
  // The walk follows the boundary between these two values: a neighbour is taken only when it has
  // the feature value and the neighbour visited just before it has the edge value.
  const int feature_pix = bdata[cur_y * iw + cur_x];
  const int edge_pix = bdata[cur_ey * iw + cur_ex];
  int nbr_i = start_scan_nbr(cur_x, cur_y, cur_ex, cur_ey);
  int cur_nbr_x = cur_ex;
  int cur_nbr_y = cur_ey;
  int cur_nbr_pix = edge_pix;
  // At most 8 neighbours are visited. A neighbour outside the image ends the search with false,
  // even when a later one would qualify.
  for (int i = 0; i < 8; ++i) {
    const int prev_nbr_x = cur_nbr_x;
    const int prev_nbr_y = cur_nbr_y;
    const int prev_nbr_pix = cur_nbr_pix;
    nbr_i = next_scan_nbr(nbr_i, scan_clock);
    cur_nbr_x = cur_x + kNbr8Dx[nbr_i];
    cur_nbr_y = cur_y + kNbr8Dy[nbr_i];
    if (!inside(cur_nbr_x, cur_nbr_y, iw, ih)) return false;
    cur_nbr_pix = bdata[cur_nbr_y * iw + cur_nbr_x];
    if (cur_nbr_pix != feature_pix || prev_nbr_pix != edge_pix) continue;
    // Example, clockwise from (5,5) with edge (5,4): index 1 is (6,4). If it has the feature value
    // it is a corner, so (6,5) is checked before (6,4) is taken.
    if (nbr_i % 2 == 0) {
      *next_x = cur_nbr_x;
      *next_y = cur_nbr_y;
      *next_ex = prev_nbr_x;
      *next_ey = prev_nbr_y;
      return true;
    }
    // A corner: taken only when the pixel after it is of the feature too;
    // an exposed corner is stepped over.
    const int ni = next_scan_nbr(nbr_i, scan_clock);
    const int nx = cur_x + kNbr8Dx[ni];
    const int ny = cur_y + kNbr8Dy[ni];
    if (!inside(nx, ny, iw, ih)) return false;
    const int npix = bdata[ny * iw + nx];
    if (npix == feature_pix) {
      *next_x = cur_nbr_x;
      *next_y = cur_nbr_y;
      *next_ex = prev_nbr_x;
      *next_ey = prev_nbr_y;
      return true;
    }
    // Stepping over: the pixel after the corner has the edge value and becomes the previous
    // neighbour. The ++i counts it, so no more than 8 neighbours are visited in all.
    cur_nbr_x = nx;
    cur_nbr_y = ny;
    cur_nbr_pix = npix;
    nbr_i = ni;
    ++i;
  }
  return false;
}

int trace_contour(Contour* contour, int max_len, int x_loop, int y_loop, int x_loc, int y_loc,
                  int x_edge, int y_edge, int scan_clock, const unsigned char* bdata, int iw,
                  int ih) {
  contour->clear();
  // Both pixels are checked before bdata is indexed, so a pair outside the image gives kIgnore
  // rather than a read.
  if (!inside(x_loc, y_loc, iw, ih) || !inside(x_edge, y_edge, iw, ih)) return kIgnore;
  if (bdata[y_loc * iw + x_loc] == bdata[y_edge * iw + x_edge]) return kIgnore;
  int cx = x_loc, cy = y_loc, cex = x_edge, cey = y_edge;
  for (int i = 0; i < max_len; ++i) {
    int nx, ny, nex, ney;
    if (!next_contour_pixel(&nx, &ny, &nex, &ney, cx, cy, cex, cey, scan_clock, bdata, iw, ih)) {
      // A walk that cannot go on keeps the pixels found so far and still returns 0; callers
      // compare the contour's size with max_len to tell that it ended early.
      return 0;
    }
    // The loop pixel is tested before it is stored, so on kLoopFound the contour holds only the
    // pixels before it.
    if (nx == x_loop && ny == y_loop) return kLoopFound;
    contour->push(nx, ny, nex, ney);
    cx = nx;
    cy = ny;
    cex = nex;
    cey = ney;
  }
  return 0;
}

int get_centered_contour(Contour* contour, int half_contour, int x_loc, int y_loc, int x_edge,
                         int y_edge, const unsigned char* bdata, int iw, int ih) {
  contour->clear();
  Contour half1;
  int ret = trace_contour(&half1, half_contour, x_loc, y_loc, x_loc, y_loc, x_edge, y_edge,
                          kScanClockwise, bdata, iw, ih);
  // The first half uses the feature itself as its loop point, so a walk that circles back returns
  // kLoopFound with *contour left empty.
  if (ret == kIgnore || ret == kLoopFound) return ret;
  // trace_contour stores at most half_contour pixels, so a shorter half means the walk stopped
  // early.
  if (half1.size() < half_contour) return kIncomplete;

  // The second half watches for the far end of the first: meeting it closes
  // a loop.
  Contour half2;
  // half1 has exactly half_contour pixels here, so last is half_contour - 1.
  const int last = half1.size() - 1;
  ret = trace_contour(&half2, half_contour, half1.x[last], half1.y[last], x_loc, y_loc, x_edge,
                      y_edge, kScanCounterClockwise, bdata, iw, ih);
  if (ret == kIgnore || ret == kLoopFound) return ret;
  if (half2.size() < half_contour) return kIncomplete;

  // Reversing half1 puts the feature at index half_contour of the result, e.g. index 7 of 15
  // pixels for half_contour 7.
  for (int i = last; i >= 0; --i) contour->push(half1.x[i], half1.y[i], half1.ex[i], half1.ey[i]);
  contour->push(x_loc, y_loc, x_edge, y_edge);
  for (int i = 0; i < half2.size(); ++i) {
    contour->push(half2.x[i], half2.y[i], half2.ex[i], half2.ey[i]);
  }
  return 0;
}

void fix_edge_pixel_pair(int* feat_x, int* feat_y, int* edge_x, int* edge_y,
                         const unsigned char* bdata, int iw, int /*ih*/) {
  const int feature_pix = bdata[*feat_y * iw + *feat_x];
  const int cx = *feat_x;
  int cy = *feat_y;
  int px = *edge_x;
  int py = *edge_y;
  const int dx = px - cx;
  const int dy = py - cy;
  // Only a diagonal pair (dx and dy both ±1) is changed; any other pair is left as it is.
  if (std::abs(dx) != 1 || std::abs(dy) != 1) return;
  // The two pixels beside the diagonal both lie inside the image, since the
  // pair does.
  if (bdata[py * iw + (px - dx)] != feature_pix) {
    // (px - dx, py) is (cx, py), straight above or below the feature, and is not of its value, so
    // it becomes the edge pixel.
    px -= dx;
  } else if (bdata[(py - dy) * iw + px] != feature_pix) {
    // (px, cy) lies beside the feature on its row and is not of its value, so it becomes the edge
    // pixel.
    py -= dy;
  } else {
    // Both pixels beside the diagonal have the feature value, so the feature moves to (cx, py),
    // whose east or west neighbour is the edge pixel.
    cy += dy;
  }
  *feat_x = cx;
  *feat_y = cy;
  *edge_x = px;
  *edge_y = py;
}

}  // namespace ridgel::nbis
