// Whorl evidence from pseudo-ridges (NBIS's pseudo): the finely spaced
// orientation array (ar2) is masked by the foreground and smoothed, then
// from each start cell a pseudo-ridge is traced both ways along the flow;
// a pseudo-ridge with a concave-upward lobe (a same-sense run of turns whose
// sharpest turn points about horizontally, with enough turning on either
// side) marks a whorl.
#pragma once

#include <cstdint>
#include <vector>

#include "nbis/pcasys/orientation.h"
#include "nbis/pcasys/pcasys_params.h"

namespace ridgel::nbis {

// True when a concave-upward pseudo-ridge is found. foreground is the
// segmentation's block map of (rows + 2) x (cols + 2) blocks, 0/1, where
// block (i + 1, j + 1) covers cell (i, j) of ar2; its 2-block border is not
// used. ar2 is taken by value because tracing modifies it. Start cells
// outside the array give false after a report.
bool pseudo(const std::vector<uint8_t>& foreground, OrientationArray ar2, const PSEUDO_PRS& prs);

}  // namespace ridgel::nbis
