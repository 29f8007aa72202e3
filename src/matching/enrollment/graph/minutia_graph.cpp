/*
 * Creates, copies, edits and releases minutia graphs. The arrays are sized once at creation:
 * adding a minutia or edge fails when its array is full, and nothing grows. The graph owns its
 * rasters and point lists through raw pointers, and the destructor frees them. The bounding box
 * starts empty (minimum 1000000, maximum 0) and is only ever widened point by point; updateBounds
 * rebuilds it from the minutiae. Removing a minutia renumbers the edges but leaves the box, cores
 * and deltas as they were.
 */
#include "matching/enrollment/graph/minutia_graph.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "matching/enrollment/toolkit/point_list.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

namespace {

// Copies the list's points into records (x and y only); returns the count.
uint32_t takePoints(std::vector<GraphMinutia>& records, const PointList* list, int limit) {
  uint32_t count = 0;
  if (list == nullptr) return 0;
  for (int32_t r = 0; r < list->count; ++r) {
    const PointRun& run = list->runs[r];
    for (int32_t k = 0; k < run.count && int(count) < limit; ++k) {
      GraphMinutia m{};
      m.link = 0;
      m.linkFlag = 0;
      m.quality = 0;
      m.x = run.points[k].x;
      m.y = run.points[k].y;
      records[count++] = m;
    }
  }
  return count;
}

}  // namespace

// The vectors release themselves; only the raw-pointer members need freeing here.
MinutiaGraph::~MinutiaGraph() {
  freeRaster(mask);
  freeRaster(bitImage);
  freePointList(extraListA);
  freePointList(extraListB);
}

