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

// Degrees per radian as the segment angles have always been computed; not
// 180 / pi.
constexpr double kSegmentDegreesPerRadian = 57.295827;

// Parameters of the graph built by the extractor and for stored templates
// without segments.
constexpr bool kDefaultUseDelaunay = true;
constexpr bool kDefaultUseNeighbourTriangles = true;
constexpr int kDefaultNearestNeighbours = 8;
constexpr int kDefaultMinSegmentLength = 4;  // pixels

}  // namespace ridgel
