// Area-weighted rectangle resampling: exact means when reducing, windows
// with a stride, argument checks and buffer bounds over random scales.
#include "features/image/resample_region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "features/image/area_resample_oracle.h"

namespace ridgel {
namespace {

// Puts y in the first PixelPoint member and x in the second, so calls read as (x, y) while the
// struct stores the row first; both values are narrowed to int16_t.
PixelPoint at(int x, int y) { return PixelPoint{static_cast<int16_t>(y), static_cast<int16_t>(x)}; }

// Fills the buffer with the low 8 bits of each mt19937 draw, so a given seed yields the same image
// on every run and a failing case can be reproduced from its seed.
std::vector<uint8_t> noise(std::size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(count);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(random());
  return pixels;
}

// Corners are inclusive: (5, 7) to (24, 21) spans 20 x 15, the same size as the destination, so
// the scale is one on both axes. The window ends at column 24 < 37 and row 21 < 29, inside the
// source; a return of 1 means the call succeeded.
TEST(ResampleRegion, CopiesAWindowAtScaleOne) {
  const int stride = 37;
  const std::vector<uint8_t> source = noise(stride * 29, 1);
  std::vector<uint8_t> out(20 * 15);
  ASSERT_EQ(1, resampleRegion(out.data(), source.data(), at(0, 0), at(19, 14), at(5, 7), at(24, 21),
                              stride));
  for (int y = 0; y < 15; ++y) {
    // The destination is packed 20 wide with no padding, while the source pixel is found through
    // the stride, shifted by the window's origin (5, 7).
    for (int x = 0; x < 20; ++x) ASSERT_EQ(source[(y + 7) * stride + x + 5], out[y * 20 + x]);
  }
}

// Reducing gives the truncated exact mean of the covered source area, for
// random window sizes and offsets.
TEST(ResampleRegion, ReducesToExactAreaMeans) {
  // A fixed seed keeps the 60 drawn sizes and offsets identical from run to run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> side(1, 300);
  for (int i = 0; i < 60; ++i) {
    const int sourceWidth = side(random);
    const int sourceHeight = side(random);
    // Each destination side is drawn no larger than its source side, so every axis either reduces
    // or stays at scale one and area means apply throughout.
    const int destinationWidth = std::uniform_int_distribution<int>(1, sourceWidth)(random);
    const int destinationHeight = std::uniform_int_distribution<int>(1, sourceHeight)(random);
    // The offsets cycle through 0..3 and 0..2, and the stride is 2 bytes wider than left plus
    // width, so any read past the window's right edge or any use of the width in place of the
    // stride changes the output.
    const int left = i % 4;
    const int top = i % 3;
    const int stride = sourceWidth + left + 2;
    SCOPED_TRACE(std::to_string(sourceWidth) + " x " + std::to_string(sourceHeight) + " to " +
                 std::to_string(destinationWidth) + " x " + std::to_string(destinationHeight));
    // The buffer holds `top` rows above the window plus sourceHeight rows, each stride bytes long.
    const std::vector<uint8_t> source =
        noise(static_cast<std::size_t>(stride) * (sourceHeight + top), 100 + i);
    std::vector<uint8_t> out(static_cast<std::size_t>(destinationWidth) * destinationHeight);
    // Bottom-right corners are last pixels, not ends: a destination 5 wide gives x = 4. The
    // largest stride is 300 + 3 + 2 = 305, so the uint16_t cast cannot wrap.
    ASSERT_EQ(1, resampleRegion(out.data(), source.data(), at(0, 0),
                                at(destinationWidth - 1, destinationHeight - 1), at(left, top),
                                at(left + sourceWidth - 1, top + sourceHeight - 1),
                                static_cast<uint16_t>(stride)));
    // The oracle gets a pointer already moved to the window's top-left, so it averages exactly the
    // pixels the resampler's source corners select.
    const std::vector<uint8_t> expected =
        test::exactAreaMean(source.data() + top * stride + left, stride, sourceWidth, sourceHeight,
                            destinationWidth, destinationHeight);
    // Whole vectors are compared, so every output byte must equal the truncated mean exactly, with
    // no tolerance.
    ASSERT_EQ(expected, out);
  }
}

// Enlarging one axis and reducing the other mixes interpolation with area
// means; a vertical ramp enlarged 3 times keeps its rows' order.
TEST(ResampleRegion, EnlargesWithMonotoneInterpolation) {
  const int width = 12;
  const int height = 10;
  // Row y is filled with 20 * y, so rows 0..9 hold 0..180 and each row is constant.
  std::vector<uint8_t> source(width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) source[y * width + x] = static_cast<uint8_t>(20 * y);
  }
  std::vector<uint8_t> out(4 * 30);
  // From 12 x 10 to 4 x 30: the width reduces 3 to 1 while the height is enlarged 3 times.
  ASSERT_EQ(1, resampleRegion(out.data(), source.data(), at(0, 0), at(3, 29), at(0, 0),
                              at(width - 1, height - 1), width));
  for (int y = 1; y < 30; ++y) {
    // Source rows increase downward, so output rows must never decrease down the first column.
    EXPECT_LE(out[(y - 1) * 4], out[y * 4]) << "row " << y;
    // Each source row is constant, so averaging across it gives the same value in every output
    // column of that row.
    for (int x = 1; x < 4; ++x) EXPECT_EQ(out[y * 4], out[y * 4 + x]);
  }
  // The last output row must reach the last source row's value, 20 x 9 = 180, rather than
  // undershoot it.
  EXPECT_EQ(180, out[29 * 4]);
}

// The walks stop after exactly the destination size: over random scales in
// both directions no byte past the destination rectangle is written.
TEST(ResampleRegion, WritesExactlyTheDestinationRectangle) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> side(1, 400);
  for (int i = 0; i < 200; ++i) {
    const int sourceWidth = side(random);
    const int sourceHeight = side(random);
    // Every seventh case forces a one-column destination and every eleventh the tallest one, 400
    // rows; i = 0 hits both. The other sides are drawn freely, so either axis may enlarge or
    // reduce.
    const int destinationWidth = i % 7 == 0 ? 1 : side(random);
    const int destinationHeight = i % 11 == 0 ? 400 : side(random);
    SCOPED_TRACE(std::to_string(sourceWidth) + " x " + std::to_string(sourceHeight) + " to " +
                 std::to_string(destinationWidth) + " x " + std::to_string(destinationHeight));
    const std::vector<uint8_t> source =
        noise(static_cast<std::size_t>(sourceWidth) * sourceHeight, i);
    const std::size_t size = static_cast<std::size_t>(destinationWidth) * destinationHeight;
    // Sixteen guard bytes set to 0xA5 follow the destination; a write of even one byte too many
    // changes one of them.
    std::vector<uint8_t> out(size + 16, 0xA5);
    // The stride equals the source width here, so the source has no padding; at most 400, it fits
    // in uint16_t.
    ASSERT_EQ(1, resampleRegion(out.data(), source.data(), at(0, 0),
                                at(destinationWidth - 1, destinationHeight - 1), at(0, 0),
                                at(sourceWidth - 1, sourceHeight - 1),
                                static_cast<uint16_t>(sourceWidth)));
    // Only the guard bytes are checked; the destination's contents are covered by the other cases.
    for (std::size_t k = size; k < out.size(); ++k) ASSERT_EQ(0xA5, out[k]) << "byte " << k;
  }
}

