// Time of the block maps plus binarisation (the front half of MINDTCT) per
// FVC2002 DB1_B image, one core. Compare with NBIS's whole get_minutiae in
// the reference data's README (product set: median 24.2 ms per image).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "nbis/lfs_params.h"
#include "nbis/maps_and_binary.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

std::vector<ridgel::test::PgmImage> loadDb1b() {
  std::vector<ridgel::test::PgmImage> images;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string name = "mindtct-ref/product/DB1_B/" + std::to_string(finger) + "_" +
                               std::to_string(impression) + ".pgm";
      const std::string path = ridgel::test::dataPath(name);
      if (path.empty()) continue;
      if (auto image = ridgel::test::readPgm(path)) images.push_back(std::move(*image));
    }
  }
  return images;
}

// One iteration runs every DB1_B image once; the reported time is per image.
void runSet(benchmark::State& state, const ridgel::nbis::LFSPARMS& parms) {
  static const std::vector<ridgel::test::PgmImage> images = loadDb1b();
  if (images.empty()) {
    state.SkipWithError("DB1_B reference images not found");
    return;
  }
  for (auto _ : state) {
    for (const auto& image : images) {
      ridgel::nbis::ImageMaps maps;
      ridgel::nbis::BinaryImage binary;
      const int ret = ridgel::nbis::gen_maps_and_binary(&maps, &binary, image.pixels.data(),
                                                        image.width, image.height, parms);
      benchmark::DoNotOptimize(ret);
      benchmark::DoNotOptimize(binary.pixels.data());
    }
  }
  // Seconds per image (printed with an SI prefix, e.g. 15m = 15 ms).
  state.counters["per_image"] = benchmark::Counter(
      static_cast<double>(images.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MindtctMapsAndBinaryProduct(benchmark::State& state) {
  runSet(state, ridgel::nbis::kLfsParmsProduct);
}
void BM_MindtctMapsAndBinaryStock(benchmark::State& state) {
  runSet(state, ridgel::nbis::kLfsParmsV2);
}

BENCHMARK(BM_MindtctMapsAndBinaryProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MindtctMapsAndBinaryStock)->Unit(benchmark::kMillisecond);

}  // namespace
