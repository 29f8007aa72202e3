// The consensus of an edge-pair list: a graph whose nodes are minutia
// correspondences (a minutia of A with one of B) and whose edges are the
// candidate pairs. Correspondences are made one-to-one, and the largest
// connected group of the survivors is the consensus.
#pragma once

#include <cstdint>
#include <vector>

#include "matching/enrollment/graph/geometry_tables.h"
#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/graph_match/edge_pair_list.h"

namespace ridgel {

// Chain links of the nodes sharing a minutia (nextA / nextB): a node index,
// the end of a chain (or a loser), or a node alone with its minutia (or the
// winner).
inline constexpr int16_t kChainEnd = -1;
inline constexpr int16_t kChainAlone = -2;
// Minutia indices travel as int16.
inline constexpr uint32_t kMaxMatchedMinutiae = 32767;

struct MinutiaCorrespondence {
  int16_t minutiaA = 0;
  int16_t minutiaB = 0;
};

struct GraphMatchResult {
  int16_t rotation = 0;  // mean rotation of the consensus pairs, degrees
  int16_t dx = 0;        // mean translation at that rotation
  int16_t dy = 0;
  uint32_t minutiaCount = 0;
  int32_t pairCount = 0;
  std::vector<EdgePair> pairs;
  std::vector<MinutiaCorrespondence> correspondences;
  float meanSimilarity = 0.0f;
};

struct CorrespondenceNode {
  int16_t component = -1;
  int16_t degree = 0;
  int16_t weight = 0;
  int16_t minutiaA = 0;
  int16_t minutiaB = 0;
  int16_t nextA = kChainAlone;
  int16_t nextB = kChainAlone;
  int16_t adjacencyHead = -1;
  uint8_t state = 0;  // 0 new, 1 queued, 2 visited
  uint8_t excluded = 0;
};

struct AdjacencyCell {
  int16_t node = 0;
  int16_t next = -1;
};

struct PairGraphComponent {
  int16_t id = 0;
  int16_t nodes = 0;
  int16_t edgeEnds = 0;  // cells from its nodes to nodes not excluded
  uint8_t marked = 0;
};

struct EdgePairGraph {
  std::vector<CorrespondenceNode> nodes;  // 2P
  std::vector<AdjacencyCell> adjacency;   // 2P
  std::vector<int16_t> adjacencyTail;     // last cell of each node's list
  int32_t nodeCount = 0;
  int32_t nodeCapacity = 0;
  int32_t adjacencyCount = 0;
  int32_t componentCapacity = 0;
  std::vector<int16_t> headA;  // newest node per minutia of A, -1 none
  std::vector<int16_t> headB;
  int32_t countA = 0;
  int32_t countB = 0;
  std::vector<int32_t> queue;
  std::vector<PairGraphComponent> components;
  std::vector<int16_t> index;  // node + 1 of correspondence (a, b) at a * n + b
  int32_t indexSide = 0;       // n = max(countA, countB)
  int32_t componentCount = 0;
  int32_t largestComponent = -1;
};

// 1 and a new result; 0 (and *out null) when memory runs out or a graph is
// too large for 16-bit indices. The peak values do not influence the result.
int32_t findConsensus(GraphMatchResult** out, const EdgePairList* list,
                      const MinutiaGraph* graphA, const MinutiaGraph* graphB,
                      int32_t peakRotation, int32_t peakDx, int32_t peakDy,
                      const GeometryTables* tables);
int32_t freeGraphMatchResult(GraphMatchResult* result);

struct GraphMatchResultDeleter {
  void operator()(GraphMatchResult* result) const { freeGraphMatchResult(result); }
};

int32_t createPairGraph(EdgePairGraph** out, const EdgePairList* list,
                        const MinutiaGraph* graphA, const MinutiaGraph* graphB);
int32_t addPairsToGraph(EdgePairGraph* graph, const EdgePairList* list,
                        const MinutiaGraph* graphA, const MinutiaGraph* graphB);
int32_t addCorrespondenceEdge(EdgePairGraph* graph, int32_t a1, int32_t b1, int32_t a2,
                              int32_t b2);
int32_t weightByDegree(EdgePairGraph* graph);
int32_t resolveConflicts(EdgePairGraph* graph);
int32_t labelPairGraphComponents(EdgePairGraph* graph);
int32_t summarizeConsensus(const EdgePairGraph* graph, uint32_t* minutiae, int32_t* pairs);
int32_t collectConsensus(GraphMatchResult* result, EdgePairGraph* graph,
                         const EdgePairList* list, const MinutiaGraph* graphA,
                         const MinutiaGraph* graphB);
int32_t freePairGraph(EdgePairGraph* graph);
int32_t resetPairGraph(EdgePairGraph* graph);
int32_t clearPairGraphIndex(EdgePairGraph* graph);
int32_t weightByWinningNeighbours(EdgePairGraph* graph);
int32_t traversePairGraphComponent(EdgePairGraph* graph, int32_t start, int32_t id,
                                   int32_t* edgeEnds);
int32_t lookupCorrespondence(EdgePairGraph* graph, int32_t a, int32_t b, int32_t* node);

}  // namespace ridgel
