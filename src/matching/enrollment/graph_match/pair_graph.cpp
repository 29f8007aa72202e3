/*
 * Builds and reduces the consensus graph for one candidate list. createPairGraph sizes every array
 * for twice the list's pairs, and addPairsToGraph turns each pair into two correspondence nodes
 * linked both ways, finding repeats through a square index that it zeroes again afterwards. Node
 * weights computed before resolveConflicts decide its ties when it leaves at most one surviving
 * correspondence per minutia of A and of B. labelPairGraphComponents groups the survivors by
 * breadth-first search and marks the largest group, which summarizeConsensus counts and
 * collectConsensus copies out. resetPairGraph lets the same allocation take another list.
 */
#include "matching/enrollment/graph_match/pair_graph.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace ridgel {
namespace {

// Row-major cell of correspondence (a, b); the side is the larger minutia count so both ranges
// fit, e.g. side 40 puts (3, 7) at 3 * 40 + 7 = 127.
size_t indexCell(const EdgePairGraph& g, int32_t a, int32_t b) {
  return size_t(a) * size_t(g.indexSide) + size_t(b);
}

// Puts node in front of the chain of nodes sharing its minutia.
void linkIntoChain(std::vector<CorrespondenceNode>& nodes, int16_t& head, int16_t node,
                   int16_t CorrespondenceNode::*next) {
  // Until resolveConflicts, a lone node holds kChainAlone, and a second node turns the old head's
  // link into kChainEnd, so the chain runs newest to oldest and ends at the first node of that
  // minutia.
  if (head == -1) {
    nodes[size_t(node)].*next = kChainAlone;
  } else {
    if (nodes[size_t(head)].*next == kChainAlone) nodes[size_t(head)].*next = kChainEnd;
    nodes[size_t(node)].*next = head;
  }
  head = node;
}

// Relies on lookupCorrespondence having reserved slot nodeCount in the index when it misses, so
// nothing may change nodeCount between the lookup and the increment below.
int32_t findOrCreateNode(EdgePairGraph* g, int32_t a, int32_t b) {
  int32_t node;
  if (lookupCorrespondence(g, a, b, &node)) return node;
  node = g->nodeCount++;
  CorrespondenceNode& n = g->nodes[size_t(node)];
  // Clears what an earlier list left in this slot, since resetPairGraph only resets the counts.
  n = CorrespondenceNode();
  n.minutiaA = static_cast<int16_t>(a);
  n.minutiaB = static_cast<int16_t>(b);
  linkIntoChain(g->nodes, g->headA[size_t(a)], static_cast<int16_t>(node),
                &CorrespondenceNode::nextA);
  linkIntoChain(g->nodes, g->headB[size_t(b)], static_cast<int16_t>(node),
                &CorrespondenceNode::nextB);
  return node;
}

// Appends at the tail kept in adjacencyTail, so each node's list stays in insertion order; every
// call uses one cell, two per pair, which the 2P adjacency array holds exactly.
void appendAdjacency(EdgePairGraph* g, int32_t from, int32_t to) {
  const int16_t cell = static_cast<int16_t>(g->adjacencyCount++);
  g->adjacency[size_t(cell)] = AdjacencyCell{static_cast<int16_t>(to), -1};
  CorrespondenceNode& n = g->nodes[size_t(from)];
  if (n.adjacencyHead == -1) {
    n.adjacencyHead = cell;
  } else {
    g->adjacency[size_t(g->adjacencyTail[size_t(from)])].next = cell;
  }
  g->adjacencyTail[size_t(from)] = cell;
  ++n.degree;
}

// Resolves the chain that starts at node n along one minutia: the survivor
// has the higher degree, then the higher weight; ties go to the newer node.
void resolveChain(std::vector<CorrespondenceNode>& nodes, int32_t n,
                  int16_t CorrespondenceNode::*next) {
  // A negative link means alone, chain end or an earlier loser, so only a chain's head runs the
  // contest. Example: chain 9 → 5 → 2 with degrees 2, 3, 3 and weights 0, 1, 4: node 5 beats 9 on
  // degree, node 2 ties on degree and wins on weight, so 9 and 5 get kChainEnd and 2 gets
  // kChainAlone.
  if (nodes[size_t(n)].*next < 0) return;
  int32_t survivor = n;
  int32_t challenger = nodes[size_t(n)].*next;
  while (challenger >= 0) {
    const int32_t following = nodes[size_t(challenger)].*next;
    const CorrespondenceNode& s = nodes[size_t(survivor)];
    const CorrespondenceNode& c = nodes[size_t(challenger)];
    const bool stays = s.degree > c.degree || (s.degree == c.degree && s.weight >= c.weight);
    const int32_t loser = stays ? challenger : survivor;
    if (!stays) survivor = challenger;
    // Marking the loser kChainEnd both excludes it in resolveConflicts and makes a later
    // resolveChain call on it return at once.
    nodes[size_t(loser)].*next = kChainEnd;
    challenger = following;
  }
  nodes[size_t(survivor)].*next = kChainAlone;
}

}  // namespace

