/*
 * Builds and queries an index of graph A's edges by length layer and the two relative-angle bins.
 * Building sizes a flat cell array of 36 x 36 angle bins per layer per slot. Filling spreads each
 * A edge over neighbouring layers and bins, so one exact lookup per B edge finds near matches.
 * generateEdgePairsIndexed turns each hit into an edge pair with similarity 1. A table holds edge
 * indices of the graph it was filled from, so it must be queried with that same graph A.
 */
#include <algorithm>
#include <new>

#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph_match/edge_pair_generators.h"

namespace ridgel {
namespace {

// Bin a2 varies fastest, then a1, layer and slot: with 10 layers, slot 1, layer 3, a1 2 and a2 5
// map to 5 + 72 + 3888 + 12960 = 16925.
size_t cellIndex(const EdgeLookupTable& table, int32_t slot, int32_t layer, int32_t a1,
                 int32_t a2) {
  const size_t layerSize = size_t(kLookupAngleBins) * kLookupAngleBins;
  return size_t(a2) + size_t(kLookupAngleBins) * size_t(a1) + layerSize * size_t(layer) +
         layerSize * size_t(table.layers) * size_t(slot);
}

// A bin stepped outside 0..35 folds once onto the far end (not a modulo).
int32_t foldBin(int32_t bin) {
  // With an angle margin of 2, bins -2 and -1 both land on 35, and bins 36 and 37 both land on 0.
  if (bin < 0) return kLookupAngleBins - 1;
  if (bin > kLookupAngleBins - 1) return 0;
  return bin;
}

bool validBin(int32_t bin) { return bin >= 0 && bin < kLookupAngleBins; }

void registerEdge(EdgeLookupTable* table, int32_t layer, int32_t a1, int32_t a2, int16_t value) {
  // Slots of a cell fill in order, so lookups can stop at the first empty one; when every slot is
  // taken, the edge is not recorded in this cell.
  for (int32_t s = 0; s < table->slots; ++s) {
    int16_t& cell = table->cells[cellIndex(*table, s, layer, a1, a2)];
    if (cell == 0) {
      cell = value;
      return;
    }
  }
}

}  // namespace

int32_t buildEdgeLookupTable(EdgeLookupTable** out, MinutiaGraph* graphA, int32_t maxLength,
                             int32_t angleMargin, int32_t lengthMargin, int32_t slots) {
  *out = nullptr;
  // Also computes graph A's relative angles, which filling reads; on any of these failures nothing
  // is allocated and *out stays null.
  if (maxLength < 0 || slots < 0 || !computeRelativeAngles(graphA)) return 0;
  EdgeLookupTable* table = new (std::nothrow) EdgeLookupTable();
  if (table == nullptr) return 0;
  // Example: a maxLength of 180 gives 30 layers of width 6 and 1296 * 30 * slots cells; a
  // maxLength below 6 gives no layers and an empty table.
  table->layers = maxLength / kLookupLayerWidth;
  table->slots = slots;
  try {
    table->cells.resize(size_t(kLookupAngleBins) * kLookupAngleBins * size_t(table->layers) *
                        size_t(slots));
  } catch (const std::bad_alloc&) {
    delete table;
    return 0;
  }
  fillEdgeLookupTable(graphA, table, angleMargin, lengthMargin);
  *out = table;
  return 1;
}

int32_t fillEdgeLookupTable(const MinutiaGraph* graphA, EdgeLookupTable* table,
                            int32_t angleMargin, int32_t lengthMargin) {
  // Clearing first lets an existing table be refilled from another graph without stale indices.
  std::fill(table->cells.begin(), table->cells.end(), int16_t{0});
  // Capping at 32766 keeps the stored i + 1 within int16.
  const uint32_t edges = std::min(graphA->edgeCount, kMaxMatchedEdges);
  for (uint32_t i = 0; i < edges; ++i) {
    const GraphEdge& edge = graphA->edges[i];
    const int32_t length = edge.length;
    const int32_t tenth = length / 10;
    // The layer span covers the length plus or minus a tenth, widened by lengthMargin layers:
    // length 100 with margin 1 spans 90 / 6 - 1 = 14 to 111 / 6 + 1 = 19, clipped to the table.
    const int32_t firstLayer =
        std::max((length - tenth) / kLookupLayerWidth - lengthMargin, 0);
    const int32_t lastLayer =
        std::min((length + tenth + 1) / kLookupLayerWidth + lengthMargin, table->layers - 1);
    // Angles are binned by tens, so relative angle 47 falls in bin 4.
    const int32_t a1 = edge.relAngleA / 10;
    const int32_t a2 = edge.relAngleB / 10;
    if (!validBin(a1) || !validBin(a2)) continue;  // angles outside 0..359
    const int16_t value = static_cast<int16_t>(i + 1);
    for (int32_t layer = firstLayer; layer <= lastLayer; ++layer) {
      for (int32_t b1 = a1 - angleMargin; b1 <= a1 + angleMargin; ++b1) {
        for (int32_t b2 = a2 - angleMargin; b2 <= a2 + angleMargin; ++b2) {
          registerEdge(table, layer, foldBin(b1), foldBin(b2), value);
        }
      }
    }
  }
  return 1;
}

int32_t freeEdgeLookupTable(EdgeLookupTable* table) {
  delete table;
  return 1;
}

int32_t generateEdgePairsIndexed(EdgePairList** out, const MinutiaGraph* graphA,
                                 const MinutiaGraph* graphB, const EdgeLookupTable* table) {
  *out = nullptr;
  if (!graphB->relAnglesReady) return 0;
  EdgePairList* list = nullptr;
  if (!createEdgePairList(&list)) return 0;
  const uint32_t edges = std::min(graphB->edgeCount, kMaxMatchedEdges);
  for (uint32_t j = 0; j < edges; ++j) {
    const GraphEdge& edge = graphB->edges[j];
    // Each B edge is looked up at its own layer and bins only; the tolerance comes from the
    // spreading done when filling.
    const int32_t layer = edge.length / kLookupLayerWidth;
    const int32_t a1 = edge.relAngleA / 10;
    const int32_t a2 = edge.relAngleB / 10;
    if (layer < 0 || layer > table->layers - 1 || !validBin(a1) || !validBin(a2)) continue;
    for (int32_t s = 0; s < table->slots; ++s) {
      const int16_t value = table->cells[cellIndex(*table, s, layer, a1, a2)];
      // The first empty slot ends the cell, because registerEdge fills slots in order.
      if (value == 0) break;
      const int32_t edgeA = value - 1;
      if (uint32_t(edgeA) >= graphA->edgeCount) continue;  // a table of another graph
      // pushEdgePair refuses entries once the list is at capacity, so later hits are then not
      // kept.
      pushEdgePair(list, edgeA, int32_t(j), 0,
                   graphA->edges[size_t(edgeA)].direction - edge.direction, 1.0f);
    }
  }
  *out = list;
  return 1;
}

}  // namespace ridgel