TEST(ResampleRegion, RefusesRectanglesThatDoNotFit) {
  // 100 bytes read with stride 10 give a 10 x 10 source, so valid source columns are 0..9.
  const std::vector<uint8_t> source(100, 9);
  struct Case {
    const char* name;
    PixelPoint destinationTopLeft, destinationBottomRight, sourceTopLeft, sourceBottomRight;
    uint16_t stride;
  };
  // Each case breaks a single rule: a bottom-right corner left of or above its top-left, a
  // negative coordinate, or a source column equal to the stride.
  const Case cases[] = {
      {"inverted destination", at(0, 0), at(-1, 3), at(0, 0), at(3, 3), 10},
      {"inverted source", at(0, 0), at(3, 3), at(4, 0), at(3, 3), 10},
      {"negative source corner", at(0, 0), at(3, 3), at(-1, 0), at(3, 3), 10},
      {"source past the stride", at(0, 0), at(3, 3), at(0, 0), at(10, 3), 10},
      {"negative destination corner", at(0, -2), at(3, 3), at(0, 0), at(3, 3), 10},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(64, 0xA5);
    // A refusal returns 0 instead of 1.
    EXPECT_EQ(
        0, resampleRegion(out.data(), source.data(), c.destinationTopLeft, c.destinationBottomRight,
                          c.sourceTopLeft, c.sourceBottomRight, c.stride))
        << c.name;
    // A refused call must write nothing: all 64 bytes keep their 0xA5 fill.
    EXPECT_EQ(std::vector<uint8_t>(64, 0xA5), out) << c.name;
  }
}

TEST(ResampleRegion, PixelOffsetAndCopyRowAddressRowsFromAPoint) {
  const std::vector<uint8_t> image = noise(10 * 6, 3);
  // The third argument is added to y before the stride multiplies it: (2 + 1) x 10 + 4 = 34 bytes
  // past the start.
  EXPECT_EQ(image.data() + (2 + 1) * 10 + 4, pixelOffset(image.data(), at(4, 2), 1, 10));
  uint8_t row[10];
  // With the same row arithmetic, (3 + 2) x 10 = 50 is where the copied row starts; ten bytes are
  // compared.
  copyRow(row, image.data(), at(0, 3), 2, 10);
  EXPECT_EQ(0, std::memcmp(row, image.data() + 50, 10));
}

}  // namespace
}  // namespace ridgel
