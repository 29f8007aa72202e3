// Minutia list sorts.
#include "nbis/minutia_sort.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "nbis/minutia_list.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// Reorders the list stably by rank(minutia); alloc_code when memory runs
// out.
template <typename Rank>
int sort_by_rank(MINUTIAE* minutiae, Rank rank, int alloc_code, const char* name) {
  // Every allocation happens before the list is written, so a bad_alloc caught here returns with
  // the list's order unchanged.
  try {
    std::vector<std::pair<int, MINUTIA*>> ranked;
    ranked.reserve(static_cast<size_t>(minutiae->num));
    for (int i = 0; i < minutiae->num; ++i) {
      ranked.emplace_back(rank(*minutiae->list[i]), minutiae->list[i]);
    }
    // Only ranks are compared, so minutiae with equal rank keep their input order; with iw = 100,
    // (4, 2) ranks 204 and sorts before (5, 2) at 205.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < minutiae->num; ++i)
      minutiae->list[i] = ranked[static_cast<size_t>(i)].second;
  } catch (const std::bad_alloc&) {
    lfs_report("ERROR : %s : malloc : ranks\n", name);
    return alloc_code;
  }
  return 0;
}

}  // namespace

int sort_minutiae_y_x(MINUTIAE* minutiae, int iw, int /*ih*/) {
  return sort_by_rank(
      minutiae, [iw](const MINUTIA& m) { return m.y * iw + m.x; }, -310, "sort_minutiae_y_x");
}

int sort_minutiae_x_y(MINUTIAE* minutiae, int iw, int /*ih*/) {
  // With a portrait image, say iw = 10 and ih = 20, (1, 3) ranks 13 and comes before (0, 15) at
  // 15, so columns interleave.
  return sort_by_rank(
      minutiae, [iw](const MINUTIA& m) { return m.x * iw + m.y; }, -440, "sort_minutiae_x_y");
}

int rm_dup_minutiae(MINUTIAE* minutiae) {
  // Only neighbouring entries are compared, so equal pixels merge only when adjacent, as after a
  // pixel sort. Going backwards, after removing i-1 the kept entry sits at i-1 and meets i-2 next;
  // a run of three keeps the last.
  for (int i = minutiae->num - 1; i > 0; --i) {
    const MINUTIA* a = minutiae->list[i];
    const MINUTIA* b = minutiae->list[i - 1];
    if (a->x == b->x && a->y == b->y) {
      // A non-zero code from remove_minutia ends the pass at once.
      if (const int ret = remove_minutia(i - 1, minutiae)) return ret;
    }
  }
  return 0;
}

}  // namespace ridgel::nbis
