// The enrollment toolkit keeps no shared state: threads building finger
// masks and fitting transforms at once get the answers of a serial run.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "matching/enrollment/toolkit/float_matrix.h"
#include "matching/enrollment/toolkit/foreground.h"
#include "matching/enrollment/toolkit/region_mask.h"
#include "matching/enrollment/toolkit/synthetic_finger.h"

namespace ridgel {
namespace {

using toolkit_test::RasterPtr;

// Holds the mask pixels and the six fitted parameters, which are compared exactly.
struct Outcome {
  std::vector<int32_t> mask;
  std::vector<float> fit;
};

// The enrollment road for one sample: padded image, block map, smoothed
// mask, and an affine fit through three points.
Outcome runSample(int32_t variant) {
  Outcome outcome;
  // variant changes the width and the horizontal semi-axis, so each variant gives a different
  // finger.
  RasterPtr finger = toolkit_test::syntheticFinger(200 + 8 * variant, 240, 80 + variant, 100);
  RasterPtr padded(paddedRaster(finger.get(), 100, 255));
  RasterPtr blocks(foregroundBlocks(padded.get(), 20));
  // The block map is scaled back up to the padded image's size before smoothing.
  RasterPtr scaled(resizeBlocks(blocks.get(), padded->width, padded->height));
  RasterPtr mask(smoothRegionMask(scaled.get()));
  outcome.mask = toolkit_test::pixelsOf(*mask);

  // The second argument is the row count, so a is 6 x 6 and b is a 6 x 1 column.
  FloatMatrix* a = newFloatMatrix(6, 6);
  FloatMatrix* b = newFloatMatrix(1, 6);
  fillFloatMatrix(a, 0.0f);
  const float pts[3][2] = {{10.0f + variant, 20.0f}, {200.0f, 35.0f}, {90.0f, 180.0f + variant}};
  for (int i = 0; i < 3; ++i) {
    // Each point gives two rows, an x row using columns 0 to 2 and a y row using columns 3 to 5.
    a->rows[2 * i][0] = a->rows[2 * i + 1][3] = pts[i][0];
    a->rows[2 * i][1] = a->rows[2 * i + 1][4] = pts[i][1];
    a->rows[2 * i][2] = a->rows[2 * i + 1][5] = 1.0f;
    // The targets shift x by 3 and y by -2 * variant.
    b->rows[2 * i][0] = pts[i][0] + 3.0f;
    b->rows[2 * i + 1][0] = pts[i][1] - 2.0f * variant;
  }
  FloatMatrix* x = solveLeastSquares(a, b);
  outcome.fit.assign(x->data, x->data + 6);
  freeFloatMatrix(x);
  freeFloatMatrix(b);
  freeFloatMatrix(a);
  return outcome;
}

TEST(ToolkitConcurrency, ThreadsAgreeWithSerialRun) {
  constexpr int32_t kVariants = 4;
  std::vector<Outcome> expected;
  for (int32_t v = 0; v < kVariants; ++v) expected.push_back(runSample(v));

  constexpr int32_t kThreads = 4;
  std::vector<int32_t> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &expected, &mismatches] {
      for (int32_t round = 0; round < 2; ++round) {
        // Thread t runs variants t and t + 1 (mod 4), so each variant is run by two threads.
        const int32_t v = (t + round) % kVariants;
        const Outcome got = runSample(v);
        // Floats are compared with !=, so results must match bit for bit. Each thread counts into
        // its own slot of mismatches.
        if (got.mask != expected[v].mask || got.fit != expected[v].fit) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int32_t t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace ridgel
