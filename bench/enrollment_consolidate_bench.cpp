// Time to enroll N impressions of one FVC2002 DB1_B finger once their
// templates exist: N samples added (padded image and finger mask each), then
// one consolidation (ranking, N - 1 aligned merge steps, final filter).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "matching/enrollment/enrollment_set.h"
#include "ridgel/ridgel.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

// One impression's image kept beside the template bytes extracted from it, because each enrollment
// sample needs both.
struct Sample {
  ridgel::test::PgmImage image;
  std::vector<unsigned char> bytes;
};

// Reads impressions 101_1 to 101_count and extracts each at 500 dpi into a buffer of at most 10000
// bytes. It stops at the first missing image or failed extraction. It returns true only when all
// count samples loaded. For example, count 8 with only 7 images on disk gives false.
bool loadSamples(int count, std::vector<Sample>* out) {
  if (RdInitialize() != RD_OK) return false;
  for (int i = 1; i <= count; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "fvc2002/DB1_B/101_%d.pgm", i);
    std::optional<ridgel::test::PgmImage> image = ridgel::test::readPgm(ridgel::test::dataPath(name));
    if (!image) break;
    Sample s;
    s.image = std::move(*image);
    s.bytes.resize(10000);
    int size = 10000;
    if (RdExtract(s.image.pixels.data(), s.image.width, s.image.height, 500, s.bytes.data(), &size,
                  0) < 0) {
      break;
    }
    // Trims the buffer to the size RdExtract wrote back through size.
    s.bytes.resize(size_t(size));
    out->push_back(std::move(s));
  }
  // Reached after a break too, so every RdInitialize is paired with a finalize.
  RdFinalize();
  return int(out->size()) == count;
}

void BM_EnrollmentConsolidate(benchmark::State& state) {
  std::vector<Sample> samples;
  if (!loadSamples(int(state.range(0)), &samples)) {
    state.SkipWithError("DB1_B images not found");
    return;
  }
  int32_t merged = 0, coverage = 0;
  std::vector<uint8_t> out(10000);
  for (auto _ : state) {
    // A fresh set each iteration, so every timed pass adds all N samples and consolidates once.
    ridgel::EnrollmentSet set;
    for (const Sample& s : samples) {
      set.addSample(s.image.pixels.data(), s.image.width, s.image.height, 500, s.bytes.data(),
                    s.bytes.size(), 60);
    }
    // length starts at out's full capacity of 10000 on every pass.
    int32_t length = int32_t(out.size()), quality = 0;
    merged = set.consolidate(out.data(), &length, &coverage, &quality);
  }
  // Only the last iteration's results are reported.
  state.counters["merged"] = merged;
  state.counters["coverage"] = coverage;
}
BENCHMARK(BM_EnrollmentConsolidate)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
