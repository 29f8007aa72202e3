// Time of minutia detection (the two feature scans with contours, loops and
// duplicate handling) per FVC2002 DB1_B image, one core, on our own maps and
// binary image. Each run works on a fresh copy of the binary image, since
// detection fills loops in it; the copy is included in the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "nbis/detect_minutiae.h"
#include "nbis/lfs_params.h"
#include "nbis/maps_and_binary.h"
#include "nbis/minutiae.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

struct Prepared {
  ridgel::nbis::ImageMaps maps;
  ridgel::nbis::BinaryImage binary;  // as detection takes it: 1 = ridge
};

std::vector<Prepared> prepareDb1b(const ridgel::nbis::LFSPARMS& parms) {
  std::vector<Prepared> out;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string path = ridgel::test::dataPath(
          "mindtct-ref/product/DB1_B/" + std::to_string(finger) + "_" +
          std::to_string(impression) + ".pgm");
      if (path.empty()) continue;
      const auto image = ridgel::test::readPgm(path);
      if (!image) continue;
      Prepared p;
      if (ridgel::nbis::gen_maps_and_binary(&p.maps, &p.binary, image->pixels.data(),
                                            image->width, image->height, parms) != 0) {
        continue;
      }
      ridgel::nbis::gray2bin(1, 1, 0, p.binary.pixels.data(), p.binary.width, p.binary.height);
      out.push_back(std::move(p));
    }
  }
  return out;
}

// One iteration detects on every DB1_B image once; the time is per image.
void runSet(benchmark::State& state, const ridgel::nbis::LFSPARMS& parms,
            const std::vector<Prepared>& images) {
  if (images.empty()) {
    state.SkipWithError("DB1_B reference images not found");
    return;
  }
  for (auto _ : state) {
    for (const Prepared& p : images) {
      std::vector<unsigned char> pixels = p.binary.pixels;
      ridgel::nbis::MINUTIAE* raw = nullptr;
      if (ridgel::nbis::alloc_minutiae(&raw, ridgel::nbis::kMaxMinutiae) != 0) continue;
      std::unique_ptr<ridgel::nbis::MINUTIAE, void (*)(ridgel::nbis::MINUTIAE*)> list(
          raw, ridgel::nbis::free_minutiae);
      const int ret = ridgel::nbis::detect_minutiae_V2(
          list.get(), pixels.data(), p.binary.width, p.binary.height,
          p.maps.direction_map.data(), p.maps.low_flow_map.data(), p.maps.high_curve_map.data(),
          p.maps.mw, p.maps.mh, parms);
      benchmark::DoNotOptimize(ret);
      benchmark::DoNotOptimize(list->num);
    }
  }
  state.counters["per_image"] = benchmark::Counter(
      static_cast<double>(images.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MindtctDetectProduct(benchmark::State& state) {
  static const std::vector<Prepared> images = prepareDb1b(ridgel::nbis::kLfsParmsProduct);
  runSet(state, ridgel::nbis::kLfsParmsProduct, images);
}
void BM_MindtctDetectStock(benchmark::State& state) {
  static const std::vector<Prepared> images = prepareDb1b(ridgel::nbis::kLfsParmsV2);
  runSet(state, ridgel::nbis::kLfsParmsV2, images);
}

BENCHMARK(BM_MindtctDetectProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MindtctDetectStock)->Unit(benchmark::kMillisecond);

}  // namespace
