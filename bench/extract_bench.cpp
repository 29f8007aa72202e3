// Extraction time per FVC2002 DB1_B image (500 dpi, 388 x 374) and DB2_B
// image (569 dpi, 296 x 560, resampled to 500 dpi inside), one core,
// with the options of an engine context: the whole pipeline, and the
// extractor's own stages after detection (quality, import, border filter,
// segments, sort) replaying captured detections; then the pipeline with
// every optional stage on, and the FFT enhancement alone. Reports the median
// per image.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "features/extract/fft_enhance.h"
#include "features/extract/nbis_detection.h"
#include "features/extract/rd_module_extract.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

using ridgel::ExtractOptions;
using ridgel::NbisDetection;
using ridgel::RdModuleExtract;

std::vector<ridgel::test::PgmImage> loadSet(const std::string& set) {
  std::vector<ridgel::test::PgmImage> images;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string path = ridgel::test::dataPath(
          "fvc2002/" + set + "/" + std::to_string(finger) + "_" + std::to_string(impression) + ".pgm");
      if (path.empty()) continue;
      if (auto image = ridgel::test::readPgm(path)) images.push_back(std::move(*image));
    }
  }
  return images;
}

std::vector<ridgel::test::PgmImage> loadDb1b() { return loadSet("DB1_B"); }

ExtractOptions contextOptions() {
  ExtractOptions o;
  o.minQuality = 2;
  o.reservedRadius = 4;
  o.reliabilityFilter = 1;
  o.reservedValueB = 50;
  o.limits = ridgel::kContextTemplateLimits;
  return o;
}

// Runs extract on every image per iteration and reports the median time of
// one image in milliseconds.
void runExtraction(benchmark::State& state, RdModuleExtract& extractor,
                   const std::vector<ridgel::test::PgmImage>& images, int res = 500) {
  std::vector<double> times;
  for (auto _ : state) {
    for (const auto& image : images) {
      const auto start = std::chrono::steady_clock::now();
      const int result =
          extractor.extract(image.pixels.data(), image.width, image.height, res, res);
      const auto end = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(result);
      times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  state.counters["median_ms"] = times.empty() ? 0.0 : times[times.size() / 2];
  state.counters["per_image"] = benchmark::Counter(
      static_cast<double>(images.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ExtractDb1b(benchmark::State& state) {
  static const std::vector<ridgel::test::PgmImage> images = loadDb1b();
  if (images.empty()) {
    state.SkipWithError("DB1_B images not found");
    return;
  }
  const ExtractOptions options = contextOptions();
  RdModuleExtract extractor(&options, nullptr);
  if (extractor.extract(images[0].pixels.data(), images[0].width, images[0].height, 500, 500) ==
      ridgel::kExtractDetectionFailed) {
    state.SkipWithError("minutia detection fails: not part of this build");
    return;
  }
  runExtraction(state, extractor, images);
}

void BM_ExtractDb2b(benchmark::State& state) {
  static const std::vector<ridgel::test::PgmImage> images = loadSet("DB2_B");
  if (images.empty()) {
    state.SkipWithError("DB2_B images not found");
    return;
  }
  const ExtractOptions options = contextOptions();
  RdModuleExtract extractor(&options, nullptr);
  runExtraction(state, extractor, images, 569);
}

// A malloc'ed copy of d as the detector hands it out (minutiae without
// their neighbour lists, which the extractor does not read).
NbisDetection copyOf(const NbisDetection& d) {
  NbisDetection c;
  ridgel::nbis::alloc_minutiae(&c.minutiae, std::max(d.minutiaCount(), 1));
  for (int i = 0; i < d.minutiaCount(); ++i) {
    auto* m = static_cast<ridgel::nbis::MINUTIA*>(std::malloc(sizeof(ridgel::nbis::MINUTIA)));
    *m = d.minutia(i);
    m->nbrs = nullptr;
    m->ridge_counts = nullptr;
    m->num_nbrs = 0;
    c.minutiae->list[c.minutiae->num++] = m;
  }
  const std::size_t blocks = static_cast<std::size_t>(d.mapWidth) * d.mapHeight;
  const auto map = [blocks](const int* from) {
    auto* to = static_cast<int*>(std::malloc(std::max<std::size_t>(blocks, 1) * sizeof(int)));
    std::memcpy(to, from, blocks * sizeof(int));
    return to;
  };
  c.qualityMap = map(d.qualityMap);
  c.directionMap = map(d.directionMap);
  c.lowContrastMap = map(d.lowContrastMap);
  c.lowFlowMap = map(d.lowFlowMap);
  c.highCurveMap = map(d.highCurveMap);
  c.mapWidth = d.mapWidth;
  c.mapHeight = d.mapHeight;
  const std::size_t pixels = static_cast<std::size_t>(d.binaryWidth) * d.binaryHeight;
  c.binary = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(pixels, 1)));
  std::memcpy(c.binary, d.binary, pixels);
  c.binaryWidth = d.binaryWidth;
  c.binaryHeight = d.binaryHeight;
  return c;
}

void BM_ExtractOwnStagesDb1b(benchmark::State& state) {
  static const std::vector<ridgel::test::PgmImage> images = loadDb1b();
  if (images.empty()) {
    state.SkipWithError("DB1_B images not found");
    return;
  }
  // Capture every image's detection once, then replay copies in the order
  // the images are extracted (the copy is part of the measured time).
  std::vector<NbisDetection> captured;
  for (const auto& image : images) {
    NbisDetection d;
    if (ridgel::detectMinutiaeNbis(image.pixels.data(), image.width, image.height, 8, 19.69,
                                   ridgel::nbis::kLfsParmsProduct, d) != 0) {
      state.SkipWithError("minutia detection fails: not part of this build");
      return;
    }
    captured.push_back(std::move(d));
  }
  std::size_t next = 0;
  const ExtractOptions options = contextOptions();
  RdModuleExtract extractor(&options, nullptr);
  extractor.setDetector([&](const uint8_t*, int, int, int, double, const ridgel::nbis::LFSPARMS&,
                            NbisDetection& out) {
    out = copyOf(captured[next++ % captured.size()]);
    return 0;
  });
  runExtraction(state, extractor, images);
}

// The whole pipeline with every optional stage of this build on: FFT
// enhancement, cores and deltas, ridge map and polylines, centring.
void BM_ExtractAllOptionsDb1b(benchmark::State& state) {
  static const std::vector<ridgel::test::PgmImage> images = loadDb1b();
  if (images.empty()) {
    state.SkipWithError("DB1_B images not found");
    return;
  }
  ExtractOptions options = contextOptions();
  options.fftEnhance = 1;
  options.singularPoints = 1;
  options.ridgeMap = 1;
  options.centre = 1;
  RdModuleExtract extractor(&options, nullptr);
  runExtraction(state, extractor, images);
}

// The FFT enhancement alone on one image (segmentation, dilation,
// enhancement).
void BM_EnhanceFftDb1b(benchmark::State& state) {
  static const std::vector<ridgel::test::PgmImage> images = loadDb1b();
  if (images.empty()) {
    state.SkipWithError("DB1_B images not found");
    return;
  }
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    pixels = images[0].pixels;
    benchmark::DoNotOptimize(ridgel::enhanceFft(pixels.data(), images[0].width,
                                                images[0].height, ridgel::kFftEnhancePower));
  }
}

BENCHMARK(BM_ExtractDb1b)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractDb2b)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractOwnStagesDb1b)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAllOptionsDb1b)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnhanceFftDb1b)->Unit(benchmark::kMillisecond);

}  // namespace
