// Fuzz target: the enrollment graph readers (format 1, version 4, FMR), then
// edges, a format 1 write that must read back, and a self-comparison.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_limits.h"
#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph/graph_layouts.h"
#include "matching/enrollment/graph_match/graph_match.h"

namespace {

// Builds the geometry tables once, on the first input, and hands the same tables to every later
// read; they are kept for the life of the process.
const ridgel::GeometryTables* sharedTables() {
  static ridgel::GeometryTables* tables = [] {
    ridgel::GeometryTables* t = nullptr;
    ridgel::buildGeometryTables(&t);
    return t;
  }();
  return tables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ridgel;
  if (size > fuzz::kMaxInput) return 0;
  MinutiaGraph* raw = nullptr;
  // A failed read must leave the output pointer null: a graph returned alongside a failure aborts,
  // so the fuzzer records the input.
  if (!readGraphTemplate(&raw, data, size, sharedTables())) {
    if (raw != nullptr) std::abort();
    return 0;
  }
  MinutiaGraphPtr graph(raw);
  if (graph->minutiaCount > 400) return 0;  // keep each input fast
  buildGraphEdges(graph.get(), true, true, 8, 4);
  std::vector<uint8_t> bytes;
  // Only a write that returns 1 is checked, and its bytes must then read back through the format 1
  // reader, or the target aborts.
  if (writeGraphTemplateV1(&bytes, graph.get()) == 1) {
    MinutiaGraph* back = nullptr;
    if (readGraphTemplateV1(&back, bytes.data(), bytes.size(), sharedTables()) != 1) std::abort();
    freeMinutiaGraph(back);
  }
  // Matching the graph against its own copy with the consolidation parameters runs the matcher on
  // identical inputs; a failed copy simply ends this input.
  MinutiaGraphPtr copy(copyMinutiaGraph(graph.get()));
  if (!copy) return 0;
  GraphMatchParams params;
  setConsolidationGraphMatchParams(&params);
  GraphMatchResult* result = nullptr;
  matchGraphs(graph.get(), copy.get(), &params, &result);
  freeGraphMatchResult(result);
  return 0;
}
