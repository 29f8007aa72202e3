// Time of the whole detector (get_minutiae) per FVC2002 DB1_B image, one
// core, and of the stages after detection alone (false-minutia removal,
// neighbours and ridge counts, quality map and reliabilities) fed with the
// reference's detected lists. Compare with NBIS's own get_minutiae in the
// reference data's README (product set: median 24.2 ms per image).
//
// Besides Google Benchmark's mean, each benchmark reports median_ms: the
// median over the images of each image's median time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "nbis/get_minutiae.h"
#include "nbis/lfs_params.h"
#include "nbis/minutia_quality.h"
#include "nbis/remove_false_minutia.h"
#include "nbis/ridge_counts.h"
#include "support/mindtct_minutiae_ref.h"
#include "support/mindtct_ref.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

namespace mref = ridgel::test::mindtct;

// One reference image with its recorded detector outputs: the binary image used for detection, the
// list of detected minutiae and the named block maps.
struct Input {
  ridgel::test::PgmImage grey;
  ridgel::test::PgmImage bin_detect;  // 1 = ridge, 0 = valley
  std::vector<mref::RefPostMinutia> detected;
  std::vector<mref::RefMap> maps;
};

// set selects the parameter-set folder, such as "product". An image is skipped when any of its
// four files is missing or fails to parse.
std::vector<Input> loadDb1b(const std::string& set) {
  std::vector<Input> inputs;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string base = "mindtct-ref/" + set + "/DB1_B/" + std::to_string(finger) + "_" +
                               std::to_string(impression);
      const std::string grey = ridgel::test::dataPath(base + ".pgm");
      if (grey.empty()) continue;
      Input in;
      auto image = ridgel::test::readPgm(grey);
      auto bin = ridgel::test::readPgm(ridgel::test::dataPath(base + ".bin_detect.pgm"));
      auto detected = mref::readMinFile(ridgel::test::dataPath(base + ".detect.min"));
      auto maps = mref::readMapFile(ridgel::test::dataPath(base + ".maps.txt"));
      if (!image || !bin || !detected || !maps) continue;
      // Inverts the stored binary image so that 1 means ridge: a value of 255 becomes 0 and 0
      // becomes 1.
      for (unsigned char& p : bin->pixels) p = p >= 1 ? 0 : 1;
      in.grey = std::move(*image);
      in.bin_detect = std::move(*bin);
      in.detected = std::move(*detected);
      in.maps = std::move(*maps);
      inputs.push_back(std::move(in));
    }
  }
  return inputs;
}

// Takes v by value because it sorts it. An empty vector gives 0. An even count averages the two
// middle values; for example, 4 values give the average of v[1] and v[2].
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

