// Time of the whole PCASYS road (classifyCanvas with the MLP set) per
// FVC2002 DB1_B image on its 512 x 480 canvas, one core, and of the
// enhancement alone, the road's largest stage.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "nbis/pcasys/canvas.h"
#include "nbis/pcasys/enhancement.h"
#include "nbis/pcasys/pcasys_init.h"
#include "nbis/pcasys/pcasys_lib.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

using ridgel::nbis::kCanvasMinHeight;
using ridgel::nbis::kCanvasMinWidth;

// The DB1_B images of the first impression of each finger, on canvases.
std::vector<std::vector<uint8_t>> loadCanvases() {
  std::vector<std::vector<uint8_t>> canvases;
  for (int finger = 101; finger <= 110; ++finger) {
    const auto image = ridgel::test::readPgm(
        ridgel::test::dataPath("fvc2002/DB1_B/" + std::to_string(finger) + "_1.pgm"));
    // Missing files and images larger than the canvas on either side are skipped, so fewer than
    // ten canvases, or none, may come back; both benchmarks check for an empty result.
    if (!image || image->width > kCanvasMinWidth || image->height > kCanvasMinHeight) continue;
    // The size_t cast makes the width × height product in size_t rather than in int.
    std::vector<uint8_t> canvas(static_cast<size_t>(kCanvasMinWidth) * kCanvasMinHeight);
    ridgel::nbis::centreOnCanvas(image->pixels.data(), image->width, image->height, canvas.data(),
                                 kCanvasMinWidth, kCanvasMinHeight);
    canvases.push_back(std::move(canvas));
  }
  return canvases;
}

void BM_PcasysRoad(benchmark::State& state) {
  const std::string folder = ridgel::test::dataPath("pcasys-ref/weights/mlp");
  const auto canvases = loadCanvases();
  ridgel::nbis::PcasysWeights weights;
  // The `||` chain stops at the first failure, so pcasys_init runs only when the folder and
  // canvases exist; the trailing slash is appended to the folder path, and any nonzero return
  // skips the benchmark.
  if (folder.empty() || canvases.empty() ||
      ridgel::nbis::pcasys_init(ridgel::nbis::pcasys_default_parms_mlp(folder + "/"), &weights) !=
          0) {
    state.SkipWithError("PCASYS reference data not found");
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    // Canvases are used in turn, so the cost averages over all images; with ten canvases,
    // iteration 11 (next = 11) takes index 11 % 10 = 1.
    const auto& canvas = canvases[next++ % canvases.size()];
    // DoNotOptimize keeps the classification result, so the call cannot be dropped as dead code.
    benchmark::DoNotOptimize(ridgel::nbis::classifyCanvas(weights, canvas.data(), kCanvasMinWidth,
                                                           kCanvasMinHeight));
  }
}
BENCHMARK(BM_PcasysRoad)->Unit(benchmark::kMillisecond);

void BM_PcasysEnhance(benchmark::State& state) {
  const auto canvases = loadCanvases();
  if (canvases.empty()) {
    state.SkipWithError("DB1_B images not found");
    return;
  }
  // Only the enhancement part of the default parameter set is used, built with an empty folder.
  const auto prs = ridgel::nbis::pcasys_default_parms("").enhnc;
  // The output vector lives outside the loop and is handed to enhnc on every iteration, so it is
  // reused.
  std::vector<uint8_t> out;
  size_t next = 0;
  for (auto _ : state) {
    // Only the enhancement runs here; canvases are taken in turn, as in the whole-road benchmark.
    ridgel::nbis::enhnc(canvases[next++ % canvases.size()].data(), kCanvasMinWidth,
                        kCanvasMinHeight, prs, &out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PcasysEnhance)->Unit(benchmark::kMillisecond);

}  // namespace
