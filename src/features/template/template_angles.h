// The angle and rounding functions that the template geometry and the
// matcher share.
#pragma once

#include <cstdint>

namespace ridgel {

// Degrees per radian as segment angles have always been computed (not 180/pi);
// stored templates carry angles made with it.
constexpr double kSegmentDegreesPerRadian = 57.295827;

// trunc(|v|), plus 1 when the fraction exceeds 0.5, with v's sign: halves go
// toward zero (2.5 -> 2, 2.51 -> 3, -2.5 -> -2).
int arredonda(double v);

// Direction 0..359 of the vector from (x2, y2) to (x1, y1): 90 when x1 = x2,
// else atan2(y1 - y2, x1 - x2) in degrees rounded by arredonda, plus 360
// when negative.
int anguloEntreCoordenadas(double x1, double y1, double x2, double y2);
int anguloEntrePontos(const int16_t p1[2], const int16_t p2[2]);
int anguloEntreInteiros(int x1, int y1, int x2, int y2);

// Direction in degrees 0..360 of the image vector (dx, dy) with y pointing
// up: asin of the normalised -dy, corrected by quadrant; 0 for (0, 0).
double polarAngleDegrees(double dx, double dy);

}  // namespace ridgel
