// Two threads enhance at the same time, the first of them making the shared
// transform plans, and get what one thread gets alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "features/extract/fft_enhance.h"

namespace ridgel::test {
namespace {

// Oblique ridges of the given period on a bright background corner.
std::vector<uint8_t> ridgeImage(int w, int h, int period) {
  std::vector<uint8_t> image(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool background = x + y < 40;
      image[static_cast<std::size_t>(y) * w + x] =
          background ? 220 : (((x + y / 2) % period) < period / 2 ? 50 : 190);
    }
  }
  return image;
}

TEST(FftEnhanceConcurrency, ParallelEnhancementsAgreeWithSequentialRun) {
  struct Job {
    int w;
    int h;
    int period;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;
  };
  std::vector<Job> jobs = {{96, 80, 7, {}, {}}, {72, 104, 9, {}, {}}};
  for (Job& job : jobs) job.pixels = ridgeImage(job.w, job.h, job.period);

  std::vector<std::thread> threads;
  for (Job& job : jobs) {
    threads.emplace_back(
        [&job] { job.mask = enhanceFft(job.pixels.data(), job.w, job.h, kFftEnhancePower); });
  }
  for (std::thread& thread : threads) thread.join();

  for (const Job& job : jobs) {
    std::vector<uint8_t> pixels = ridgeImage(job.w, job.h, job.period);
    const std::vector<uint8_t> mask = enhanceFft(pixels.data(), job.w, job.h, kFftEnhancePower);
    EXPECT_EQ(pixels, job.pixels) << job.w << "x" << job.h;
    EXPECT_EQ(mask, job.mask) << job.w << "x" << job.h;
  }
}

}  // namespace
}  // namespace ridgel::test
