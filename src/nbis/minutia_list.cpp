// Minutia records, list growth and removal, and the duplicate rules.
#include "nbis/minutia_list.h"

#include <algorithm>
#include <cstdlib>

#include "nbis/contour.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// Whether entry and minutia are close enough in place, type and direction
// to be the same feature (dx and dy are filled in for the caller).
bool similar(const MINUTIA& entry, const MINUTIA& minutia, const LFSPARMS& lfsparms, int* dx,
             int* dy) {
  *dx = std::abs(entry.x - minutia.x);
  // When dx fails, dy is left as the caller set it; callers read dx and dy only after a true
  // result, when both have been filled.
  if (*dx >= lfsparms.max_minutia_delta) return false;
  *dy = std::abs(entry.y - minutia.y);
  if (*dy >= lfsparms.max_minutia_delta) return false;
  if (entry.type != minutia.type) return false;
  // Directions cover the full circle, 2 * num_directions steps, so the difference is taken the
  // short way round. With 16 directions: 30 and 2 differ by 28, folded to 32 - 28 = 4, which
  // equals 16 >> 2, so they count as similar.
  const int full_ndirs = lfsparms.num_directions << 1;
  int delta_dir = std::abs(entry.direction - minutia.direction);
  delta_dir = std::min(delta_dir, full_ndirs - delta_dir);
  return delta_dir <= (lfsparms.num_directions >> 2);
}

// Whether minutia lies within max_minutia_delta steps of entry along
// entry's contour, clockwise first.
bool on_entry_contour(const MINUTIA& entry, const MINUTIA& minutia, const unsigned char* bdata,
                      int iw, int ih, const LFSPARMS& lfsparms) {
  // The contour walk starts at the entry's own point and edge pixel.
  const ContourPoint start{entry.x, entry.y, entry.ex, entry.ey};
  // The counter-clockwise walk runs only when the clockwise one fails to reach the minutia.
  return search_contour(minutia.x, minutia.y, lfsparms.max_minutia_delta, start,
                        ScanClock::kClockwise, bdata, iw, ih) ||
         search_contour(minutia.x, minutia.y, lfsparms.max_minutia_delta, start,
                        ScanClock::kCounterClockwise, bdata, iw, ih);
}

}  // namespace

int create_minutia(MINUTIA** ominutia, int x, int y, int ex, int ey, int direction,
                   double reliability, int type, int appearing, int feature_id) {
  // The record is malloc'ed so that free_minutia can release it; its neighbour arrays start null
  // with a count of 0.
  auto* minutia = static_cast<MINUTIA*>(std::malloc(sizeof(MINUTIA)));
  if (minutia == nullptr) {
    lfs_report("ERROR : create_minutia : malloc : minutia\n");
    return -230;
  }
  *minutia = MINUTIA{x, y, ex, ey, direction, reliability, type, appearing, feature_id,
                     nullptr, nullptr, 0};
  *ominutia = minutia;
  return 0;
}

int append_minutia(MINUTIAE* minutiae, MINUTIA* minutia) {
  if (minutiae->num >= minutiae->alloc) {
    // The list grows by a fixed kMaxMinutiae entries each time, not by doubling.
    const int alloc = minutiae->alloc + kMaxMinutiae;
    auto* list = static_cast<MINUTIA**>(
        std::realloc(minutiae->list, static_cast<size_t>(alloc) * sizeof(MINUTIA*)));
    // A failed realloc leaves the old block in place, so the list and its count stay valid.
    if (list == nullptr) {
      lfs_report("ERROR : realloc_minutiae : realloc : minutiae->list\n");
      return -432;
    }
    minutiae->list = list;
    minutiae->alloc = alloc;
  }
  minutiae->list[minutiae->num++] = minutia;
  return 0;
}

int remove_minutia(int index, MINUTIAE* minutiae) {
  if (index < 0 || index >= minutiae->num) {
    lfs_report("ERROR : remove_minutia : index out of range\n");
    return -380;
  }
  // The record is freed first, then the later pointers move down one place, keeping the list's
  // order.
  free_minutia(minutiae->list[index]);
  std::copy(minutiae->list + index + 1, minutiae->list + minutiae->num,
            minutiae->list + index);
  --minutiae->num;
  return 0;
}

int update_minutiae(MINUTIAE* minutiae, MINUTIA* minutia, const unsigned char* bdata, int iw,
                    int ih, const LFSPARMS& lfsparms) {
  // Front to back: an entry is only a match if it is similar and either at the same point or on
  // its contour; a similar entry off the contour does not stop the search.
  for (int i = 0; i < minutiae->num; ++i) {
    const MINUTIA& entry = *minutiae->list[i];
    int dx = 0, dy = 0;
    if (!similar(entry, *minutia, lfsparms, &dx, &dy)) continue;
    // An exact same point declines the new minutia without any contour search.
    if (dx == 0 && dy == 0) return kIgnore;
    if (on_entry_contour(entry, *minutia, bdata, iw, ih, lfsparms)) return kIgnore;
  }
  return append_minutia(minutiae, minutia);
}

int update_minutiae_V2(MINUTIAE* minutiae, MINUTIA* minutia, ScanDir scan_dir, int dmapval,
                       const unsigned char* bdata, int iw, int ih, const LFSPARMS& lfsparms) {
  // Walking from the back means removing entry i moves only entries already visited, so lower
  // indices stay valid.
  for (int i = minutiae->num - 1; i >= 0; --i) {
    const MINUTIA& entry = *minutiae->list[i];
    int dx = 0, dy = 0;
    if (!similar(entry, *minutia, lfsparms, &dx, &dy)) continue;
    if (dx == 0 && dy == 0) return kIgnore;
    // A similar entry off the contour is taken as a different feature.
    if (!on_entry_contour(entry, *minutia, bdata, iw, ih, lfsparms)) continue;
    // The same feature: the new detection wins only when its block's ridge
    // flow favours the scan that found it.
    if (dmapval < 0 || choose_scan_direction(dmapval, lfsparms.num_directions) != scan_dir) {
      return kIgnore;
    }
    // After a removal the search goes on, so one new minutia may replace several entries.
    if (const int ret = remove_minutia(i, minutiae)) return ret;
  }
  return append_minutia(minutiae, minutia);
}

ScanDir choose_scan_direction(int imapval, int ndirs) {
  // With 16 directions the quarter is 4: directions 0..4 and 13..15 give horizontal, 5..12
  // vertical.
  const int qtr_ndirs = ndirs >> 2;
  return imapval <= qtr_ndirs || imapval > qtr_ndirs * 3 ? ScanDir::kHorizontal
                                                         : ScanDir::kVertical;
}

}  // namespace ridgel::nbis
