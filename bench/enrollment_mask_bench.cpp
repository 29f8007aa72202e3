// Time to build one enrollment sample's finger mask from an FVC2002 DB1_B
// image (388 x 374, padded by 100 white pixels per side): foreground blocks,
// resize to the padded size, largest region with a LOWESS-smoothed outline.
#include <benchmark/benchmark.h>

#include <optional>

#include "matching/enrollment/toolkit/foreground.h"
#include "matching/enrollment/toolkit/raster.h"
#include "matching/enrollment/toolkit/region_mask.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

void BM_EnrollmentSampleMask(benchmark::State& state) {
  const std::optional<ridgel::test::PgmImage> image =
      ridgel::test::readPgm(ridgel::test::dataPath("fvc2002/DB1_B/101_1.pgm"));
  if (!image) {
    state.SkipWithError("DB1_B images not found");
    return;
  }
  ridgel::Raster* raw = ridgel::rasterFromBuffer(image->pixels.data(), image->width, image->height);
  ridgel::Raster* padded = ridgel::paddedRaster(raw, 100, 255);
  int64_t maskPixels = 0;
  for (auto _ : state) {
    ridgel::Raster* blocks = ridgel::foregroundBlocks(padded, 20);
    ridgel::Raster* scaled = ridgel::resizeBlocks(blocks, padded->width, padded->height);
    ridgel::Raster* mask = ridgel::smoothRegionMask(scaled);
    maskPixels = ridgel::countValue(mask, 1);
    ridgel::freeRaster(mask);
    ridgel::freeRaster(scaled);
    ridgel::freeRaster(blocks);
  }
  state.counters["mask_pixels"] = static_cast<double>(maskPixels);
  ridgel::freeRaster(padded);
  ridgel::freeRaster(raw);
}
BENCHMARK(BM_EnrollmentSampleMask)->Unit(benchmark::kMillisecond);

}  // namespace
