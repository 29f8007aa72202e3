// The AES1610 capture's computing: stitching a full swipe (350 frames) and
// the finger detector on the tallest image. No USB transfer runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "aes1610/sensor_aes1610.h"
#include "finger_detector.h"

namespace {

// Frame geometry of the swipe: 128 columns of 8 rows each, over 350 frames.
constexpr int kWidth = 128;
constexpr int kRows = 8;
constexpr int kFrames = 350;

// Mixes x and y into a value from 0 to 7 (the final `h & 7`), which fits one 4-bit pixel.
int patternValue(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 40503u ^ static_cast<uint32_t>(y) * 2246822519u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<int>(h & 7u);
}

// kFrames packed frames of a pattern moving down by shift rows per frame.
std::vector<uint8_t> packedSwipe(int shift) {
  // Two pixels share a byte, so each column of a frame takes kRows / 2 = 4 bytes: 350 × 128 × 4 =
  // 179,200 bytes in all.
  std::vector<uint8_t> packed(static_cast<size_t>(kFrames) * kWidth * kRows / 2);
  for (int f = 0; f < kFrames; ++f) {
    for (int x = 0; x < kWidth; ++x) {
      for (int k = 0; k < kRows / 2; ++k) {
        // Frame f starts shift rows further down per frame, and byte k holds rows top and top + 1,
        // the first in the low nibble; with shift 6, f = 2 and k = 1, top is 14.
        const int top = f * shift + 2 * k;
        // Bytes go frame by frame, then column by column, then row pair by row pair.
        packed[(static_cast<size_t>(f) * kWidth + x) * (kRows / 2) + k] =
            static_cast<uint8_t>(patternValue(x, top) | (patternValue(x, top + 1) << 4));
      }
    }
  }
  return packed;
}

void BM_StitchFullSwipe(benchmark::State& state) {
  RdSensorAES1610 sensor(nullptr, "Au16101", "1");
  const std::vector<uint8_t> packed = packedSwipe(static_cast<int>(state.range(0)));
  // One byte per pixel of every frame: 350 × 128 × 8 = 358,400 bytes.
  std::vector<uint8_t> out(static_cast<size_t>(kFrames) * kWidth * kRows);
  for (auto _ : state) {
    uint32_t error = 0;
    benchmark::DoNotOptimize(
        sensor.stitchFrames(packed.data(), out.data(), kFrames, false, &error));
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
// The argument is the shift in rows per frame, 1 or 6.
BENCHMARK(BM_StitchFullSwipe)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_FingerDetectorTallestImage(benchmark::State& state) {
  // 8 + 349 × 7 = 2,451 rows: each frame after the first adds 7 rows.
  const int height = kRows + (kFrames - 1) * (kRows - 1);
  std::vector<uint8_t> image(static_cast<size_t>(kWidth) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Pattern values 0 to 7 become grey levels from 255 down to 3.
      image[static_cast<size_t>(y) * kWidth + x] =
          static_cast<uint8_t>(255 - 36 * patternValue(x, y));
    }
  }
  for (auto _ : state) {
    // The detector is constructed inside the loop, so its construction is timed along with detect.
    FingerDetector detector(kWidth, height);
    benchmark::DoNotOptimize(detector.detect(image.data(), 10, 10));
  }
}
BENCHMARK(BM_FingerDetectorTallestImage)->Unit(benchmark::kMicrosecond);

}  // namespace
