// Eight threads, each on its own context of the real engine, extracting
// FVC2002 images and identifying their templates at once: every template
// matches its recorded checksum and every score equals the one a single
// context computes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "features/extract/detection_fixtures.h"
#include "features/extract/fvc_template_checksums.h"
#include "frontend/library_fixture.h"
#include "ridgel/ridgel.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

constexpr int kThreads = 8;
// Sanitizer builds take every tenth DB1_B image (one per thread), release
// builds all 80.
constexpr int kImageStride = kSanitizerBuild ? 10 : 1;
constexpr std::size_t kTemplateBuffer = 20000;

class ParallelContextsTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
    contexts.push_back(0);
    for (int t = 1; t < kThreads; ++t) {
      int id = -1;
      ASSERT_EQ(RD_OK, RdCreateContext(&id));
      contexts.push_back(id);
    }
  }

  // Runs work(context, item) for items 0..count-1 on kThreads threads,
  // each thread on its own context.
  template <typename Work>
  void runOnContexts(std::size_t count, Work work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (std::size_t i = next++; i < count; i = next++) work(contexts[t], i);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }

  std::vector<int> contexts;
};

TEST_F(ParallelContextsTest, ExtractAndIdentifyOnEightContextsAtOnce) {
  RIDGEL_REQUIRE_DATA(data, "fvc2002");
  std::vector<const FvcTemplateChecksum*> expected;
  std::vector<PgmImage> images;
  for (int i = 0; i < 80; i += kImageStride) {
    expected.push_back(&kFvcTemplateChecksums[i]);  // DB1_B
    auto image = readPgm(data + "/" + std::string(expected.back()->image) + ".pgm");
    ASSERT_TRUE(image.has_value()) << expected.back()->image;
    images.push_back(std::move(*image));
  }

  const std::size_t n = images.size();
  std::vector<std::vector<unsigned char>> templates(n, std::vector<unsigned char>(kTemplateBuffer));
  std::vector<int> sizes(n, 0);
  std::vector<int> qualities(n, 0);
  runOnContexts(n, [&](int context, std::size_t i) {
    sizes[i] = static_cast<int>(kTemplateBuffer);
    qualities[i] = RdExtract(images[i].pixels.data(), images[i].width, images[i].height, 500,
                             templates[i].data(), &sizes[i], context);
  });
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(expected[i]->quality, qualities[i]) << expected[i]->image;
    EXPECT_EQ(expected[i]->checksum, templateChecksum(templates[i].data(), sizes[i]))
        << expected[i]->image;
  }

  // Every template against every template, first on one context, then with
  // the queries spread over all of them.
  const auto identifyAll = [&](int context, std::size_t query, std::vector<int>* scores) {
    ASSERT_EQ(RD_OK, RdIdentifyPrepare(templates[query].data(), context));
    for (std::size_t r = 0; r < n; ++r) {
      int score = -1;
      const int decision = RdIdentify(templates[r].data(), &score, context);
      ASSERT_GE(decision, 0);
      (*scores)[r] = score;
    }
  };
  std::vector<std::vector<int>> alone(n, std::vector<int>(n));
  for (std::size_t q = 0; q < n; ++q) identifyAll(0, q, &alone[q]);
  std::vector<std::vector<int>> together(n, std::vector<int>(n));
  runOnContexts(n, [&](int context, std::size_t q) { identifyAll(context, q, &together[q]); });
  for (std::size_t q = 0; q < n; ++q) EXPECT_EQ(alone[q], together[q]) << expected[q]->image;
}

}  // namespace
}  // namespace ridgel::test
