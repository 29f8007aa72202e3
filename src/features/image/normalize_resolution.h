// Brings a caller's grey image to the extractor's 500 dpi work image within
// the template limits: copy, central crop or area-weighted resampling.
// Thread-safe for distinct work images.
#pragma once

#include <cstdint>

#include "features/image/resolution_parameters.h"
#include "features/image/work_image.h"

namespace ridgel {

// Fills `work` from `image` (width x height bytes, rows back to back, not
// modified) taken at xres x yres dots per inch, so that it lies at 500 dpi
// and is at most maxX wide and maxY high (the template limits).
//  - At 500 x 500 dpi the image is copied; a side longer than its limit is
//    cropped centrally (an odd excess loses its extra column on the right,
//    its extra row at the bottom).
//  - Otherwise the work size is trunc(width / xres x 500) x
//    trunc(height / yres x 500); a side past its limit is clamped to it and
//    only the central source part that maps onto it is resampled.
// Returns kNormalizeOk (1); kNormalizeBadResolution (-2) for a resolution
// outside 50..5000 (only checked when not 500 x 500); kNormalizeBadSize (-3)
// when the image or the work image made from it is narrower or lower than 20
// pixels, or the image is wider or higher than 32767 pixels. A call that
// returns an error leaves `work` unchanged. Throws std::bad_alloc when memory runs out.
// REQUIRES: image holds width x height bytes.
int normalizeResolution(WorkImage& work, const uint8_t* image, int width, int height, int xres,
                        int yres, int maxX, int maxY);

}  // namespace ridgel
