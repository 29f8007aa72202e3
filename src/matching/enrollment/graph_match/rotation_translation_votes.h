// Voting on the rotation and translation between two minutia graphs: each
// candidate edge pair votes its rotation into a histogram whose smoothed peaks
// are rotation hypotheses; per hypothesis the pairs get a translation (graph B
// turned onto graph A) and vote into a grid whose smoothed peak is the
// translation hypothesis. Every record belongs to the call that made it.
#pragma once

#include <cstdint>
#include <vector>

#include "matching/enrollment/graph/geometry_tables.h"
#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/graph_match/edge_pair_list.h"

namespace ridgel {

inline constexpr int32_t kRotationBins = 360;       // rotations -179..180
inline constexpr int32_t kRotationBinsWrapped = 366;  // + copies of bins 0..5
inline constexpr int32_t kTranslationCell = 10;     // translation units per cell
inline constexpr int32_t kTranslationGridScale = 5;  // grid side = largest coordinate / 5

struct RotationPeak {
  int16_t angle = 0;
  int32_t height = 0;
};

struct EdgeRotationHistogram {
  int16_t bins[kRotationBinsWrapped] = {};  // rotation r at r + 179
  int16_t minRotation = 181;
  int16_t maxRotation = -180;
  int16_t total = 0;
  int32_t committed = 0;  // peak slots in use
  std::vector<RotationPeak> peaks;  // N slots, highest first
};

struct TranslationPeak {
  int16_t dx = 0;
  int16_t dy = 0;
  int32_t height = 0;
};

struct EdgeTranslationGrid {
  std::vector<uint8_t> cells;  // width x height, saturating at 255
  int16_t minCol = 0, maxCol = -1, minRow = 0, maxRow = -1;
  int32_t width = 0;
  int32_t height = 0;
  int16_t count = 0;
  int16_t found = 0;
  std::vector<TranslationPeak> peaks;  // only the first is written
};

// Counts every entry's rotation and finds up to N peaks above 3 x threshold.
// 0 (and *out null) when memory runs out.
int32_t buildRotationHistogram(EdgeRotationHistogram** out, const EdgePairList* list,
                               int32_t peaks, int32_t threshold);
int32_t findRotationPeaks(EdgeRotationHistogram* histogram, int32_t peaks, int32_t threshold);
// 0 for a rotation outside -179..180.
int32_t addRotation(EdgeRotationHistogram* histogram, int32_t rotation);
int32_t freeRotationHistogram(EdgeRotationHistogram* histogram);

// dx, dy of every entry: A's end minutia minus B's endA minutia turned by the
// rotation about half B's extents. Returns 1, or 0 when memory runs out.
int32_t computePairTranslations(EdgePair* entries, int32_t count, const MinutiaGraph* graphA,
                                const MinutiaGraph* graphB, int32_t rotation,
                                const GeometryTables* tables);

// Translations at the rotation, one vote per pair (pairs outside the grid
// leave the list), then the peak. 0 (and *out null) when memory runs out.
int32_t buildTranslationGrid(EdgeTranslationGrid** out, EdgePairList* list,
                             const MinutiaGraph* graphA, const MinutiaGraph* graphB,
                             int16_t rotation, int32_t peaks, int32_t threshold,
                             const GeometryTables* tables);
// One vote; 0 when the cell lies outside the grid.
int32_t addTranslation(EdgeTranslationGrid* grid, int32_t dx, int32_t dy);
int32_t findTranslationPeak(EdgeTranslationGrid* grid, int32_t threshold);
int32_t freeTranslationGrid(EdgeTranslationGrid* grid);

}  // namespace ridgel
