// Two BioI readers convert frames at the same time, the first conversions of
// the process included (the shared step tables are built once).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "bioi/bioi_image.h"

namespace {

std::vector<uint8_t> gradientFrame(int seed) {
  std::vector<uint8_t> frame(BioIImageConverter::kFrameBytes);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
  return frame;
}

TEST(BioIConversionConcurrency, TwoConvertersRunAtOnceAndAgreeWithOne) {
  const std::vector<uint8_t> frames[2] = {gradientFrame(1), gradientFrame(2)};
  std::vector<uint8_t> images[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    threads[t] = std::thread([&, t] {
      BioIImageConverter converter;
      images[t].resize(BioIImageConverter::kImageBytes);
      for (int round = 0; round < 5; ++round) converter.convert(frames[t].data(), images[t].data());
    });
  }
  for (std::thread& thread : threads) thread.join();
  BioIImageConverter alone;
  for (int t = 0; t < 2; ++t) {
    std::vector<uint8_t> expected(BioIImageConverter::kImageBytes);
    alone.convert(frames[t].data(), expected.data());
    EXPECT_EQ(images[t], expected) << t;
  }
}

}  // namespace