int32_t createPairGraph(EdgePairGraph** out, const EdgePairList* list,
                        const MinutiaGraph* graphA, const MinutiaGraph* graphB) {
  *out = nullptr;
  // Minutia indices are stored as int16, so larger graphs are refused before anything is
  // allocated.
  if (graphA->minutiaCount > kMaxMatchedMinutiae || graphB->minutiaCount > kMaxMatchedMinutiae) {
    return 0;
  }
  auto* g = new (std::nothrow) EdgePairGraph();
  if (g == nullptr) return 0;
  // Each pair adds at most two nodes and exactly two adjacency cells, so 2P bounds nodes, cells,
  // the queue and the component table; a negative count gives zero capacity.
  const size_t capacity = 2 * size_t(std::max(list->count, 0));
  try {
    g->countA = static_cast<int32_t>(graphA->minutiaCount);
    g->countB = static_cast<int32_t>(graphB->minutiaCount);
    g->indexSide = std::max(g->countA, g->countB);
    g->nodes.resize(capacity);
    g->adjacency.resize(capacity);
    g->adjacencyTail.assign(capacity, -1);
    g->queue.resize(capacity);
    g->components.resize(capacity);
    // Heads of -1 mean no node yet for that minutia, and an all-zero index means no
    // correspondence, which lookupCorrespondence depends on.
    g->headA.assign(size_t(g->countA), -1);
    g->headB.assign(size_t(g->countB), -1);
    g->index.assign(size_t(g->indexSide) * size_t(g->indexSide), 0);
  } catch (const std::bad_alloc&) {
    delete g;
    return 0;
  }
  g->nodeCapacity = static_cast<int32_t>(capacity);
  g->componentCapacity = static_cast<int32_t>(capacity);
  *out = g;
  return 1;
}

// A cell holds node + 1, so 0 means absent; on a miss *node becomes -1, the cell is set to
// nodeCount + 1 and the caller must create that very node next.
int32_t lookupCorrespondence(EdgePairGraph* g, int32_t a, int32_t b, int32_t* node) {
  int16_t& cell = g->index[indexCell(*g, a, b)];
  *node = cell - 1;
  if (cell != 0) return 1;
  cell = static_cast<int16_t>(g->nodeCount + 1);
  return 0;
}

// Linking both ways keeps degrees symmetric; the same two correspondences added twice get a second
// pair of cells and both degrees rise again.
int32_t addCorrespondenceEdge(EdgePairGraph* g, int32_t a1, int32_t b1, int32_t a2,
                              int32_t b2) {
  const int32_t first = findOrCreateNode(g, a1, b1);
  const int32_t second = findOrCreateNode(g, a2, b2);
  appendAdjacency(g, first, second);
  appendAdjacency(g, second, first);
  return 1;
}

int32_t addPairsToGraph(EdgePairGraph* g, const EdgePairList* list, const MinutiaGraph* graphA,
                        const MinutiaGraph* graphB) {
  // Stops before a pair could need more node slots than remain.
  for (int32_t i = 0; i < list->count && g->nodeCount + 2 <= g->nodeCapacity; ++i) {
    const EdgePair& p = list->entries[size_t(i)];
    const GraphEdge& ea = graphA->edges[size_t(p.edgeA)];
    const GraphEdge& eb = graphB->edges[size_t(p.edgeB)];
    // A reversed pair matches the edge of B the other way round, so A's endA meets B's endB.
    if (p.reversed) {
      addCorrespondenceEdge(g, ea.endA, eb.endB, ea.endB, eb.endA);
    } else {
      addCorrespondenceEdge(g, ea.endA, eb.endA, ea.endB, eb.endB);
    }
  }
  // Zeroing the used index cells restores the all-zero index that the next list needs after
  // resetPairGraph, which does not touch the index; afterwards lookups no longer find this list's
  // nodes.
  return clearPairGraphIndex(g);
}

