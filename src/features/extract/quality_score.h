// The image quality score (0..100) from the detector's quality map and the
// reliabilities of its minutiae.
#pragma once

#include "nbis/minutiae.h"

namespace ridgel {

// P = blocks of qualityMap (mapWidth x mapHeight values 0..4) above 0, G =
// blocks of value 4; N = minutiae in the list, R = those of reliability 0.6
// or more. 0 when P or N is 0 (a null map or list counts as empty), else
// trunc(100 G / P + 30 R / N), at most 100.
int computeQualityScore(const int* qualityMap, int mapWidth, int mapHeight,
                        const nbis::MINUTIAE* minutiae);

}  // namespace ridgel
