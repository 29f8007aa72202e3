// Angles and directions of the line between two pixels, as minutia detection
// measures them (squared_distance, angle2line, line2direction).
#pragma once

namespace ridgel::nbis {

// Squared Euclidean distance between (x1, y1) and (x2, y2).
double squared_distance(int x1, int y1, int x2, int y2);

// Angle in radians of the line from (fx, fy) to (tx, ty), image y pointing
// down, so that up is +pi/2; 0 when both deltas are under half a pixel.
double angle2line(int fx, int fy, int tx, int ty);

// Direction in which (fx, fy) points to (tx, ty) on the full circle,
// 0..2*ndirs-1 in units of 180/ndirs degrees: 0 points up (-y) and values
// increase clockwise.
int line2direction(int fx, int fy, int tx, int ty, int ndirs);

}  // namespace ridgel::nbis
