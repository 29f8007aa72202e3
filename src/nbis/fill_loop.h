// Filling a closed contour (island or lake) in the internal binary image
// with the colour around it, row by row between the contour's pixels
// (fill_loop), so that concave shapes are handled.
#pragma once

#include "nbis/contour_trace.h"

namespace ridgel::nbis {

// Fills the loop whose contour is given (a closed 8-connected chain of
// pixels of one colour) with the opposite colour. Every contour pixel must
// lie in the image. Returns 0.
int fill_loop(const Contour& loop, unsigned char* bdata, int iw, int ih);

}  // namespace ridgel::nbis
