// Checks of a template's content that the format readers make whatever
// limits they read with. The writers make them too, so that they refuse a
// template instead of writing a record their own reader would refuse.
#pragma once

#include "features/template/rd_template.h"

namespace ridgel::template_checks {

// True when every segment of t joins two minutiae that t holds.
inline bool segmentsJoinHeldMinutiae(const RdTemplate& t) {
  for (int k = 0; k < t.segmentCount; ++k) {
    const Segment& s = t.segments[k];
    if (s.a >= t.minutiaCount || s.b >= t.minutiaCount) return false;
  }
  return true;
}

// True when every minutia angle of t lies in 0..largest.
inline bool minutiaAnglesWithin(const RdTemplate& t, int largest) {
  for (int i = 0; i < t.minutiaCount; ++i) {
    const int angle = t.minutiae[i].angle;
    if (angle < 0 || angle > largest) return false;
  }
  return true;
}

}  // namespace ridgel::template_checks
