// Raster creation, reshaping and pixel operations: the arithmetic edge cases
// (integer blend, saturation, rounding), the reshapes' sizes, and refusal of
// mismatched or out-of-range arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "matching/enrollment/toolkit/raster.h"
#include "matching/enrollment/toolkit/toolkit_test_support.h"
#include "support/temp_folder.h"

namespace ridgel {
namespace {

using toolkit_test::makeRaster;
using toolkit_test::pixelsOf;
using toolkit_test::Raster16Ptr;
using toolkit_test::RasterPtr;
using V = std::vector<int32_t>;

TEST(Raster, PaddedRasterFramesTheSourceWithFill) {
  RasterPtr src = makeRaster(2, 2, {1, 2, 3, 4});
  RasterPtr out(paddedRaster(src.get(), 1, 255));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 4);
  EXPECT_EQ(out->height, 4);
  EXPECT_EQ(pixelsOf(*out), (V{255, 255, 255, 255, 255, 1, 2, 255, 255, 3, 4, 255, 255, 255, 255, 255}));
}

TEST(Raster, PixelArithmeticEdgeCases) {
  RasterPtr a = makeRaster(3, 1, {200, 200, 10});
  RasterPtr b = makeRaster(3, 1, {100, 100, 0});
  // With weight 3 each pixel of a becomes the weighted mean (3*a + b) / 4, computed in integers; a
  // is changed in place and 1 means the sizes matched.
  ASSERT_EQ(blendRaster(a.get(), b.get(), 3), 1);
  EXPECT_EQ(pixelsOf(*a), (V{175, 175, 7}));  // (3*200 + 100) / 4, (30 + 0) / 4
  RasterPtr c = makeRaster(3, 1, {200, 0, 255});
  // The sum is clamped at 255: 200 + 100 = 300 becomes 255, 0 + 100 stays 100, and 255 + 0 stays
  // 255.
  ASSERT_EQ(addSaturate(c.get(), b.get()), 1);
  EXPECT_EQ(pixelsOf(*c), (V{255, 100, 255}));
  RasterPtr t = makeRaster(3, 1, {1, 2, 3});
  // A value equal to the threshold takes the upper value: 1 < 2 gives 7, while 2 and 3 give 9.
  RasterPtr th(thresholdRaster(t.get(), 2, 7, 9));
  EXPECT_EQ(pixelsOf(*th), (V{7, 9, 9}));
  RasterPtr m = makeRaster(4, 1, {0, 5, 9, 0});
  RasterPtr n = makeRaster(4, 1, {3, 0, 4, 0});
  // This is a logical AND, not a bitwise one: 9 and 4 are both nonzero, so the result is 255 even
  // though 9 & 4 is 0. A zero in either input gives 0.
  ASSERT_EQ(andRaster(m.get(), n.get()), 1);
  EXPECT_EQ(pixelsOf(*m), (V{0, 0, 255, 0}));
  RasterPtr w = makeRaster(4, 1, {1, 2, 3, 4});
  // Each pixel of w whose matching pixel in n is 0 becomes 255. n = {3, 0, 4, 0}, so only columns
  // 1 and 3 change.
  ASSERT_EQ(setWhereZero(w.get(), n.get()), 1);
  EXPECT_EQ(pixelsOf(*w), (V{1, 255, 3, 255}));
}

TEST(Raster, ShiftsStretchesAndInversion) {
  RasterPtr r = makeRaster(3, 1, {0x81, 0x0F, 0xFF});
  shiftRasterLeft(r.get(), 33);  // 33 mod 32 = 1, low 8 bits kept
  // 0x81 << 1 = 0x102 keeps 0x02, 0x0F becomes 0x1E, and 0xFF << 1 = 0x1FE keeps 0xFE.
  EXPECT_EQ(pixelsOf(*r), (V{0x02, 0x1E, 0xFE}));
  // A right shift by 31 leaves nothing of any 8-bit value.
  shiftRasterRight(r.get(), 31);
  EXPECT_EQ(pixelsOf(*r), (V{0, 0, 0}));
  RasterPtr s = makeRaster(4, 1, {5, 10, 20, 30});
  // Values at or below lo map to 0 and values at or above hi map to 255, so 5 and 10 give 0, and
  // 20 and 30 give 255.
  stretchRange(s.get(), 10, 20);
  EXPECT_EQ(pixelsOf(*s), (V{0, 0, 255, 255}));
  RasterPtr u = makeRaster(3, 1, {10, 15, 20});
  stretchRange(u.get(), 20, 10);  // lo >= hi: unchanged
  EXPECT_EQ(pixelsOf(*u), (V{10, 15, 20}));
  // Min 10 and max 20: (15 - 10) * 255 / 10 = 127.5, which truncates to 127.
  normalizeMinMax(u.get());
  EXPECT_EQ(pixelsOf(*u), (V{0, 127, 255}));
  invertRaster(u.get());
  // Inversion is 255 - v, so 127 becomes 128.
  EXPECT_EQ(pixelsOf(*u), (V{255, 128, 0}));
  RasterPtr odd = makeRaster(4, 1, {3, 52, 101, 150});  // range 147: thirds land exactly
  normalizeMinMax(odd.get());
  // (52 - 3) * 255 / 147 = 85 exactly, and 98 * 255 / 147 = 170, so no rounding step shows here.
  EXPECT_EQ(pixelsOf(*odd), (V{0, 85, 170, 255}));
}

TEST(Raster, ConstantRastersSurviveNormalisation) {
  RasterPtr r = makeRaster(2, 2, {40, 40, 40, 40});
  // A constant raster has a zero range, so the call returns 0 and leaves the pixels alone.
  EXPECT_EQ(normalizeMinMax(r.get()), 0);
  EXPECT_EQ(pixelsOf(*r), (V{40, 40, 40, 40}));
  // With zero variance there is no spread to scale, so every pixel takes the target mean.
  ASSERT_EQ(normalizeMeanVariance(r.get(), 100.0, 50.0), 1);
  EXPECT_EQ(pixelsOf(*r), (V{100, 100, 100, 100}));
  RasterPtr v = makeRaster(2, 1, {0, 100});  // mean 50, variance 2500
  normalizeMeanVariance(v.get(), 128.0, 400.0);
  // The target variance 400 means a spread of 20, and each input lies one spread (50) from the
  // mean, so 50 ± 50 maps to 128 ± 20.
  EXPECT_EQ(pixelsOf(*v), (V{108, 148}));
}

TEST(Raster, ReshapesHaveTheDocumentedSizes) {
  RasterPtr r = makeRaster(5, 3, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24});
  // Halving rounds the size up (5 x 3 gives 3 x 2) and keeps the even rows and columns: rows 0 and
  // 2, columns 0, 2 and 4.
  RasterPtr half(halfScaleRaster(r.get()));
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 3);
  EXPECT_EQ(half->height, 2);
  EXPECT_EQ(pixelsOf(*half), (V{0, 2, 4, 20, 22, 24}));
  // The transpose of the 5 x 3 raster is 3 wide and 5 high, with t[x][y] = r[y][x], so rows[4][2]
  // = r[2][4] = 24.
  RasterPtr t(transposeRaster(r.get()));
  EXPECT_EQ(t->width, 3);
  EXPECT_EQ(t->rows[4][2], 24);
  EXPECT_EQ(t->rows[1][0], 1);
  RasterPtr rot(rotateRaster90(r.get()));
  EXPECT_EQ(rot->width, 3);
  EXPECT_EQ(rot->rows[4][0], 0);  // out[width - 1 - x][y] = in[y][x]
  // out row 0 comes from x = 4 and column 2 from y = 2, so it holds in[2][4] = 24.
  EXPECT_EQ(rot->rows[0][2], 24);
  // The bounds are half-open, columns [1, 4) and rows [1, 3), which gives a 3 x 2 result.
  RasterPtr crop(cropRaster(r.get(), 1, 4, 1, 3));
  EXPECT_EQ(pixelsOf(*crop), (V{11, 12, 13, 21, 22, 23}));
  // The rows are reversed in place: row 0 now holds the old row 2, which starts with 20, and row 2
  // holds the old row 0, which ends with 4.
  flipRasterRows(r.get());
  EXPECT_EQ(r->rows[0][0], 20);
  EXPECT_EQ(r->rows[2][4], 4);
}

