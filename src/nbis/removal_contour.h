// Contour helpers of false-minutia removal and ridge counting, on top of the
// contour walks of detection (contour.h): the contour centred on a minutia,
// and the fix-up that turns a diagonal feature/edge pair into a
// 4-connected one.
#pragma once

#include "nbis/contour.h"

namespace ridgel::nbis {

// Outcome of get_centered_contour.
enum class CenteredContour {
  kComplete,    // 2 * half_contour + 1 points
  kLoopFound,   // a half came back to the minutia or met the other half
  kIgnore,      // the minutia and its edge pixel are of one colour
  kIncomplete,  // a half ended early
};

// The contour of 2 * half_contour + 1 points centred on feature: the
// clockwise half reversed, the feature, the counter-clockwise half. Only
// kComplete leaves points in *contour.
CenteredContour get_centered_contour(Contour* contour, int half_contour,
                                     const ContourPoint& feature, const unsigned char* bdata,
                                     int iw, int ih);

// When the edge pixel is a diagonal neighbour of the feature pixel, moves
// one of them so that the pair stays of opposite colours but touches N, S, E
// or W. Both pixels must lie in the image.
void fix_edge_pixel_pair(int* feat_x, int* feat_y, int* edge_x, int* edge_y,
                         const unsigned char* bdata, int iw, int ih);

}  // namespace ridgel::nbis