int32_t clearPairGraphIndex(EdgePairGraph* g) {
  // One write per node instead of clearing the whole side × side square.
  for (int32_t n = 0; n < g->nodeCount; ++n) {
    const CorrespondenceNode& node = g->nodes[size_t(n)];
    g->index[indexCell(*g, node.minutiaA, node.minutiaB)] = 0;
  }
  return 1;
}

// The stable sort keeps index order among equal degrees. Each node of degree above 1 adds its
// degree to every neighbour of lower degree, once per adjacency cell; e.g. a degree-3 node next to
// nodes of degree 1, 2 and 3 adds 3 to the first two.
int32_t weightByDegree(EdgePairGraph* g) {
  std::vector<int32_t> order(size_t(g->nodeCount));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [g](int32_t x, int32_t y) {
    return g->nodes[size_t(x)].degree > g->nodes[size_t(y)].degree;
  });
  for (int32_t n : order) {
    const int16_t degree = g->nodes[size_t(n)].degree;
    // The order is descending, so every later node also has degree 1 or less.
    if (degree <= 1) break;
    for (int16_t c = g->nodes[size_t(n)].adjacencyHead; c != -1;
         c = g->adjacency[size_t(c)].next) {
      CorrespondenceNode& other = g->nodes[size_t(g->adjacency[size_t(c)].node)];
      if (other.degree < degree) other.weight = static_cast<int16_t>(other.weight + degree);
    }
  }
  return 1;
}

// Adds 1 per adjacency cell whose neighbour has both links kChainAlone: before resolveConflicts,
// the only correspondence of both its minutiae; after it, a winner of both chains.
int32_t weightByWinningNeighbours(EdgePairGraph* g) {
  for (int32_t n = 0; n < g->nodeCount; ++n) {
    for (int16_t c = g->nodes[size_t(n)].adjacencyHead; c != -1;
         c = g->adjacency[size_t(c)].next) {
      const CorrespondenceNode& other = g->nodes[size_t(g->adjacency[size_t(c)].node)];
      if (other.nextA == kChainAlone && other.nextB == kChainAlone) ++g->nodes[size_t(n)].weight;
    }
  }
  return 1;
}

int32_t resolveConflicts(EdgePairGraph* g) {
  // A chain's head is its newest, highest-indexed member, so walking downward settles each chain
  // at its head before reaching older members, and a node's excluded flag is set only after both
  // of its chains are final. A node survives only when it won, or was alone in, both chains.
  for (int32_t n = g->nodeCount - 1; n >= 0; --n) {
    resolveChain(g->nodes, n, &CorrespondenceNode::nextA);
    resolveChain(g->nodes, n, &CorrespondenceNode::nextB);
    CorrespondenceNode& node = g->nodes[size_t(n)];
    node.excluded = node.nextA == kChainAlone && node.nextB == kChainAlone ? 0 : 1;
  }
  return 1;
}

int32_t traversePairGraphComponent(EdgePairGraph* g, int32_t start, int32_t id,
                                   int32_t* edgeEnds) {
  // Breadth-first from start, which the caller picks non-excluded. State 1 stops a node being
  // queued twice, so the queue, sized to the node capacity, cannot overflow. Returns the node
  // count; edgeEnds counts every cell to a non-excluded node, so each inner edge counts twice,
  // e.g. a triangle gives 6.
  int32_t head = 0;
  int32_t tail = 0;
  *edgeEnds = 0;
  g->queue[size_t(tail++)] = start;
  g->nodes[size_t(start)].state = 1;
  while (head < tail) {
    CorrespondenceNode& node = g->nodes[size_t(g->queue[size_t(head++)])];
    node.state = 2;
    node.component = static_cast<int16_t>(id);
    for (int16_t c = node.adjacencyHead; c != -1; c = g->adjacency[size_t(c)].next) {
      const int16_t t = g->adjacency[size_t(c)].node;
      CorrespondenceNode& other = g->nodes[size_t(t)];
      if (other.excluded) continue;
      ++*edgeEnds;
      if (other.state == 0) {
        other.state = 1;
        g->queue[size_t(tail++)] = t;
      }
    }
  }
  return tail;
}