// edgesPresent and kindValid start at 1, and the readers clear them where a layout lacks them.
// cores and deltas always get ten records, so keepSingularPoint and takePoints can index up to the
// limit.
MinutiaGraph* newMinutiaGraph(uint32_t minutiaCapacity, uint32_t edgeCapacity) {
  try {
    auto* graph = new MinutiaGraph();
    graph->minutiaCapacity = minutiaCapacity;
    graph->edgeCapacity = edgeCapacity;
    graph->edgesPresent = 1;
    graph->kindValid = 1;
    graph->minutiae.resize(minutiaCapacity);
    graph->edges.resize(edgeCapacity);
    graph->cores.resize(kMaxGraphCores);
    graph->deltas.resize(kMaxGraphDeltas);
    return graph;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int32_t copyMinutiaGraph(MinutiaGraph** out, const MinutiaGraph* source) {
  *out = copyMinutiaGraph(source);
  return *out != nullptr ? 1 : 0;
}

// If a copy or a clone fails, the unique_ptr frees the partial copy, so null comes back and
// nothing leaks. Each raster is cloned, so the copy owns its own mask and bit image.
MinutiaGraph* copyMinutiaGraph(const MinutiaGraph* source) {
  MinutiaGraphPtr copy;
  try {
    copy.reset(new MinutiaGraph());
    MinutiaGraph& c = *copy;
    c.minutiaCount = source->minutiaCount;
    c.edgeCount = source->edgeCount;
    c.minutiaCapacity = source->minutiaCapacity;
    c.edgeCapacity = source->edgeCapacity;
    c.coreCount = source->coreCount;
    c.deltaCount = source->deltaCount;
    c.pointCountA = source->pointCountA;
    c.pointCountB = source->pointCountB;
    c.relAnglesReady = source->relAnglesReady;
    c.edgeGeometryReady = source->edgeGeometryReady;
    c.edgesPresent = source->edgesPresent;
    c.kindValid = source->kindValid;
    c.minY = source->minY;
    c.maxY = source->maxY;
    c.minX = source->minX;
    c.maxX = source->maxX;
    c.quality = source->quality;
    c.minutiae = source->minutiae;
    c.cores = source->cores;
    c.deltas = source->deltas;
    c.edges = source->edges;
    c.pointListA = source->pointListA;
    c.pointListB = source->pointListB;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (source->mask != nullptr && (copy->mask = cloneRaster(source->mask)) == nullptr) {
    return nullptr;
  }
  if (source->bitImage != nullptr &&
      (copy->bitImage = cloneRaster(source->bitImage)) == nullptr) {
    return nullptr;
  }
  return copy.release();
}

// Deleting null does nothing, and the result is always 1.
int32_t freeMinutiaGraph(MinutiaGraph* graph) {
  delete graph;
  return 1;
}

// A match needs both |dx| <= radius and |dy| <= radius. For example, with radius 3 and a minutia
// at (10,10), a new one at (12,13) returns the existing index.
int32_t addMinutia(MinutiaGraph* graph, const GraphMinutia& minutia, int32_t radius) {
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    const GraphMinutia& m = graph->minutiae[i];
    if (std::abs(int32_t(m.x) - minutia.x) <= radius &&
        std::abs(int32_t(m.y) - minutia.y) <= radius) {
      return static_cast<int32_t>(i);
    }
  }
  // With capacity 5 this refuses a fifth minutia, so at most capacity - 1 are held.
  if (graph->minutiaCount + 1 >= graph->minutiaCapacity) return -1;
  graph->minutiae[graph->minutiaCount] = minutia;
  return static_cast<int32_t>(graph->minutiaCount++);
}

// Edges are compacted in place, and every end above index moves down by one to follow the minutia
// shift. For example, removing 2 turns edge (3,5) into (2,4) and drops edge (2,4).
int32_t removeMinutia(MinutiaGraph* graph, uint32_t index) {
  if (index >= graph->minutiaCount) return 0;
  uint32_t kept = 0;
  for (uint32_t e = 0; e < graph->edgeCount; ++e) {
    GraphEdge edge = graph->edges[e];
    if (edge.endA == index || edge.endB == index) continue;
    if (edge.endA > index) --edge.endA;
    if (edge.endB > index) --edge.endB;
    graph->edges[kept++] = edge;
  }
  graph->edgeCount = kept;
  for (uint32_t i = index; i + 1 < graph->minutiaCount; ++i) {
    graph->minutiae[i] = graph->minutiae[i + 1];
  }
  --graph->minutiaCount;
  return 1;
}

int32_t addEdge(MinutiaGraph* graph, const GraphEdge& edge) {
  if (graph->edgeCount >= graph->edgeCapacity) return 0;
  graph->edges[graph->edgeCount++] = edge;
  return 1;
}

// The ends are unsigned 16-bit values, so a negative a or b never matches.
int32_t findEdge(int32_t* index, const MinutiaGraph* graph, int32_t a, int32_t b) {
  for (uint32_t e = 0; e < graph->edgeCount; ++e) {
    const GraphEdge& edge = graph->edges[e];
    if ((edge.endA == a && edge.endB == b) || (edge.endA == b && edge.endB == a)) {
      *index = static_cast<int32_t>(e);
      return 1;
    }
  }
  *index = -1;
  return 0;
}

int32_t setCoresAndDeltas(MinutiaGraph* graph, const PointList* cores, const PointList* deltas) {
  graph->coreCount = takePoints(graph->cores, cores, kMaxGraphCores);
  graph->deltaCount = takePoints(graph->deltas, deltas, kMaxGraphDeltas);
  return 1;
}

void widenBounds(MinutiaGraph* graph, int32_t x, int32_t y) {
  if (x < graph->minX) graph->minX = x;
  if (x > graph->maxX) graph->maxX = x;
  if (y < graph->minY) graph->minY = y;
  if (y > graph->maxY) graph->maxY = y;
}

// With no minutiae the box stays empty, its minimum 1000000 above its maximum 0.
int32_t updateBounds(MinutiaGraph* graph) {
  graph->minY = kEmptyBoxMin;
  graph->maxY = 0;
  graph->minX = kEmptyBoxMin;
  graph->maxX = 0;
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    widenBounds(graph, graph->minutiae[i].x, graph->minutiae[i].y);
  }
  return 1;
}

// Points past the tenth are silently dropped, but the minutia itself stays in the minutiae.
void keepSingularPoint(MinutiaGraph* graph, const GraphMinutia& minutia) {
  if (minutia.type == kGraphCore && graph->coreCount < kMaxGraphCores) {
    graph->cores[graph->coreCount++] = minutia;
  } else if (minutia.type == kGraphDelta && graph->deltaCount < kMaxGraphDeltas) {
    graph->deltas[graph->deltaCount++] = minutia;
  }
}

// Gives 0 when the file cannot be opened or closing it fails.
int32_t dumpGraphText(const MinutiaGraph* graph, const char* path) {
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return 0;
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    const GraphMinutia& m = graph->minutiae[i];
    std::fprintf(file, "%d\t%d\t%d\t%d\t%d\n", m.x, m.y, m.angle, m.type, m.quality);
  }
  std::fprintf(file, "\n");
  for (uint32_t e = 0; e < graph->edgeCount; ++e) {
    const GraphEdge& edge = graph->edges[e];
    std::fprintf(file, "%d\t%d\t%d\t%d\n", edge.relAngleA, edge.relAngleB, edge.direction,
                 edge.length);
  }
  return std::fclose(file) == 0 ? 1 : 0;
}

// A strict ordering for sorting. Equal qualities compare as neither first, so their order after
// sorting is not fixed.
bool compareByQualityDesc(const GraphMinutia& a, const GraphMinutia& b) {
  return a.quality > b.quality;
}

}  // namespace ridgel
