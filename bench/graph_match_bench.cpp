// Enrollment graph matcher: edge building and one comparison of a 40-minutia
// graph with a turned, shifted, jittered copy, with the consolidation and
// the default parameters.
#include <benchmark/benchmark.h>

#include <random>

#include "matching/enrollment/graph_match/graph_match.h"
#include "matching/enrollment/graph_match/synthetic_graphs.h"

namespace ridgel {
namespace {

void BM_BuildGraphEdges(benchmark::State& state) {
  std::mt19937 rng(3);
  auto graph = testing_graphs::randomGraph(rng, int(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(buildGraphEdges(graph.get(), true, true, 8, 4));
  }
}
BENCHMARK(BM_BuildGraphEdges)->Arg(40)->Arg(100);

void BM_MatchGraphs(benchmark::State& state) {
  std::mt19937 rng(3);
  auto sample = testing_graphs::randomGraph(rng, 40);
  auto copy = testing_graphs::distortedCopy(*sample, rng, 12.0, 10, -8, 3);
  GraphMatchParams params;
  if (state.range(0) == 1) {
    setConsolidationGraphMatchParams(&params);
  } else {
    setDefaultGraphMatchParams(&params);
  }
  for (auto _ : state) {
    GraphMatchResult* result = nullptr;
    benchmark::DoNotOptimize(matchGraphs(copy.graph.get(), sample.get(), &params, &result));
    freeGraphMatchResult(result);
  }
}
BENCHMARK(BM_MatchGraphs)->Arg(1)->Arg(0);

}  // namespace
}  // namespace ridgel
