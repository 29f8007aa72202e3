// RdCapFinalize through the fingerprint library with no reader attached:
// libridgeljava (opened with dlopen) loads the shipped plug-in beside it,
// whose seven capture objects each run a polling thread that the finalize
// stops. Only the finalize is timed; each iteration initialises first and
// then waits the argument's milliseconds: 0 stops the polling threads in
// their first bus scan, 200 while they wait for the next one.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "ridgel/ridgel_capture.h"

namespace {

using CapInitializeFn = int (*)(RdCapStatusCallback);
using CapFinalizeFn = int (*)();

void ignoreStatus(const char*, int) {}

void BM_CapFinalizeWithoutReader(benchmark::State& state) {
  void* library = dlopen(RIDGEL_SHARED_LIBRARY, RTLD_NOW);
  if (library == nullptr) {
    state.SkipWithError("the library does not open");
    return;
  }
  const auto initialize = reinterpret_cast<CapInitializeFn>(dlsym(library, "RdCapInitialize"));
  const auto finalize = reinterpret_cast<CapFinalizeFn>(dlsym(library, "RdCapFinalize"));
  if (initialize == nullptr || finalize == nullptr) {
    state.SkipWithError("the library lacks the capture exports");
    return;
  }
  for (auto _ : state) {
    if (initialize(&ignoreStatus) != 0) {
      state.SkipWithError("RdCapInitialize failed");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    const int result = finalize();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    if (result != 0) {
      state.SkipWithError("RdCapFinalize failed");
      break;
    }
  }
}
BENCHMARK(BM_CapFinalizeWithoutReader)
    ->Arg(0)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