TEST(Raster, ResizeBlocksReplicatesWithCeilingFactors) {
  RasterPtr r = makeRaster(2, 1, {7, 9});
  // The factor is ceil(5 / 2) = 3, so 7 fills columns 0 to 2 and the 9 block is cut to columns 3
  // and 4 by the output width.
  RasterPtr out(resizeBlocks(r.get(), 5, 1));
  EXPECT_EQ(pixelsOf(*out), (V{7, 7, 7, 9, 9}));
  RasterPtr big(newRaster(88, 88));
  // Each pixel holds its column index.
  for (int32_t i = 0; i < 88 * 88; ++i) big->data[i] = static_cast<uint8_t>(i % 88);
  RasterPtr full(resizeBlocks(big.get(), 700, 700));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->rows[0][699], 87);  // fx = 8: the last columns repeat block 87
  // 695 / 8 = 86.875, which lands in source column 86.
  EXPECT_EQ(full->rows[699][695], 86);
}

TEST(Raster, MismatchedOrOutsideArgumentsFail) {
  // An empty list gives an all-zero raster.
  RasterPtr a = makeRaster(3, 2, {});
  RasterPtr b = makeRaster(2, 3, {});
  // 3 x 2 and 2 x 3 have the same pixel count but are still refused, because width and height must
  // each match.
  EXPECT_EQ(copyRaster(a.get(), b.get()), 0);
  EXPECT_EQ(andRaster(a.get(), b.get()), 0);
  EXPECT_EQ(blendRaster(a.get(), a.get(), -1), 0);
  // x1 = 4 is past the width of 3; the next two calls give a negative x0 and an x0 greater than
  // x1.
  EXPECT_EQ(cropRaster(a.get(), 0, 4, 0, 1), nullptr);
  EXPECT_EQ(cropRaster(a.get(), -1, 2, 0, 1), nullptr);
  EXPECT_EQ(cropRaster(a.get(), 2, 1, 0, 1), nullptr);
  EXPECT_EQ(newRaster(-1, 4), nullptr);
  // A 32768 x 32768 request (2^30 pixels) gives null, as a negative size does.
  EXPECT_EQ(newRaster(1 << 15, 1 << 15), nullptr);
  EXPECT_EQ(paddedRaster(a.get(), -1, 0), nullptr);
  EXPECT_EQ(resizeBlocks(a.get(), -1, 3), nullptr);
  // A null raster is refused with 0, and freeing null must return without failing.
  EXPECT_EQ(fillRaster(nullptr, 0), 0);
  freeRaster(nullptr);
}

