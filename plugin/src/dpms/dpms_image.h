// The image steps shared by the DPMS and URU2000 drivers: turning a frame by
// 180 degrees with inversion, and the projective resampling onto the
// delivered image.
#pragma once

#include <cstdint>

namespace dpms {

// Turns width x height pixels by 180 degrees and inverts them (v -> 255 - v)
// in place; every pixel is moved and inverted exactly once.
void turnImage(uint8_t* image, int width, int height);

// Maps source (sw x sh) onto out (dw x dh) through the projective mapping
// x = (p0 u + p1 w + p2) / D, y = (p3 u + p4 w + p5) / D,
// D = scale + p6 u + p7 w, for output column u and row w, with bilinear
// interpolation. An output pixel whose source lies outside stays 255; one on
// the last source row or column takes the nearest pixel.
void resampleImage(const uint8_t* source, int sw, int sh, uint8_t* out, int dw, int dh,
                   const float p[8], float scale);

}  // namespace dpms
