// The removal steps in MINDTCT's order.
#include "nbis/remove_false_minutia.h"

#include "nbis/minutia_sort.h"
#include "nbis/remove_steps.h"

namespace ridgel::nbis {

int remove_false_minutia_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                            const int* direction_map, const int* low_flow_map,
                            const int* high_curve_map, int mw, int mh, const LFSPARMS& lfsparms,
                            RemovalStepSink* sink) {
  // A local default-constructed sink stands in when the caller passes null, so each step call
  // below needs no null test.
  RemovalStepSink none;
  RemovalStepSink& out = sink != nullptr ? *sink : none;
  int ret;
  // Each step works on the list left by the one before. The first nonzero code is returned, and
  // the steps after it never run.
  if ((ret = sort_minutiae_y_x(minutiae, iw, ih))) return ret;
  // The sink sees the list after each successful step, under that step's name.
  out.step("sort_minutiae_y_x", *minutiae);
  if ((ret = remove_islands_and_lakes(minutiae, bdata, iw, ih, lfsparms))) return ret;
  out.step("remove_islands_and_lakes", *minutiae);
  if ((ret = remove_holes(minutiae, bdata, iw, ih, lfsparms))) return ret;
  out.step("remove_holes", *minutiae);
  // This step and the next take the direction map but not the binary image.
  if ((ret = remove_pointing_invblock_V2(minutiae, direction_map, mw, mh, lfsparms))) return ret;
  out.step("remove_pointing_invblock_V2", *minutiae);
  if ((ret = remove_near_invblock_V2(minutiae, direction_map, mw, mh, lfsparms))) return ret;
  out.step("remove_near_invblock_V2", *minutiae);
  if ((ret = remove_or_adjust_side_minutiae_V2(minutiae, bdata, iw, ih, direction_map, mw, mh,
                                               lfsparms))) {
    return ret;
  }
  out.step("remove_or_adjust_side_minutiae_V2", *minutiae);
  if ((ret = remove_hooks(minutiae, bdata, iw, ih, lfsparms))) return ret;
  out.step("remove_hooks", *minutiae);
  if ((ret = remove_overlaps(minutiae, bdata, iw, ih, lfsparms))) return ret;
  out.step("remove_overlaps", *minutiae);
  // Of the block maps, this step takes only the low-flow map.
  if ((ret = remove_malformations(minutiae, bdata, iw, ih, low_flow_map, mw, mh, lfsparms))) {
    return ret;
  }
  out.step("remove_malformations", *minutiae);
  // The last step is the only one given all three block maps.
  if ((ret = remove_pores_V2(minutiae, bdata, iw, ih, direction_map, low_flow_map,
                             high_curve_map, mw, mh, lfsparms))) {
    return ret;
  }
  out.step("remove_pores_V2", *minutiae);
  return 0;
}

}  // namespace ridgel::nbis
