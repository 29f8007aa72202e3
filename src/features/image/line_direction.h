// Angle and direction of the line through two pixel points, in whole
// degrees with rows growing downwards. Thread-safe: pure functions.
#pragma once

namespace ridgel {

// Degrees per radian as the extractor's line functions use it (slightly
// above 180 / pi, so that a half turn gives 180 and not 179).
constexpr double kLineDegreesPerRadian = 57.295827;

// Undirected angle 0..179 of the line (x1, y1)-(x2, y2), counterclockwise on
// screen; -1 for equal points.
int lineAngle(int x1, int y1, int x2, int y2);

// Direction 0..359 from (x1, y1) towards (x2, y2) in image coordinates
// (truncated degrees of atan2(y2 - y1, x2 - x1)); -1 for equal points.
int lineDirection(int x1, int y1, int x2, int y2);

}  // namespace ridgel
