// Centred contours and 4-connected feature/edge pairs.
#include "nbis/removal_contour.h"

#include <cstdlib>

namespace ridgel::nbis {

// *contour is cleared first, so every outcome but kComplete leaves it empty.
CenteredContour get_centered_contour(Contour* contour, int half_contour,
                                     const ContourPoint& feature, const unsigned char* bdata,
                                     int iw, int ih) {
  contour->clear();
  Contour half1;
  TraceResult ret = trace_contour(&half1, half_contour, feature.x, feature.y, feature,
                                  ScanClock::kClockwise, bdata, iw, ih);
  if (ret == TraceResult::kIgnore) return CenteredContour::kIgnore;
  if (ret == TraceResult::kLoopFound) return CenteredContour::kLoopFound;
  // A half shorter than half_contour means the walk stopped early; the contour is then not centred
  // on the feature.
  if (static_cast<int>(half1.size()) < half_contour) return CenteredContour::kIncomplete;

  // The second half watches for the far end of the first: meeting it closes
  // a loop.
  Contour half2;
  ret = trace_contour(&half2, half_contour, half1.back().x, half1.back().y, feature,
                      ScanClock::kCounterClockwise, bdata, iw, ih);
  if (ret == TraceResult::kIgnore) return CenteredContour::kIgnore;
  if (ret == TraceResult::kLoopFound) return CenteredContour::kLoopFound;
  if (static_cast<int>(half2.size()) < half_contour) return CenteredContour::kIncomplete;

  contour->reserve(half1.size() + 1 + half2.size());
  // The clockwise half is reversed, so the points run from its far end in to the feature. For
  // example, half_contour 7 gives 15 points with the feature at index 7.
  contour->assign(half1.rbegin(), half1.rend());
  contour->push_back(feature);
  contour->insert(contour->end(), half2.begin(), half2.end());
  return CenteredContour::kComplete;
}

void fix_edge_pixel_pair(int* feat_x, int* feat_y, int* edge_x, int* edge_y,
                         const unsigned char* bdata, int iw, int /*ih*/) {
  const int feature_pix = bdata[*feat_y * iw + *feat_x];
  const int cx = *feat_x;
  int cy = *feat_y;
  int px = *edge_x;
  int py = *edge_y;
  const int dx = px - cx;
  const int dy = py - cy;
  // Only a diagonal pair is changed; a pair already 4-connected, or farther apart, is left as it
  // is.
  if (std::abs(dx) != 1 || std::abs(dy) != 1) return;
  // The two pixels beside the diagonal lie inside the image, since the pair
  // does.
  if (bdata[py * iw + (px - dx)] != feature_pix) {
    px -= dx;
  } else if (bdata[(py - dy) * iw + px] != feature_pix) {
    py -= dy;
  } else {
    // Both side pixels have the feature's colour, so the feature moves to (cx, py), which is
    // beside the edge pixel horizontally. For example, feature (5,5) and edge (6,6) with both
    // sides feature-coloured give feature (5,6).
    cy += dy;
  }
  *feat_x = cx;
  *feat_y = cy;
  *edge_x = px;
  *edge_y = py;
}

}  // namespace ridgel::nbis
