// FingerDetector on images with a known answer.
#include "finger_detector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 200;

std::vector<uint8_t> uniform(uint8_t value) {
  return std::vector<uint8_t>(kWidth * kHeight, value);
}

// Columns alternate in blocks of stripeWidth between black and white, starting black: with 5, x
// 0..4 are 0 and x 5..9 are 255, and every row is the same.
std::vector<uint8_t> verticalStripes(int stripeWidth) {
  std::vector<uint8_t> image(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) image[y * kWidth + x] = (x / stripeWidth) % 2 ? 255 : 0;
  }
  return image;
}

TEST(FingerDetector, UniformImagesShowNoFinger) {
  struct Case {
    uint8_t value;
    int expectedTransitions;
  };
  // rows = 23 (22 sampled), cols = 15 (columns 3..10 sampled).
  for (const Case& c : {Case{255, 22 + 8}, Case{128, 0}}) {
    FingerDetector detector(kWidth, kHeight);
    EXPECT_FALSE(detector.detect(uniform(c.value).data(), 10, 10)) << int(c.value);
    EXPECT_EQ(detector.score(), 0);
    EXPECT_EQ(detector.busyLines(), 0);
    // Transitions alone make no finger: white yields 22 + 8 of them yet no busy line, while 128
    // yields none.
    EXPECT_EQ(detector.totalTransitions(), c.expectedTransitions) << int(c.value);
  }
}

TEST(FingerDetector, FivePixelStripesScoreSeventyEight) {
  FingerDetector detector(kWidth, kHeight);
  EXPECT_TRUE(detector.detect(verticalStripes(5).data(), 10, 10));
  EXPECT_EQ(detector.busyLines(), 22);
  EXPECT_EQ(detector.score(), 78);
  // 22 transitions in each of the 22 sampled rows plus 8 from the sampled columns; all 22 rows
  // count as busy and the score is 78.
  EXPECT_EQ(detector.totalTransitions(), 22 * 22 + 8);
}

TEST(FingerDetector, JumpMustExceedForty) {
  // Rows alternate in 11-pixel blocks between 128 and 128 + jump, so every
  // comparison after the first is a jump of exactly that size.
  for (int jump : {40, 41}) {
    std::vector<uint8_t> image(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        image[y * kWidth + x] = static_cast<uint8_t>((x / 11) % 2 ? 128 + jump : 128);
      }
    }
    FingerDetector detector(kWidth, kHeight);
    // The bound is strict: a jump of 40 finds no busy line, while 41 makes all 22 busy.
    EXPECT_EQ(detector.detect(image.data(), 10, 10), jump == 41) << jump;
    EXPECT_EQ(detector.busyLines(), jump == 41 ? 22 : 0) << jump;
  }
}

TEST(FingerDetector, NullImageLeavesResultsUnchanged) {
  FingerDetector detector(kWidth, kHeight);
  ASSERT_TRUE(detector.detect(verticalStripes(5).data(), 10, 10));
  // A null image reports no finger and keeps the previous score of 78.
  EXPECT_FALSE(detector.detect(nullptr, 10, 10));
  EXPECT_EQ(detector.score(), 78);
}

TEST(FingerDetector, ImageTooSmallToSampleShowsNoFinger) {
  // At 18 by 9 pixels nothing is sampled, so detect returns false with score 0.
  std::vector<uint8_t> image(18 * 9, 0);
  FingerDetector detector(18, 9);
  EXPECT_FALSE(detector.detect(image.data(), 10, 10));
  EXPECT_EQ(detector.score(), 0);
}

}  // namespace
