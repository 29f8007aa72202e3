// Line geometry with NBIS's rounding rules.
#include "nbis/line_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "nbis/removal_contour.h"
#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

void line_points(LinePoints* line, int x1, int y1, int x2, int y2) {
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  const int adx = std::abs(dx);
  const int ady = std::abs(dy);
  // The point count is capped at the longer axis length plus 2. This is one more than the points
  // from (x1, y1) to (x2, y2), so the loop ends even if rounding misses the end point.
  const int asize = std::max(adx + 2, ady + 2);
  line->x.clear();
  line->y.clear();
  line->x.reserve(asize);
  line->y.reserve(asize);

  const int x_incr = dx >= 0 ? 1 : -1;
  const int y_incr = dy >= 0 ? 1 : -1;
  // Steps of one pixel along the longer axis, a rounded fraction along the
  // other; on a diagonal both axes step by one.
  const int inx = adx > ady ? 1 : 0;
  const int iny = ady > adx ? 1 : 0;
  const int intx = 1 - iny;
  const int inty = 1 - inx;
  // Example: (0,0) to (4,2) gives inx 1, x_factor 1 and y_factor 0.5. The points are (0,0), (1,1),
  // (2,1), (3,2), (4,2). max(1, ...) only keeps the unused fraction from dividing by zero.
  const double x_factor = inx * x_incr + iny * (static_cast<double>(dx) / std::max(1, ady));
  const double y_factor = iny * y_incr + inx * (static_cast<double>(dy) / std::max(1, adx));

  int ix = x1, iy = y1;
  double rx = x1, ry = y1;
  line->x.push_back(x1);
  line->y.push_back(y1);
  while ((ix != x2 || iy != y2) && line->size() < asize) {
    rx = trunc_dbl_precision(rx + x_factor, kTruncScale);
    ry = trunc_dbl_precision(ry + y_factor, kTruncScale);
    // The long axis steps by one. The short axis takes the truncated value rx + 0.5, which rounds
    // half up for non-negative coordinates.
    ix = intx * (ix + x_incr) + iny * static_cast<int>(rx + 0.5);
    iy = inty * (iy + y_incr) + inx * static_cast<int>(ry + 0.5);
    line->x.push_back(ix);
    line->y.push_back(iy);
  }
}

double distance(int x1, int y1, int x2, int y2) {
  return std::sqrt(squared_distance(x1, y1, x2, y2));
}

void minmaxs(std::vector<MinMax>* out, const int* items, int num) {
  out->clear();
  // Fewer than three items have no inner turning point, so the list is left empty.
  if (num < 3) return;
  int diff = items[1] - items[0];
  int state = diff > 0 ? 1 : (diff < 0 ? -1 : 0);
  int start = 0;
  for (int i = 1; i < num - 1; ++i) {
    diff = items[i + 1] - items[i];
    if (diff == 0) continue;
    const int turn = diff > 0 ? 1 : -1;
    // A change of slope ends a minimum (falling then rising) or a maximum;
    // a leading plateau counts only when longer than one step.
    if (state == -turn || (state == 0 && i - start > 1)) {
      // A plateau reports its middle index. For items 3,1,1,2 the minimum is at (0+2)/2 = 1,
      // stored as value 1, type -1 and index 1.
      const int loc = (start + i) / 2;
      out->push_back({items[loc], -turn, loc});
    }
    state = turn;
    start = i;
  }
}

bool free_path(int x1, int y1, int x2, int y2, const unsigned char* bdata, int iw, int /*ih*/,
               const LFSPARMS& lfsparms) {
  LinePoints line;
  line_points(&line, x1, y1, x2, y2);
  int trans = 0;
  int preval = bdata[y1 * iw + x1];
  // Only value changes along the line count. With maxtrans 2, the third change returns false.
  for (int i = 1; i < line.size(); ++i) {
    const int nextval = bdata[line.y[i] * iw + line.x[i]];
    if (nextval == preval) continue;
    if (++trans > lfsparms.maxtrans) return false;
    preval = nextval;
  }
  return true;
}

bool search_in_direction(int* ox, int* oy, int* oex, int* oey, int pix, int strt_x, int strt_y,
                         double delta_x, double delta_y, int maxsteps, const unsigned char* bdata,
                         int iw, int ih) {
  int px = strt_x, py = strt_y;
  double fx = strt_x, fy = strt_y;
  for (int i = 0; i < maxsteps; ++i) {
    fx += delta_x;
    fy += delta_y;
    // Positions accumulate in double and are rounded each step, so steps under one pixel still
    // advance.
    int x = sround(fx);
    int y = sround(fy);
    if (x < 0 || x >= iw || y < 0 || y >= ih) break;
    if (bdata[y * iw + x] == pix) {
      // (px, py) is the last pixel before the hit: the start point on the first step.
      // fix_edge_pixel_pair may move both before they are returned.
      fix_edge_pixel_pair(&x, &y, &px, &py, bdata, iw, ih);
      *ox = x;
      *oy = y;
      *oex = px;
      *oey = py;
      return true;
    }
    px = x;
    py = y;
  }
  *ox = *oy = *oex = *oey = -1;
  return false;
}

}  // namespace ridgel::nbis
