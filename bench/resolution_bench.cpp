// Resolution normalisation speed: the 569 dpi FVC2002 DB2 size, an
// enlargement from 250 dpi, a halving from 1000 dpi and a 500 dpi crop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "features/image/normalize_resolution.h"

namespace {

std::vector<uint8_t> noiseImage(int width, int height) {
  std::mt19937 random(42);
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(random());
  return pixels;
}

// Arguments: width, height, resolution (both axes).
void BM_NormalizeResolution(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int resolution = static_cast<int>(state.range(2));
  const std::vector<uint8_t> image = noiseImage(width, height);
  ridgel::WorkImage work;
  for (auto _ : state) {
    const int result = ridgel::normalizeResolution(work, image.data(), width, height, resolution,
                                                   resolution, 500, 500);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}

BENCHMARK(BM_NormalizeResolution)
    ->Args({296, 560, 569})   // FVC2002 DB2
    ->Args({200, 250, 250})   // AES4000-like, enlarged twice
    ->Args({800, 800, 1000})  // halved
    ->Args({256, 360, 508})   // UpekTC-like, slightly reduced
    ->Args({640, 480, 500});  // cropped copy

}  // namespace
