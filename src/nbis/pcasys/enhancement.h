// Enhancement of the segmented image (NBIS's enhnc): each 16 x 16 square
// is replaced by the middle of its 32 x 32 neighbourhood filtered in the
// frequency domain. The filter zeroes the frequencies outside a band, sets
// each remaining one's amplitude to the power 1 + 2 * pow of itself, and
// the result is scaled so that the window's largest magnitude becomes 127
// around grey 128.
#pragma once

#include <cstdint>
#include <vector>

#include "nbis/pcasys/pcasys_params.h"

namespace ridgel::nbis {

// Enhances a w x h image (at least 64 x 64) into *out (w x h); pixels
// outside the (h/16 - 2) x (w/16 - 2) squares centred on the image are 0.
void enhnc(const uint8_t* image, int w, int h, const ENHNC_PRS& prs, std::vector<uint8_t>* out);

}  // namespace ridgel::nbis
