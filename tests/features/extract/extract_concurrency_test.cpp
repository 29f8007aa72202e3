// Two extractors (as two contexts hold them) extract at the same time and
// give the templates one extractor gives alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "features/extract/detection_fixtures.h"
#include "features/extract/rd_module_extract.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

TEST(ExtractConcurrency, ParallelExtractorsAgreeWithSequentialRun) {
  RIDGEL_REQUIRE_DATA(dir, "fvc2002/DB1_B");
  std::vector<PgmImage> images;
  for (const char* name : {"101_1", "102_3", "104_5", "107_8"}) {
    auto image = readPgm(dir + "/" + name + ".pgm");
    ASSERT_TRUE(image.has_value()) << name;
    images.push_back(std::move(*image));
  }
  ExtractOptions options;
  options.minQuality = 2;
  options.reliabilityFilter = 1;
  options.limits = kContextTemplateLimits;

  // The expected templates come from one extractor run alone, before any thread starts.
  std::vector<std::unique_ptr<RdTemplate>> expected;
  RdModuleExtract alone(&options, nullptr);
  for (const PgmImage& image : images) {
    expected.push_back(
        alone.extractAndCopy(image.pixels.data(), image.width, image.height, 500, 500));
    ASSERT_NE(nullptr, expected.back());
  }

  constexpr int kThreads = 2;
  std::vector<std::vector<std::unique_ptr<RdTemplate>>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread builds its own extractor, but both point at the same options object and read the
    // same images.
    threads.emplace_back([&, t] {
      RdModuleExtract extractor(&options, nullptr);
      for (std::size_t k = 0; k < images.size(); ++k) {
        // Thread t starts at image t, so at each step the two threads work on different images: at
        // k = 0, thread 0 takes image 0 and thread 1 takes image 1.
        const PgmImage& image = images[(k + t) % images.size()];
        got[t].push_back(
            extractor.extractAndCopy(image.pixels.data(), image.width, image.height, 500, 500));
      }
    });
  }
  // All threads are joined before got is read, so every result vector is complete.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t k = 0; k < images.size(); ++k) {
      const auto& copy = got[t][k];
      ASSERT_NE(nullptr, copy);
      // Compared with the template the lone extractor gave for the same image, found by the same
      // (k + t) index.
      EXPECT_TRUE(copy->templatesIguais(*expected[(k + t) % images.size()])) << t << " " << k;
    }
  }
}

}  // namespace
}  // namespace ridgel::test