TEST(Raster, PasteClipsToTheDestination) {
  RasterPtr dst = makeRaster(3, 3, {});
  RasterPtr src = makeRaster(2, 2, {1, 2, 3, 4});
  // Only source pixel (0, 1), which holds 3, lands inside, at destination (2, 0); the other three
  // pixels fall above or to the right and are clipped.
  pasteRaster(dst.get(), src.get(), 2, -1);
  EXPECT_EQ(pixelsOf(*dst), (V{0, 0, 3, 0, 0, 0, 0, 0, 0}));
  pasteRaster(dst.get(), src.get(), -5, 0);  // wholly outside
  // Pasting at (0, 1) writes 1 2 / 3 4 into rows 1 and 2, columns 0 and 1; the 3 pasted earlier at
  // (2, 0) stays.
  pasteRaster(dst.get(), src.get(), 0, 1);
  EXPECT_EQ(pixelsOf(*dst), (V{0, 0, 3, 1, 2, 0, 3, 4, 0}));
  RasterPtr copy(cloneRaster(dst.get()));
  EXPECT_EQ(pixelsOf(*copy), pixelsOf(*dst));
  // A border of width 1 on a 3 x 3 raster leaves only the centre, which holds 2.
  setRasterBorder(copy.get(), 1, 9);
  EXPECT_EQ(pixelsOf(*copy), (V{9, 9, 9, 9, 2, 9, 9, 9, 9}));
  EXPECT_EQ(copyRaster(dst.get(), copy.get()), 1);
  EXPECT_EQ(dst->rows[1][1], 2);
}

