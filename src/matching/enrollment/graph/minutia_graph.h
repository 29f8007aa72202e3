// The minutia graph of enrollment: minutiae with merge bookkeeping, up to ten
// cores and ten deltas, the edges joining pairs of minutiae, a bounding box,
// and the optional point lists and rasters of the version-4 layout.
//
// Plain records made and released by the functions below. Operations take the
// graph first and return 1 on success and 0 on failure unless said otherwise.
// A graph is never shared between threads while it is changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ridgel {

struct Raster;
struct PointList;

enum GraphMinutiaType : int8_t {
  kGraphEnding = 1,
  kGraphBifurcation = 2,
  kGraphCore = 10,
  kGraphDelta = 11,
};

inline constexpr int kMaxGraphCores = 10;
inline constexpr int kMaxGraphDeltas = 10;
inline constexpr uint8_t kGraphQualityUnknown = 50;  // layouts without a quality
inline constexpr int32_t kEmptyBoxMin = 1000000;
inline constexpr uint8_t kEdgeKindUnknown = 255;

struct GraphMinutia {
  int16_t x = 0;
  int16_t y = 0;
  int8_t type = 0;
  int16_t angle = 0;  // whole degrees 0..359
  int16_t link = -1;
  int16_t linkFlag = -1;
  uint8_t quality = kGraphQualityUnknown;
  uint8_t merged = 0;       // paired by the current merge step
  uint8_t inOverlap = 0;    // inside the area both merged samples saw
  uint8_t foundCount = 0;   // samples that found this minutia
  uint8_t coverCount = 0;   // samples whose area covered it
  uint8_t typeVotes[3] = {0, 0, 0};  // per type 0, ending, bifurcation
};

struct GraphEdge {
  uint16_t endA = 0;       // the end with the larger y
  int16_t relAngleA = 0;   // angle(endA) - direction, 0..359
  uint16_t endB = 0;
  int16_t relAngleB = 0;   // angle(endB) - direction + 180, 0..359
  int16_t direction = 0;   // 0..179, counter-clockwise, y up
  int16_t length = 0;      // pixels
  uint8_t kind = kEdgeKindUnknown;
};

struct GraphPoint {
  int16_t x = 0;
  int16_t y = 0;
};

struct MinutiaGraph {
  MinutiaGraph() = default;
  MinutiaGraph(const MinutiaGraph&) = delete;
  MinutiaGraph& operator=(const MinutiaGraph&) = delete;
  ~MinutiaGraph();

  uint32_t minutiaCount = 0;
  uint32_t edgeCount = 0;
  uint32_t minutiaCapacity = 0;
  uint32_t edgeCapacity = 0;
  uint32_t coreCount = 0;
  uint32_t deltaCount = 0;
  uint32_t pointCountA = 0;
  uint32_t pointCountB = 0;
  uint8_t relAnglesReady = 0;
  uint8_t edgeGeometryReady = 0;
  uint8_t edgesPresent = 0;
  uint8_t kindValid = 0;
  int32_t minY = kEmptyBoxMin;
  int32_t maxY = 0;
  int32_t minX = kEmptyBoxMin;
  int32_t maxX = 0;
  uint32_t quality = 0;
  int16_t imageWidth = 0;
  int16_t imageHeight = 0;
  uint8_t fingerPosition = 0;
  uint8_t impressionType = 0;
  std::vector<GraphMinutia> minutiae;  // minutiaCapacity records
  std::vector<GraphMinutia> cores;     // 10 records
  std::vector<GraphMinutia> deltas;    // 10 records
  std::vector<GraphEdge> edges;        // edgeCapacity records
  std::vector<GraphPoint> pointListA;  // version-4 layout only
  std::vector<GraphPoint> pointListB;  // version-4 layout only
  Raster* mask = nullptr;              // owned; version-4 layout only
  Raster* bitImage = nullptr;          // owned, pixels 0 or 255
  PointList* extraListA = nullptr;     // owned; never filled here
  PointList* extraListB = nullptr;
};

// New empty graph with the given capacities; null when memory runs out.
MinutiaGraph* newMinutiaGraph(uint32_t minutiaCapacity, uint32_t edgeCapacity);
// Deep copy (not the image size, finger position, impression type nor the
// two extra lists); 0 and *out null when memory runs out.
int32_t copyMinutiaGraph(MinutiaGraph** out, const MinutiaGraph* source);
MinutiaGraph* copyMinutiaGraph(const MinutiaGraph* source);
int32_t freeMinutiaGraph(MinutiaGraph* graph);

struct MinutiaGraphDeleter {
  void operator()(MinutiaGraph* graph) const { freeMinutiaGraph(graph); }
};
using MinutiaGraphPtr = std::unique_ptr<MinutiaGraph, MinutiaGraphDeleter>;

// Index of the first minutia within radius r on both axes, adding nothing;
// otherwise appends a copy and returns its index. -1 when the graph is full
// (it holds at most capacity - 1 minutiae).
int32_t addMinutia(MinutiaGraph* graph, const GraphMinutia& minutia, int32_t radius);
// Removes the minutia and every edge that uses it, keeping the order of the
// rest; 0 when index is not a minutia in use.
int32_t removeMinutia(MinutiaGraph* graph, uint32_t index);
// Appends; 0 when the edge array is full.
int32_t addEdge(MinutiaGraph* graph, const GraphEdge& edge);
// First edge joining a and b in either order: 1 and its index, else -1 and 0.
int32_t findEdge(int32_t* index, const MinutiaGraph* graph, int32_t a, int32_t b);
int32_t updateBounds(MinutiaGraph* graph);
// Replaces cores and deltas by records holding the lists' points (x and y
// only, at most ten each, runs in order); a list without points (or null)
// leaves its array as it is and sets its count to 0.
int32_t setCoresAndDeltas(MinutiaGraph* graph, const PointList* cores, const PointList* deltas);
// Widens the bounding box by one point.
void widenBounds(MinutiaGraph* graph, int32_t x, int32_t y);
// Copies a core (type 10) or delta (type 11) into its array while fewer than
// ten are held there; other types are ignored.
void keepSingularPoint(MinutiaGraph* graph, const GraphMinutia& minutia);
// Text dump: minutiae "x y angle type quality", an empty line, then edges
// "relAngleA relAngleB direction length", tab-separated.
int32_t dumpGraphText(const MinutiaGraph* graph, const char* path);
// Sort order by quality, highest first.
bool compareByQualityDesc(const GraphMinutia& a, const GraphMinutia& b);

inline bool isGraphSingularPoint(int8_t type) {
  return type == kGraphCore || type == kGraphDelta;
}

}  // namespace ridgel
