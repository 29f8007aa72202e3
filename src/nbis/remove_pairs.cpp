// The removal steps that test pairs of nearby minutiae facing each other:
// islands and lakes, hooks, overlaps. Each walks the list sorted top to
// bottom, pairing every minutia with those after it until one lies too far
// below, marks pairs and removes the marked ones at the end.
#include <cstdlib>
#include <new>
#include <vector>

#include "nbis/contour.h"
#include "nbis/direction_neighbours.h"
#include "nbis/line_geometry.h"
#include "nbis/loop.h"
#include "nbis/minutia_list.h"
#include "nbis/remove_steps.h"
#include "nbis/removal_loops.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// What a pair test decides.
enum class PairVerdict { kKeep, kRemoveBoth, kRemoveFirstAndStop };

struct PairScan {
  const char* name;    // step name for reports
  int alloc_code;      // code when the flag list cannot be allocated
  int invalid_code;    // code for a minutia without direction
  int max_dist;        // largest vertical and Euclidean distance of a pair
  bool same_type_only; // pair only minutiae of one type
};

// Walks the pairs as NBIS's removal loops do and removes the flagged
// minutiae. test(m1, m2, dist, &verdict) returns 0 or a negative code.
template <typename Test>
int scan_pairs(MINUTIAE* minutiae, const unsigned char* bdata, int iw, const LFSPARMS& lfsparms,
               const PairScan& scan, Test test) {
  std::vector<char> to_remove;
  try {
    to_remove.assign(static_cast<size_t>(minutiae->num), 0);
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : %s : calloc : to_remove\n", scan.name);
    return scan.alloc_code;
  }
  const int full_ndirs = lfsparms.num_directions << 1;
  const int qtr_ndirs = lfsparms.num_directions >> 2;
  // Directions at least this far apart (about 124 degrees) face each other.
  const int min_deltadir = 3 * qtr_ndirs - 1;

  for (int f = 0; f < minutiae->num - 1; ++f) {
    if (to_remove[f]) continue;
    const MINUTIA& m1 = *minutiae->list[f];
    for (int s = f + 1; s < minutiae->num; ++s) {
      const MINUTIA& m2 = *minutiae->list[s];
      if (scan.same_type_only && m2.type != m1.type) continue;
      // A filled loop may have changed either minutia's pixel.
      if (bdata[m1.y * iw + m1.x] != m1.type) break;
      if (bdata[m2.y * iw + m2.x] != m2.type) to_remove[s] = 1;
      if (to_remove[s]) continue;
      if (m2.y - m1.y > scan.max_dist) break;
      const double dist = distance(m1.x, m1.y, m2.x, m2.y);
      if (dist > scan.max_dist) continue;
      const int deltadir = closest_dir_dist(m1.direction, m2.direction, full_ndirs);
      if (deltadir == kInvalidDir) {
        lfs_report("ERROR : %s : INVALID direction\n", scan.name);
        return scan.invalid_code;
      }
      if (deltadir <= min_deltadir) continue;
      PairVerdict verdict = PairVerdict::kKeep;
      if (const int ret = test(m1, m2, dist, &verdict)) return ret;
      if (verdict == PairVerdict::kRemoveBoth) {
        to_remove[f] = 1;
        to_remove[s] = 1;
      } else if (verdict == PairVerdict::kRemoveFirstAndStop) {
        to_remove[f] = 1;
        break;
      }
    }
  }
  for (int i = minutiae->num - 1; i >= 0; --i) {
    if (!to_remove[i]) continue;
    if (const int ret = remove_minutia(i, minutiae)) return ret;
  }
  return 0;
}

}  // namespace

int remove_islands_and_lakes(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                             const LFSPARMS& lfsparms) {
  const PairScan scan{"remove_islands_and_lakes", -610, -611, lfsparms.max_rmtest_dist, true};
  Contour loop;
  try {
    return scan_pairs(minutiae, bdata, iw, lfsparms, scan,
                      [&](const MINUTIA& m1, const MINUTIA& m2, double, PairVerdict* verdict) {
                        const TraceResult ret = on_island_lake(
                            &loop, m1, m2, lfsparms.max_half_loop, bdata, iw, ih);
                        if (ret == TraceResult::kLoopFound) {
                          fill_loop(loop, bdata, iw, ih);
                          *verdict = PairVerdict::kRemoveBoth;
                        } else if (ret == TraceResult::kIgnore) {
                          *verdict = PairVerdict::kRemoveFirstAndStop;
                        }
                        return 0;
                      });
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : allocate_contour : malloc : contour_x\n");
    return -180;
  }
}

int remove_hooks(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                 const LFSPARMS& lfsparms) {
  const PairScan scan{"remove_hooks", -640, -641, lfsparms.max_rmtest_dist, false};
  try {
    return scan_pairs(minutiae, bdata, iw, lfsparms, scan,
                      [&](const MINUTIA& m1, const MINUTIA& m2, double, PairVerdict* verdict) {
                        if (m1.type == m2.type) return 0;
                        const TraceResult ret =
                            on_hook(m1, m2, lfsparms.max_hook_len, bdata, iw, ih);
                        if (ret == TraceResult::kLoopFound) {
                          *verdict = PairVerdict::kRemoveBoth;
                        } else if (ret == TraceResult::kIgnore) {
                          *verdict = PairVerdict::kRemoveFirstAndStop;
                        }
                        return 0;
                      });
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : allocate_contour : malloc : contour_x\n");
    return -180;
  }
}

int remove_overlaps(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                    const LFSPARMS& lfsparms) {
  const PairScan scan{"remove_overlaps", -650, -651, lfsparms.max_overlap_dist, false};
  const int ndirs = lfsparms.num_directions;
  const int full_ndirs = ndirs << 1;
  const int half_ndirs = ndirs >> 1;
  try {
    return scan_pairs(
        minutiae, bdata, iw, lfsparms, scan,
        [&](const MINUTIA& m1, const MINUTIA& m2, double dist, PairVerdict* verdict) {
          if (m1.type != m2.type) return 0;
          // The line joining the pair, against the direction opposite the
          // first minutia: an overlap when within 90 degrees, or when the
          // pair is very close, and the gap is free.
          int joindir = line2direction(m1.x, m1.y, m2.x, m2.y, ndirs);
          const int opp1dir = (m1.direction + ndirs) % full_ndirs;
          joindir = std::abs(opp1dir - joindir);
          joindir = joindir < full_ndirs - joindir ? joindir : full_ndirs - joindir;
          if ((joindir <= half_ndirs || dist <= lfsparms.max_overlap_join_dist) &&
              free_path(m1.x, m1.y, m2.x, m2.y, bdata, iw, ih, lfsparms)) {
            *verdict = PairVerdict::kRemoveBoth;
          }
          return 0;
        });
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : line_points : malloc : x_list\n");
    return -410;
  }
}

}  // namespace ridgel::nbis