TEST(Raster, CountsAndCentroids) {
  RasterPtr r = makeRaster(3, 2, {5, 0, 5, 0, 0, 5});
  // The 5s sit at (0, 0), (2, 0) and (2, 1).
  EXPECT_EQ(countValue(r.get(), 5), 3);
  float x = 0, y = 0;
  EXPECT_EQ(centroidOfValue(r.get(), 5, &x, &y), 1);
  // The x mean is (0 + 2 + 2) / 3 and the y mean is (0 + 0 + 1) / 3.
  EXPECT_FLOAT_EQ(x, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(y, 1.0f / 3.0f);
  // With no matching pixel the call returns 0 and sets both outputs to -1.
  EXPECT_EQ(centroidOfValue(r.get(), 7, &x, &y), 0);
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(y, -1.0f);
  replaceValue(r.get(), 5, 300);  // low 8 bits
  // 300 keeps its low byte, 300 - 256 = 44.
  EXPECT_EQ(countValue(r.get(), 44), 3);
}

TEST(Raster, RoundNearestRoundsHalvesTowardsZero) {
  const struct {
    double in;
    int32_t out;
  } cases[] = {{2.5, 2}, {-2.5, -2}, {2.6, 3}, {-2.6, -3}, {2.4, 2}, {-0.5, 0}, {0.0, 0}, {1e12, INT32_MAX}};
  // Exact halves go toward zero (2.5 to 2, -0.5 to 0), other values go to the nearest integer, and
  // values out of range saturate at INT32_MAX.
  for (const auto& c : cases) EXPECT_EQ(roundNearest(c.in), c.out) << c.in;
  // NaN maps to 0.
  EXPECT_EQ(roundNearest(std::nan("")), 0);
}

TEST(Raster16, CopiesCropsAndReplaces) {
  RasterPtr r = makeRaster(3, 2, {1, 2, 3, 4, 5, 255});
  Raster16Ptr w(newRaster16(3, 2));
  // The copy needs equal sizes; it returns 1 and widens each 8-bit value.
  ASSERT_EQ(raster16FromRaster(w.get(), r.get()), 1);
  EXPECT_EQ(w->rows[1][2], 255);
  // The 16-bit raster is signed, so it can hold -1.
  replaceValue16(w.get(), 255, -1);
  EXPECT_EQ(w->rows[1][2], -1);
  // Columns [1, 3) of row 1 give a 2 x 1 crop holding 5 and -1.
  Raster16Ptr c(cropRaster16(w.get(), 1, 3, 1, 2));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->rows[0][0], 5);
  EXPECT_EQ(c->rows[0][1], -1);
  clearRaster16(w.get(), 0);
  EXPECT_EQ(w->rows[1][2], 0);
  fillRaster16(w.get(), 1000);
  // At x = 2 on a 3-wide raster only the crop's first pixel, 5, fits; the -1 is clipped.
  pasteRaster16(w.get(), c.get(), 2, 0);
  EXPECT_EQ(w->rows[0][2], 5);
  EXPECT_EQ(w->rows[0][1], 1000);
  Raster16Ptr other(newRaster16(2, 2));
  // A 2 x 2 target does not match the 3 x 2 source, so the call returns 0.
  EXPECT_EQ(raster16FromRaster(other.get(), r.get()), 0);
  const uint8_t bytes[] = {9, 8, 7, 6};
  ASSERT_EQ(raster16FromBytes(other.get(), bytes), 1);
  // The bytes fill the raster row-major, so rows[1][1] is the fourth byte.
  EXPECT_EQ(other->rows[1][1], 6);
}

TEST(Raster, WritesPixelsAsText) {
  RasterPtr r = makeRaster(2, 2, {1, 22, 255, 0});
  const test::TempFolder folder;
  const std::string path = folder.file("raster_text_test.txt");
  ASSERT_EQ(writeRasterText(r.get(), path.c_str()), 1);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Each value is right-aligned in three characters and followed by a space, and each row ends
  // with a newline.
  EXPECT_EQ(text.str(), "  1  22 \n255   0 \n");
}

}  // namespace
}  // namespace ridgel