// Runs one(input) on every image per iteration; reports the per-image
// median of medians. one returns false when the call failed.
template <typename One>
void runImages(benchmark::State& state, const std::vector<Input>& inputs, One one) {
  if (inputs.empty()) {
    state.SkipWithError("DB1_B reference inputs not found");
    return;
  }
  // One list of times per image, growing by one entry per iteration.
  std::vector<std::vector<double>> times(inputs.size());
  for (auto _ : state) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      const bool ok = one(inputs[i]);
      const auto end = std::chrono::steady_clock::now();
      // The first failure ends the benchmark without setting any counters.
      if (!ok) {
        state.SkipWithError("the detector failed on a reference image");
        return;
      }
      times[i].push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
  }
  std::vector<double> medians;
  for (const auto& t : times) medians.push_back(median(t));
  // Each image's median over the iterations, then the median of those 80 values, which is the
  // average of the 40th and 41st after sorting.
  state.counters["median_ms"] = median(medians);
  state.counters["per_image"] = benchmark::Counter(
      static_cast<double>(inputs.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs get_minutiae on 8-bit pixels at 500 / 25.4 ≈ 19.69 pixels per mm. It frees the minutiae,
// all five maps and the binary image on every call, so memory does not build up across iterations.
bool wholeDetector(const Input& in, const ridgel::nbis::LFSPARMS& parms) {
  using namespace ridgel::nbis;
  MINUTIAE* minutiae = nullptr;
  int *qmap = nullptr, *dmap = nullptr, *lcmap = nullptr, *lfmap = nullptr, *hcmap = nullptr;
  int mw = 0, mh = 0, bw = 0, bh = 0, bd = 0;
  unsigned char* bdata = nullptr;
  const int ret = get_minutiae(&minutiae, &qmap, &dmap, &lcmap, &lfmap, &hcmap, &mw, &mh, &bdata,
                               &bw, &bh, &bd, in.grey.pixels.data(), in.grey.width,
                               in.grey.height, 8, 500.0 / 25.4, &parms);
  if (ret != 0) return false;
  // Keeps the minutia count observable so the call is not dropped.
  benchmark::DoNotOptimize(minutiae->num);
  free_minutiae(minutiae);
  std::free(qmap);
  std::free(dmap);
  std::free(lcmap);
  std::free(lfmap);
  std::free(hcmap);
  std::free(bdata);
  return true;
}

// Replays only the stages after detection, using the reference's own list, binary image and maps.
// It returns false when any of the four named maps is absent.
bool afterDetection(const Input& in, const ridgel::nbis::LFSPARMS& parms) {
  using namespace ridgel::nbis;
  const int iw = in.grey.width, ih = in.grey.height;
  const mref::RefMap* d = mref::findMap(in.maps, "DIRECTION_MAP");
  const mref::RefMap* lc = mref::findMap(in.maps, "LOW_CONTRAST_MAP");
  const mref::RefMap* lf = mref::findMap(in.maps, "LOW_FLOW_MAP");
  const mref::RefMap* hc = mref::findMap(in.maps, "HIGH_CURVE_MAP");
  if (!d || !lc || !lf || !hc) return false;
  // A fresh list for every call, because removal and ridge counting change it in place; building
  // it counts in the timing.
  mref::MinutiaeOwner minutiae = mref::makeMinutiae(in.detected);
  // A per-call copy, since these stages take a non-const pointer to the binary image.
  std::vector<unsigned char> bdata = in.bin_detect.pixels;
  // The || short-circuits: ridges are counted only after removal returns 0, and any nonzero return
  // fails the image.
  if (remove_false_minutia_V2(minutiae.get(), bdata.data(), iw, ih, d->values.data(),
                              lf->values.data(), hc->values.data(), d->width, d->height, parms) ||
      count_minutiae_ridges(minutiae.get(), bdata.data(), iw, ih, parms)) {
    return false;
  }
  // Builds the quality map from the reference maps, then combines it with the grey image's pixels
  // at the same 8 bits and pixels per mm as the whole detector.
  std::vector<int> quality;
  gen_quality_map(&quality, d->values.data(), lc->values.data(), lf->values.data(),
                  hc->values.data(), d->width, d->height);
  return combined_minutia_quality(minutiae.get(), quality.data(), d->width, d->height,
                                  parms.blocksize, in.grey.pixels.data(), iw, ih, 8,
                                  500.0 / 25.4) == 0;
}

void BM_GetMinutiaeProduct(benchmark::State& state) {
  // Static, so this benchmark loads its inputs once per process.
  static const std::vector<Input> inputs = loadDb1b("product");
  runImages(state, inputs, [](const Input& in) {
    return wholeDetector(in, ridgel::nbis::kLfsParmsProduct);
  });
}

// Loads its own static copy of the same inputs, separate from BM_GetMinutiaeProduct's.
void BM_AfterDetectionProduct(benchmark::State& state) {
  static const std::vector<Input> inputs = loadDb1b("product");
  runImages(state, inputs, [](const Input& in) {
    return afterDetection(in, ridgel::nbis::kLfsParmsProduct);
  });
}

BENCHMARK(BM_GetMinutiaeProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AfterDetectionProduct)->Unit(benchmark::kMillisecond);

}  // namespace
