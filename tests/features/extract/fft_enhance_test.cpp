// The FFT stage: complex windows, two-dimensional transforms, foreground
// segmentation, spectrum enhancement and the extractor's use of them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "features/extract/detection_fixtures.h"
#include "features/extract/fft_enhance.h"
#include "features/extract/fft_transform.h"
#include "features/extract/rd_module_extract.h"
#include "features/image/complex_matrix.h"

namespace ridgel::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Vertical stripes of period `period` pixels between `dark` and `bright`.
ByteImage stripes(int w, int h, int period, uint8_t dark, uint8_t bright) {
  ByteImage image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.at(x, y) = (x % period) < period / 2 ? dark : bright;
  }
  return image;
}

TEST(ComplexMatrix, TransposesCopiesAndSquaresInPlace) {
  ComplexMatrix m(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) m.at(x, y) = {double(x), double(10 * y)};
  }
  const ComplexMatrix t = m.transposed();
  ASSERT_EQ(2, t.width());
  ASSERT_EQ(3, t.height());
  EXPECT_EQ(std::complex<double>(2, 10), t.at(1, 2));
  EXPECT_FALSE(m.transposeInPlace());

  ComplexMatrix square(3, 3);
  square.fill(1.0, -1.0);
  square.at(2, 0) = {5.0, 6.0};
  ASSERT_TRUE(square.transposeInPlace());
  EXPECT_EQ(std::complex<double>(5, 6), square.at(0, 2));
  EXPECT_EQ(std::complex<double>(1, -1), square.at(2, 0));
}

TEST(Fft2d, RoundTripAndKnownSpectra) {
  const FftPlan& forward = FftPlan::get(32, kFftForward);
  const FftPlan& backward = FftPlan::get(32, kFftBackward);
  EXPECT_EQ(&forward, &FftPlan::get(32, kFftForward));  // made once

  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-255.0, 255.0);
  ComplexMatrix m(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) m.at(x, y) = {value(random), value(random)};
  }
  const ComplexMatrix original = m;
  ASSERT_TRUE(fft2d(m, forward));
  ASSERT_TRUE(fft2d(m, backward));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) EXPECT_LT(std::abs(m.at(x, y) - original.at(x, y)), 1e-12);
  }

  // A cosine of 3 periods along the rows: 0.5 at horizontal frequencies 3
  // and 29 of row 0 once scaled by 1 / n^2; a constant gives its value at DC.
  DoubleMatrix window(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) window.at(x, y) = 7.0 + std::cos(2 * kPi * 3 * x / 32);
  }
  ASSERT_TRUE(magnitudeSpectrum(window, forward));
  EXPECT_NEAR(7.0, window.at(0, 0), 1e-12);
  EXPECT_NEAR(0.5, window.at(3, 0), 1e-12);
  EXPECT_NEAR(0.5, window.at(29, 0), 1e-12);
  EXPECT_NEAR(0.0, window.at(0, 3), 1e-12);
  EXPECT_NEAR(0.0, window.at(5, 7), 1e-12);

  // The same one-dimensional transform on aligned and on shifted data (the
  // plans for any alignment).
  ComplexMatrix aligned(32, 1);
  std::vector<std::complex<double>> shifted(33);
  for (int x = 0; x < 32; ++x) aligned.at(x, 0) = shifted[x + 1] = {value(random), 0.0};
  forward.execute(aligned.data());
  forward.execute(shifted.data() + 1);
  for (int x = 0; x < 32; ++x) EXPECT_LT(std::abs(aligned.at(x, 0) - shifted[x + 1]), 1e-12);

  // Windows and plans of other sizes are refused, nothing changed.
  ComplexMatrix wide(32, 16);
  EXPECT_FALSE(fft2d(wide, forward));
  ComplexMatrix small(16, 16);
  EXPECT_FALSE(fft2d(small, forward));
  DoubleMatrix smallWindow(16, 16);
  EXPECT_FALSE(magnitudeSpectrum(smallWindow, forward));
  DoubleMatrix same(32, 32);
  EXPECT_FALSE(magnitudeSpectrum(same, backward));
  EXPECT_THROW(FftPlan::get(0, kFftForward), std::invalid_argument);
  EXPECT_THROW(FftPlan::get(32, 0), std::invalid_argument);
}

TEST(SegmentFft, BrightFlatIsBackgroundDarkOrRidgedIsForeground) {
  struct Case {
    const char* name;
    ByteImage image;
    uint8_t expected;
  } const cases[] = {
      {"uniform bright", ByteImage(70, 50, 200), 0},
      {"uniform dark (mean not above 60)", ByteImage(70, 50, 40), 255},
  };
  for (const Case& c : cases) {
    const ByteImage mask = segmentFft(c.image, 32);
    ASSERT_EQ(c.image.width(), mask.width()) << c.name;
    ASSERT_EQ(c.image.height(), mask.height()) << c.name;
    EXPECT_EQ(mask.pixelCount(), static_cast<std::size_t>(mask.countValue(c.expected))) << c.name;
  }

  // Bright ridges of period 8 peak at frequency 4: foreground. (Windows at
  // the border repeat the last column and may look flat.)
  EXPECT_EQ(255, segmentFft(stripes(70, 50, 8, 100, 250), 32).at(30, 25));

  // A bright slow ramp peaks at the lowest frequency: background.
  ByteImage ramp(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) ramp.at(x, y) = static_cast<uint8_t>(120 + 2 * x);
  }
  EXPECT_EQ(0, segmentFft(ramp, 32).at(32, 32));
}

