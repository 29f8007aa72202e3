// Ordering a detection's minutia list: the two stable sorts by pixel rank
// (y * iw + x and x * iw + y, the latter as NBIS ranks it, with the width)
// and the removal of neighbouring entries on the same pixel.
#pragma once

#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Stable sort on y * iw + x (top to bottom, then left to right). Returns 0,
// or -310 (reported) when memory runs out.
int sort_minutiae_y_x(MINUTIAE* minutiae, int iw, int ih);

// Stable sort on x * iw + y: column by column for images at least as wide as
// high; for portrait images the rank mixes columns, exactly as NBIS's does.
// Returns 0, or -440 (reported) when memory runs out.
int sort_minutiae_x_y(MINUTIAE* minutiae, int iw, int ih);

// Removes the earlier of each two neighbouring entries on the same pixel,
// working from the end of the list. Returns 0.
int rm_dup_minutiae(MINUTIAE* minutiae);

}  // namespace ridgel::nbis
