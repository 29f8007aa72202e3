// Minutia filters after import: minutiae that open onto the background at the
// edge of the print, and minutiae outside the foreground mask.
#pragma once

#include <cstdint>

#include "features/template/rd_template.h"

namespace ridgel {

// Removes every minutia that is exposed (an axis line from it to the image
// edge holds no ridge pixel) and whose two fans of rays at 10 pixels, 3 to
// 45 degrees either side of its angle, do not both reach a ridge pixel.
// `binary` is width x height bytes, 0 = ridge, non-zero = valley or
// background. Returns the number removed.
int removeBorderMinutiae(RdTemplate& tpl, const uint8_t* binary, int width, int height);

// Removes every minutia whose pixel in `mask` (width x height, 0 =
// background) is 0. Without a mask every pixel counts as foreground and
// nothing is removed; a minutia outside the mask's area is kept. Returns the
// remaining count.
int removeMinutiaeOutsideMask(RdTemplate& tpl, const uint8_t* mask, int width, int height);

}  // namespace ridgel