TEST(EnhanceSpectrum, OnlyWindowsWithEnoughForegroundChange) {
  // Block (0, 0) sees the 20 x 20 pixels at the top-left through its window;
  // it is enhanced from 341 foreground pixels on, not with 340.
  const ByteImage image = stripes(48, 48, 8, 60, 200);
  for (const int foreground : {340, 341}) {
    ByteImage mask(48, 48, 0);
    for (int k = 0; k < foreground; ++k) mask.at(k % 20, k / 20) = 255;
    const ByteImage out = enhanceSpectrum(image, 32, mask, 0.5);
    int changed = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) changed += out.at(x, y) != image.at(x, y);
    }
    if (foreground < 341) {
      EXPECT_EQ(0, changed);
    } else {
      EXPECT_GT(changed, 0);
    }
    // Block (16, 16) sees no foreground at all.
    EXPECT_EQ(image.at(20, 20), out.at(20, 20));
  }
}

TEST(EnhanceSpectrum, FlatWindowBecomesBlack) {
  // Every window pixel 100: the round trip gives equal real parts, range 1,
  // and the block becomes 0.
  const ByteImage flat(64, 64, 100);
  const ByteImage out = enhanceSpectrum(flat, 32, ByteImage(64, 64, 255), 0.5);
  for (int y = 24; y < 32; ++y) {
    for (int x = 24; x < 32; ++x) EXPECT_EQ(0, out.at(x, y)) << x << "," << y;
  }
}

TEST(EnhanceSpectrum, StretchesEveryForegroundBlockAndClipsAtTheBorder) {
  // 37 x 29: the last blocks are cut by the image border.
  const ByteImage image = stripes(37, 29, 6, 90, 160);
  const ByteImage mask(37, 29, 255);
  const ByteImage out = enhanceSpectrum(image, 32, mask, 0.5);
  ASSERT_EQ(37, out.width());
  ASSERT_EQ(29, out.height());
  EXPECT_LT(out.minValue(), 90);
  EXPECT_NE(0, std::memcmp(image.data(), out.data(), image.pixelCount()));
  // Ridges stay where they were: bright input columns stay brighter.
  EXPECT_GT(out.at(16, 14), out.at(19, 14));
  EXPECT_GT(out.at(34, 27), out.at(31, 27));

  // A mask of another size leaves the image as it is.
  const ByteImage other(36, 29, 255);
  EXPECT_EQ(0, std::memcmp(image.data(), enhanceSpectrum(image, 32, other, 0.5).data(),
                           image.pixelCount()));
}

TEST(EnhanceFft, EnhancesInPlaceAndReturnsTheDilatedMask) {
  // Bright flat top, ridges below: the mask grows 5 pixels past the ridges.
  constexpr int kW = 64, kH = 96;
  ByteImage image(kW, kH, 230);
  const ByteImage ridges = stripes(kW, 48, 8, 40, 200);
  for (int y = 48; y < kH; ++y) std::memcpy(image.row(y), ridges.row(y - 48), kW);
  std::vector<uint8_t> pixels(image.data(), image.data() + image.pixelCount());
  const std::vector<uint8_t> mask = enhanceFft(pixels.data(), kW, kH, 0.5);
  ASSERT_EQ(pixels.size(), mask.size());
  EXPECT_EQ(0, mask[8 * kW + 30]);
  EXPECT_EQ(255, mask[60 * kW + 30]);
  // The first foreground row of the undilated mask is a block boundary (a
  // multiple of 8); the dilation reaches 5 rows above it.
  int firstForegroundRow = -1;
  for (int y = 0; y < kH && firstForegroundRow < 0; ++y) {
    if (mask[y * kW + 30] == 255) firstForegroundRow = y;
  }
  EXPECT_EQ(0, (firstForegroundRow + 5) % 8);
  // The flat top is background all through its windows and keeps its pixels.
  EXPECT_EQ(230, pixels[2 * kW + 30]);
  EXPECT_NE(0, std::memcmp(pixels.data() + 64 * kW, image.row(64), kW));
}

TEST(ExtractorFft, DetectionSeesTheEnhancedImageAndTheMaskStays) {
  ExtractOptions options;
  options.limits = kContextTemplateLimits;
  options.fftEnhance = 1;
  RdModuleExtract extractor(&options, nullptr);
  FakeDetector fake;
  fake.plain.mapWidth = fake.plain.mapHeight = 8;
  fake.plain.qualityMap = uniformMap(8, 8, 4);
  fake.plain.binaryWidth = fake.plain.binaryHeight = 64;
  fake.plain.binary.assign(64 * 64, 0);
  fake.plain.minutiae = {{30, 30, 0, 0.9, 1}};
  extractor.setDetector(fake.detector());

  const ByteImage image = stripes(64, 64, 8, 70, 180);
  ASSERT_EQ(kExtractOk, extractor.extract(image.data(), 64, 64, 500, 500));
  std::vector<uint8_t> expected(image.data(), image.data() + image.pixelCount());
  const std::vector<uint8_t> expectedMask = enhanceFft(expected.data(), 64, 64, 0.5);
  EXPECT_EQ(expected, fake.seenImage);
  EXPECT_EQ(expectedMask, extractor.foregroundMask());
  EXPECT_EQ(1, extractor.minutiaCount);
  EXPECT_EQ(1, extractor.removeMinutiaeOutsideMask());

  // binarizeOnly brings a larger work image: the 64 x 64 mask no longer
  // applies and is not read past its end.
  const ByteImage larger = stripes(96, 96, 8, 70, 180);
  ASSERT_EQ(kExtractOk, extractor.binarizeOnly(larger.data(), 96, 96, 500, 500));
  extractor.minutiae[0].x = 90;
  extractor.minutiae[0].y = 90;
  EXPECT_EQ(1, extractor.removeMinutiaeOutsideMask());
}


}  // namespace
}  // namespace ridgel::test
