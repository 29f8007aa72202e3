// Cores and deltas: singular points of the block direction map found by the
// Poincare index, kept where the surrounding blocks have good quality and
// capped by the pattern class.
#pragma once

#include <cstdint>

#include "features/template/rd_template.h"

namespace ridgel {

// Most cores and most deltas findSingularPoints keeps before the class caps.
constexpr int kMaxSingularPoints = 10;

// The block maps the search reads: directions (-1 invalid, else
// 0..numDirections - 1, half-turn units) and quality (0..4), mapWidth x
// mapHeight blocks of blockSize x blockSize pixels each.
struct SingularPointMaps {
  const int* directionMap = nullptr;
  const int* qualityMap = nullptr;
  int mapWidth = 0;
  int mapHeight = 0;
  int blockSize = 8;
  int numDirections = 32;
};

// Pixel positions of the cores and deltas found, highest score first.
struct SingularPoints {
  int coreX[kMaxSingularPoints] = {};
  int coreY[kMaxSingularPoints] = {};
  int coreCount = 0;
  int deltaX[kMaxSingularPoints] = {};
  int deltaY[kMaxSingularPoints] = {};
  int deltaCount = 0;
};

// Finds the cores and deltas of the maps and keeps as many of each as the
// class allows. True when at least one core or delta remains. Maps without
// valid directions, or smaller than 5 x 5 blocks, give none.
bool findSingularPoints(const SingularPointMaps& maps, int fingerprintClass,
                        SingularPoints& found);

// Appends the cores (type core) and then the deltas (type delta) to the
// template's minutiae, each while the template holds fewer minutiae than its
// capacity; angle 0 and no curve link. Returns the number appended.
int appendSingularPoints(RdTemplate& tpl, const SingularPoints& found);

// Bubble sort of the first n entries by score, highest first, moving a and b
// along; equal scores keep their order.
void sortByScore(int a[], int b[], int scores[], int n);

}  // namespace ridgel
