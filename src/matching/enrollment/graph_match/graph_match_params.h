// Parameters of the graph matcher, with the defaults and the values that
// enrollment consolidation sets over them.
#pragma once

#include <cstdint>

namespace ridgel {

struct GraphMatchParams {
  int32_t rotationWindow = 180;        // similarity generators: direction window
  int32_t rotationTolerance = 45;      // rotation filter tolerance, degrees
  int32_t translationToleranceSq = 2000;  // translation filter, squared units
  int32_t minPairs = 2;                // pairs needed after filtering
  int32_t pairWeight = 2;              // consensus score: per edge pair
  int32_t minutiaWeight = -2;          // consensus score: per correspondence
  float angleWeight = 0.4f;            // similarity weights
  float lengthWeight = 0.2f;
  float kindWeight = 0.0f;
  int32_t tableAngleMargin = 15;       // lookup table margin in 10-degree bins
  int32_t angleTolerance = 32;
  float tableLengthMargin = 0.11f;     // lookup table margin (truncated to layers)
  float lengthRatio = 0.35f;
  int32_t kindLow = 2;
  int32_t kindTolerance = 3;
  float similarityThreshold = 0.8f;
  int32_t peakCount = 5;               // general driver: rotation peaks tried
  uint8_t reversedPass = 0;
  int32_t generatorMode = 0;           // 2 indexed; else non-zero fuzzy, 0 exhaustive
};

inline constexpr int32_t kGeneratorModeIndexed = 2;

void setDefaultGraphMatchParams(GraphMatchParams* params);
// The overrides of enrollment consolidation on top of the defaults.
void setConsolidationGraphMatchParams(GraphMatchParams* params);

}  // namespace ridgel
