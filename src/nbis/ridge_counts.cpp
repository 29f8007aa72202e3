// Neighbour search and ridge counting.
#include "nbis/ridge_counts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "nbis/c_arrays.h"
#include "nbis/removal_contour.h"
#include "nbis/lfs_constants.h"
#include "nbis/line_direction.h"
#include "nbis/minutia_list.h"
#include "nbis/minutia_sort.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// Moves *i to the second pixel of the next pixel pair (pix1, pix2) at or
// after *i; false (and *i = the line's length) when there is none.
bool find_transition(int* i, int pix1, int pix2, const LinePoints& line,
                     const unsigned char* bdata, int iw) {
  for (int k = *i; k < line.size() - 1; ++k) {
    if (bdata[line.y[k] * iw + line.x[k]] == pix1 &&
        bdata[line.y[k + 1] * iw + line.x[k + 1]] == pix2) {
      *i = k + 1;
      return true;
    }
  }
  *i = line.size();
  return false;
}

// A ridge entered at ridge_start and left at ridge_end is really crossed
// when walking its edge from the exit, both ways, does not come back to the
// pixel before the entry.
bool validate_ridge_crossing(int ridge_start, int ridge_end, const LinePoints& line,
                             const unsigned char* bdata, int iw, int ih, int max_ridge_steps) {
  int feat_x = line.x[ridge_end], feat_y = line.y[ridge_end];
  int edge_x = line.x[ridge_end - 1], edge_y = line.y[ridge_end - 1];
  fix_edge_pixel_pair(&feat_x, &feat_y, &edge_x, &edge_y, bdata, iw, ih);
  Contour contour;
  const ContourPoint start{feat_x, feat_y, edge_x, edge_y};
  for (const ScanClock clock : {ScanClock::kClockwise, ScanClock::kCounterClockwise}) {
    const TraceResult ret = trace_contour(&contour, max_ridge_steps, line.x[ridge_start - 1],
                                          line.y[ridge_start - 1], start, clock, bdata, iw, ih);
    if (ret != TraceResult::kTraced) return false;
  }
  return true;
}

// Up to max_nbrs nearest minutiae after first in the list, nearest first;
// the search stops once the list is full and a minutia is further away in x
// alone than the furthest kept.
void find_neighbors(std::vector<int>* nbrs, int max_nbrs, int first, const MINUTIAE& minutiae) {
  nbrs->clear();
  std::vector<double> dists;
  const MINUTIA& m1 = *minutiae.list[first];
  for (int second = first + 1; second < minutiae.num; ++second) {
    const MINUTIA& m2 = *minutiae.list[second];
    const double xdist = m2.x - m1.x;
    const double xdist2 = xdist * xdist;
    const int n = static_cast<int>(nbrs->size());
    if (n >= max_nbrs && xdist2 >= dists[static_cast<size_t>(max_nbrs - 1)]) break;
    const double dist2 = squared_distance(m1.x, m1.y, m2.x, m2.y);
    if (n >= max_nbrs && dist2 >= dists[static_cast<size_t>(max_nbrs - 1)]) continue;
    // Insert after every stored distance not greater than this one.
    const size_t pos = static_cast<size_t>(
        std::upper_bound(dists.begin(), dists.end(), dist2) - dists.begin());
    dists.insert(dists.begin() + static_cast<std::ptrdiff_t>(pos), dist2);
    nbrs->insert(nbrs->begin() + static_cast<std::ptrdiff_t>(pos), second);
    if (static_cast<int>(nbrs->size()) > max_nbrs) {
      dists.pop_back();
      nbrs->pop_back();
    }
  }
}

// Orders neighbours by the angle of the line from each to the minutia,
// 0 vertical and growing clockwise; ties keep their order.
void sort_neighbors(std::vector<int>* nbrs, int first, const MINUTIAE& minutiae) {
  const double pi2 = kPi * 2.0;
  std::vector<std::pair<double, int>> ranked;
  const MINUTIA& m1 = *minutiae.list[first];
  for (int nbr : *nbrs) {
    const MINUTIA& m2 = *minutiae.list[nbr];
    double theta = angle2line(m2.y, m2.x, m1.y, m1.x);
    theta += pi2;
    theta = std::fmod(theta, pi2);
    ranked.emplace_back(theta, nbr);
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < ranked.size(); ++i) (*nbrs)[i] = ranked[i].second;
}

int count_all(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
              const LFSPARMS& lfsparms) {
  std::vector<int> nbrs;
  std::vector<int> counts;
  LinePoints line;
  for (int i = 0; i < minutiae->num - 1; ++i) {
    find_neighbors(&nbrs, lfsparms.max_nbrs, i, *minutiae);
    if (nbrs.empty()) continue;
    sort_neighbors(&nbrs, i, *minutiae);
    counts.clear();
    const MINUTIA& m1 = *minutiae->list[i];
    for (int nbr : nbrs) {
      const MINUTIA& m2 = *minutiae->list[nbr];
      if (m1.x == m2.x && m1.y == m2.y) {
        counts.push_back(0);
        continue;
      }
      line_points(&line, m1.x, m1.y, m2.x, m2.y);
      counts.push_back(
          count_ridges_on_line(line, 0, 1, bdata, iw, ih, lfsparms.max_ridge_steps));
    }
    int* nbr_out = malloc_copy(nbrs);
    int* count_out = malloc_copy(counts);
    if (nbr_out == nullptr || count_out == nullptr) {
      std::free(nbr_out);
      std::free(count_out);
      lfs_report("ERROR : count_minutia_ridges : malloc : nbr_nridges\n");
      return -450;
    }
    MINUTIA* minutia = minutiae->list[i];
    std::free(minutia->nbrs);
    std::free(minutia->ridge_counts);
    minutia->nbrs = nbr_out;
    minutia->ridge_counts = count_out;
    minutia->num_nbrs = static_cast<int>(nbrs.size());
  }
  return 0;
}

}  // namespace

int count_ridges_on_line(const LinePoints& line, int valley_pix, int ridge_pix,
                         const unsigned char* bdata, int iw, int ih, int max_ridge_steps) {
  const int num = line.size();
  if (num == 0) return 0;
  // Skip the run of the start pixel's value.
  const int prevpix = bdata[line.y[0] * iw + line.x[0]];
  int i = 1;
  while (i < num && bdata[line.y[i] * iw + line.x[i]] == prevpix) ++i;
  if (i >= num) return 0;

  int count = 0;
  while (i < num) {
    if (!find_transition(&i, valley_pix, ridge_pix, line, bdata, iw)) break;
    const int ridge_start = i;
    if (!find_transition(&i, ridge_pix, valley_pix, line, bdata, iw)) break;
    const int ridge_end = i;
    if (validate_ridge_crossing(ridge_start, ridge_end, line, bdata, iw, ih, max_ridge_steps)) {
      ++count;
    }
  }
  return count;
}

int count_minutiae_ridges(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                          const LFSPARMS& lfsparms) {
  int ret;
  if ((ret = sort_minutiae_x_y(minutiae, iw, ih))) return ret;
  if ((ret = rm_dup_minutiae(minutiae))) return ret;
  try {
    return count_all(minutiae, bdata, iw, ih, lfsparms);
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : find_neighbors : malloc : nbr_list\n");
    return -460;
  }
}

}  // namespace ridgel::nbis
