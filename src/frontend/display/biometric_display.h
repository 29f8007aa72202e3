// The biometric display: a template's minutiae, directions and segments, and
// the last match of a context, drawn over the grey image into an RGB buffer.
#pragma once

#include "frontend/display/display_colors.h"

namespace ridgel {

class RidgelContextBase;

// Draws the template in `tpt` (any stored format) over `grey` (width x
// height bytes at `res` dpi) into `rgb` (width x height x 3 bytes), then,
// when `context` is not null, the minutiae and segments of its last match.
// Returns 0; -5 when width, height or res is not positive (nothing is
// written); -8 when the template does not read (nothing is written); -107
// when the context has neither verified nor identified yet (the template is
// drawn). The caller holds the context's lock.
int displayTemplate(const DisplayColors& colors, RidgelContextBase* context,
                    const unsigned char* tpt, const unsigned char* grey, int width, int height,
                    int res, unsigned char* rgb);

}  // namespace ridgel
