// False-minutia removal (remove_false_minutia_V2): the detected list is
// sorted top to bottom, then pruned by ten tests in MINDTCT's order.
#pragma once

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Receives the list after each step, for comparing the steps with a
// reference detector. The default does nothing.
class RemovalStepSink {
 public:
  virtual ~RemovalStepSink() = default;
  virtual void step(const char* /*name*/, const MINUTIAE& /*minutiae*/) {}
};

// Prunes minutiae of the iw x ih internal binary image bdata (1 = ridge,
// 0 = valley) with the block maps (mw x mh). Islands and lakes found on the
// way are filled in bdata. Returns 0 or an NBIS error code (reported);
// allocation failures give the negative code of the step that failed.
int remove_false_minutia_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                            const int* direction_map, const int* low_flow_map,
                            const int* high_curve_map, int mw, int mh, const LFSPARMS& lfsparms,
                            RemovalStepSink* sink = nullptr);

}  // namespace ridgel::nbis
