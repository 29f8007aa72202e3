// Constants of the segment graph: stage codes, length bounds, the angle
// factor and the parameters templates are built with.
#pragma once

#include <cstdint>

namespace ridgel {

// The stage that added a pair, as recorded in the pair matrix.
enum SegmentStage : uint8_t {
  kStageNone = 0,
  kStageDelaunay = 1,
  kStageNeighbourTriangles = 2,
  kStageNearestNeighbour = 3,
};

// Squared length above which no segment is built (segments stay below 500 px).
constexpr int64_t kMaxSegmentLengthSquared = 249999;

// The graph parameters of the extractor and of stored templates without
// segments are RdTemplate::kGraph* (geraSegmentosPadrao).

}  // namespace ridgel
