// The DPMS image path (turn a 384 x 289 frame, resample to 355 x 390) and
// one AES-128 block with its key schedule, as the DPMS start-up answers its
// challenge.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cipher/aes.h"
#include "dpms/dpms_image.h"
#include "dpms/dpms_protocol.h"

namespace {

void BM_DpmsTurnAndResample(benchmark::State& state) {
  std::vector<uint8_t> frame(static_cast<size_t>(dpms::kFrameWidth) * dpms::kFrameHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 31 + (i >> 7));
  std::vector<uint8_t> image(dpms::kImageBytes);
  for (auto _ : state) {
    dpms::turnImage(frame.data(), dpms::kFrameWidth, dpms::kFrameHeight);
    dpms::resampleImage(frame.data(), dpms::kFrameWidth, dpms::kFrameHeight, image.data(),
                        dpms::kImageWidth, dpms::kImageHeight, dpms::kResampleParameters, 1.0f);
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_DpmsTurnAndResample)->Unit(benchmark::kMicrosecond);

void BM_Aes128ChallengeAnswer(benchmark::State& state) {
  uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  uint8_t block[16] = {};
  for (auto _ : state) {
    AES aes;
    aes.Configure(128, 128);
    aes.PrepareEncryption(key);
    aes.EncryptOneBlock(block, block);
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(BM_Aes128ChallengeAnswer);

}  // namespace