int32_t labelPairGraphComponents(EdgePairGraph* g) {
  // Starts a component at each unvisited, non-excluded node, numbered in discovery order; the
  // strict > lets the earliest of equally large components win. Returns 0 once the component table
  // is full, before any component is marked.
  int32_t largestNodes = 0;
  for (int32_t n = 0; n < g->nodeCount; ++n) {
    const CorrespondenceNode& node = g->nodes[size_t(n)];
    if (node.state != 0 || node.excluded) continue;
    int32_t edgeEnds = 0;
    const int32_t id = g->componentCount;
    const int32_t nodes = traversePairGraphComponent(g, n, id, &edgeEnds);
    g->components[size_t(id)] = PairGraphComponent{
        static_cast<int16_t>(id), static_cast<int16_t>(nodes), static_cast<int16_t>(edgeEnds), 0};
    if (nodes > largestNodes) {
      largestNodes = nodes;
      g->largestComponent = id;
    }
    if (++g->componentCount >= g->componentCapacity) return 0;
  }
  if (g->largestComponent >= 0) g->components[size_t(g->largestComponent)].marked = 1;
  return 1;
}

int32_t summarizeConsensus(const EdgePairGraph* g, uint32_t* minutiae, int32_t* pairs) {
  *minutiae = 0;
  *pairs = 0;
  // Only the marked component counts; halving edge ends gives pairs, e.g. a triangle's 6 ends give
  // 3. With nothing marked both totals stay 0.
  for (int32_t c = 0; c < g->componentCount; ++c) {
    const PairGraphComponent& component = g->components[size_t(c)];
    if (!component.marked) continue;
    *minutiae += uint32_t(component.nodes);
    *pairs += component.edgeEnds / 2;
  }
  return 1;
}

int32_t collectConsensus(GraphMatchResult* result, EdgePairGraph* g, const EdgePairList* list,
                         const MinutiaGraph* graphA, const MinutiaGraph* graphB) {
  // The counts already in result serve only as reservation sizes and are overwritten with what is
  // collected.
  result->correspondences.clear();
  result->pairs.clear();
  result->correspondences.reserve(result->minutiaCount);
  result->pairs.reserve(size_t(std::max(result->pairCount, 0)));
  for (int32_t n = 0; n < g->nodeCount; ++n) {
    CorrespondenceNode& node = g->nodes[size_t(n)];
    // Component -1 means never reached by labelling, so such nodes are dropped too.
    if (node.component < 0 || !g->components[size_t(node.component)].marked) node.excluded = 1;
  }
  for (int32_t j = 0; j < g->nodeCount; ++j) {
    const CorrespondenceNode& node = g->nodes[size_t(j)];
    if (node.excluded) continue;
    result->correspondences.push_back(MinutiaCorrespondence{node.minutiaA, node.minutiaB});
    for (int16_t c = node.adjacencyHead; c != -1; c = g->adjacency[size_t(c)].next) {
      const int16_t t = g->adjacency[size_t(c)].node;
      const CorrespondenceNode& other = g->nodes[size_t(t)];
      // Taking each edge only from its higher-indexed end reports it once rather than from both
      // ends.
      if (t >= j || other.excluded) continue;
      int32_t edgeA;
      int32_t edgeB;
      // Edges missing from either graph or from the list are skipped, so pairCount can end below
      // the count summarizeConsensus gives.
      if (!findEdge(&edgeA, graphA, node.minutiaA, other.minutiaA) ||
          !findEdge(&edgeB, graphB, node.minutiaB, other.minutiaB)) {
        continue;
      }
      EdgePair pair;
      if (findEdgePair(list, edgeA, edgeB, &pair) >= 0) result->pairs.push_back(pair);
    }
  }
  result->minutiaCount = static_cast<uint32_t>(result->correspondences.size());
  result->pairCount = static_cast<int32_t>(result->pairs.size());
  return 1;
}

// Only counts and chain heads need resetting: nodes are rebuilt as created, a node's first cell
// overwrites its adjacency tail, and labelling rewrites components; the index must already be zero
// from clearPairGraphIndex.
int32_t resetPairGraph(EdgePairGraph* g) {
  g->nodeCount = 0;
  g->adjacencyCount = 0;
  g->componentCount = 0;
  g->largestComponent = -1;
  std::fill(g->headA.begin(), g->headA.end(), int16_t{-1});
  std::fill(g->headB.begin(), g->headB.end(), int16_t{-1});
  return 1;
}

int32_t freePairGraph(EdgePairGraph* graph) {
  // Deleting null does nothing; the result is always 1.
  delete graph;
  return 1;
}

}  // namespace ridgel
