// Allocation and release of the detector's minutia records.
#include "nbis/minutiae.h"

#include <cstdlib>

#include "nbis/report.h"

namespace ridgel::nbis {

int alloc_minutiae(MINUTIAE** ominutiae, int max_minutiae) {
  auto* minutiae = static_cast<MINUTIAE*>(std::malloc(sizeof(MINUTIAE)));
  if (minutiae == nullptr) {
    lfs_report("ERROR : alloc_minutiae : malloc : minutiae\n");
    return -430;
  }
  // A max_minutiae of zero or less still gets one slot, so malloc is never asked for zero bytes
  // and alloc stays positive.
  const int capacity = max_minutiae > 0 ? max_minutiae : 1;
  minutiae->list = static_cast<MINUTIA**>(std::malloc(capacity * sizeof(MINUTIA*)));
  if (minutiae->list == nullptr) {
    // The record is released before returning, so a failed call leaves nothing allocated and
    // *ominutiae unwritten.
    std::free(minutiae);
    lfs_report("ERROR : alloc_minutiae : malloc : minutiae->list\n");
    return -431;
  }
  minutiae->alloc = capacity;
  minutiae->num = 0;
  *ominutiae = minutiae;
  return 0;
}

void free_minutia(MINUTIA* minutia) {
  if (minutia == nullptr) return;
  std::free(minutia->nbrs);
  std::free(minutia->ridge_counts);
  std::free(minutia);
}

void free_minutiae(MINUTIAE* minutiae) {
  if (minutiae == nullptr) return;
  // Only the first num slots hold minutiae; slots num..alloc-1 are never read.
  for (int i = 0; i < minutiae->num; ++i) free_minutia(minutiae->list[i]);
  std::free(minutiae->list);
  std::free(minutiae);
}

}  // namespace ridgel::nbis
