// Loop sense, aspect and filling, and detection's handling of a loop.
#include "nbis/loop.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "nbis/line_direction.h"
#include "nbis/minutia_list.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// Chain code of a unit step (dx, dy), 0 = east, counting counter-clockwise
// with y pointing down; -1 for no step or a longer one.
int chain_code(int dx, int dy) {
  static constexpr int kCodes[9] = {3, 2, 1, 4, -1, 0, 5, 6, 7};
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return -1;
  return kCodes[(dy + 1) * 3 + dx + 1];
}

// Turn between two chain codes, folded into -3..4.
int turn(int from, int to) {
  int d = to - from;
  if (d >= 4) {
    d -= 8;
  } else if (d <= -4) {
    d += 8;
  }
  return d;
}

// The contour's distinct x values on each row from ymin to ymax, sorted.
struct Shape {
  int ymin = 0;
  std::vector<std::vector<int>> rows;
};

Shape shape_from_contour(const Contour& loop) {
  Shape shape;
  int ymax = loop[0].y;
  shape.ymin = loop[0].y;
  for (const ContourPoint& p : loop) {
    shape.ymin = std::min(shape.ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  shape.rows.resize(static_cast<size_t>(ymax - shape.ymin + 1));
  for (const ContourPoint& p : loop) {
    std::vector<int>& row = shape.rows[static_cast<size_t>(p.y - shape.ymin)];
    if (std::find(row.begin(), row.end(), p.x) == row.end()) row.push_back(p.x);
  }
  for (std::vector<int>& row : shape.rows) std::sort(row.begin(), row.end());
  return shape;
}

// Offers one end of a loop's long axis to the list as a minutia.
int add_loop_minutia(MINUTIAE* minutiae, const ContourPoint& p, int direction, int type,
                     unsigned char* bdata, int iw, int ih, const BlockMapView& low_flow_map,
                     const LFSPARMS& lfsparms) {
  // The edge pixel lies left of or above the point on an appearing feature.
  int appearing;
  if (p.ex < p.x) {
    appearing = kAppearing;
  } else if (p.ex > p.x) {
    appearing = kDisappearing;
  } else if (p.ey < p.y) {
    appearing = kAppearing;
  } else if (p.ey > p.y) {
    appearing = kDisappearing;
  } else {
    lfs_report("ERROR : is_minutia_appearing : bad configuration of pixels\n");
    return -240;
  }
  const double reliability =
      low_flow_map.at(p.x, p.y) ? kMediumReliability : kHighReliability;
  MINUTIA* minutia = nullptr;
  if (const int ret = create_minutia(&minutia, p.x, p.y, p.ex, p.ey, direction, reliability,
                                     type, appearing, kLoopId)) {
    return ret;
  }
  const int ret = update_minutiae(minutiae, minutia, bdata, iw, ih, lfsparms);
  if (ret != 0) free_minutia(minutia);
  return ret < 0 ? ret : 0;
}

}  // namespace

bool is_loop_clockwise(const Contour& loop, bool default_ret) {
  const int n = static_cast<int>(loop.size());
  if (n <= 3) return default_ret;
  std::vector<int> chain(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const ContourPoint& a = loop[i];
    const ContourPoint& b = loop[(i + 1) % n];
    chain[i] = chain_code(b.x - a.x, b.y - a.y);
  }
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += turn(chain[i], chain[(i + 1) % n]);
  if (sum == 0) return default_ret;
  // More right-hand than left-hand turns: clockwise.
  return sum < 0;
}

LoopAspect get_loop_aspect(const Contour& loop) {
  const int n = static_cast<int>(loop.size());
  const int halfway = n >> 1;
  auto across = [&](int i, int j) {
    return squared_distance(loop[i].x, loop[i].y, loop[j].x, loop[j].y);
  };
  const double first = across(0, halfway);
  LoopAspect a{0, halfway, first, 0, halfway, first};
  // An odd loop is not symmetric, so its whole length is walked.
  const int limit = n % 2 != 0 ? n : halfway;
  for (int i = 1, j = (halfway + 1) % n; i < limit; ++i, j = (j + 1) % n) {
    const double dist = across(i, j);
    if (dist < a.min_dist) {
      a.min_dist = dist;
      a.min_fr = i;
      a.min_to = j;
    }
    if (dist > a.max_dist) {
      a.max_dist = dist;
      a.max_fr = i;
      a.max_to = j;
    }
  }
  return a;
}

int fill_loop(const Contour& loop, unsigned char* bdata, int iw, int ih) {
  (void)ih;
  if (loop.empty()) return 0;
  const Shape shape = shape_from_contour(loop);
  const unsigned char feature_pix = bdata[loop[0].y * iw + loop[0].x];
  const unsigned char edge_pix = feature_pix ? 0 : 1;
  for (size_t r = 0; r < shape.rows.size(); ++r) {
    const std::vector<int>& xs = shape.rows[r];
    const int y = shape.ymin + static_cast<int>(r);
    if (xs.empty()) {
      lfs_report("WARNING : fill_loop : unexpected shape, preempting loop fill\n");
      return 0;
    }
    unsigned char* row = bdata + y * iw;
    size_t j = 0;
    int x = xs[0];
    row[x] = edge_pix;
    while (j + 1 < xs.size()) {
      // Look one pixel right of the point last reached: the outside colour
      // there means a concavity, so jump to the next contour point;
      // otherwise fill through to it. The look-ahead position does not move
      // on with a fill, so after a fill wider than one pixel the next look
      // lands on a filled pixel and the following gap is jumped.
      ++x;
      ++j;
      if (row[x] == edge_pix) {
        x = xs[j];
        row[x] = edge_pix;
      } else {
        std::fill(row + x, row + xs[j] + 1, edge_pix);
      }
    }
  }
  return 0;
}

int process_loop_V2(MINUTIAE* minutiae, const Contour& loop, unsigned char* bdata, int iw, int ih,
                    const BlockMapView& low_flow_map, const LFSPARMS& lfsparms) {
  const int ncontour = static_cast<int>(loop.size());
  if (ncontour <= 0) return 0;
  if (ncontour > lfsparms.min_loop_len) {
    const int feature_pix = bdata[loop[0].y * iw + loop[0].x];
    const LoopAspect a = get_loop_aspect(loop);
    if (a.min_dist < lfsparms.min_loop_aspect_dist ||
        a.max_dist / a.min_dist >= lfsparms.min_loop_aspect_ratio) {
      const ContourPoint& fr = loop[a.max_fr];
      const ContourPoint& to = loop[a.max_to];
      const int mid_x = (fr.x + to.x) >> 1;
      const int mid_y = (fr.y + to.y) >> 1;
      if (bdata[mid_y * iw + mid_x] == feature_pix) {
        const int type = feature_pix == 0 ? kBifurcation : kRidgeEnding;
        int idir = line2direction(fr.x, fr.y, to.x, to.y, lfsparms.num_directions);
        if (const int ret = add_loop_minutia(minutiae, fr, idir, type, bdata, iw, ih,
                                             low_flow_map, lfsparms)) {
          return ret;
        }
        idir = (idir + lfsparms.num_directions) % (lfsparms.num_directions << 1);
        return add_loop_minutia(minutiae, to, idir, type, bdata, iw, ih, low_flow_map,
                                lfsparms);
      }
    }
  }
  return fill_loop(loop, bdata, iw, ih);
}

}  // namespace ridgel::nbis
