// ByteImage: construction, copies and files, pixel-wise operations,
// morphology, reductions, drawing and neighbours.
#include "features/image/byte_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ridgel {
namespace {

// Builds an image from rows of ints; the first row sets the width, and each value is cast to
// uint8_t.
ByteImage fromRows(const std::vector<std::vector<int>>& rows) {
  ByteImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.at(x, y) = static_cast<uint8_t>(rows[y][x]);
  }
  return image;
}

// Converts back to nested vectors so EXPECT_EQ can compare whole images and print them on failure.
std::vector<std::vector<int>> toRows(const ByteImage& image) {
  std::vector<std::vector<int>> rows(image.height(), std::vector<int>(image.width()));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) rows[y][x] = image.at(x, y);
  }
  return rows;
}

// Fills the image with the low byte of each draw from a seeded generator, so the same seed always
// gives the same image.
ByteImage noiseImage(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  ByteImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.at(x, y) = static_cast<uint8_t>(random());
  }
  return image;
}

// Reads the whole file as bytes in binary mode; a file that cannot be opened yields an empty
// string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ByteImage, ConstructsCopiesAndRefusesBadSizes) {
  ByteImage image(3, 2, 9);
  EXPECT_EQ(6u, image.pixelCount());
  EXPECT_EQ(9, image.at(2, 1));
  ByteImage copy = image;
  copy.at(0, 0) = 1;
  EXPECT_EQ(9, image.at(0, 0)) << "copies share no pixels";
  // A zero side is accepted and gives an empty image; negative sides throw.
  EXPECT_EQ(0u, ByteImage(0, 5).pixelCount());
  EXPECT_THROW(ByteImage(-1, 5), std::invalid_argument);
  EXPECT_THROW(ByteImage(5, -1, 0), std::invalid_argument);
}

TEST(ByteImage, PackedCopiesFlipAndDumps) {
  const std::vector<uint8_t> packed = {1, 2, 3, 4, 5, 6};
  ByteImage image(3, 2);
  // loadRows reads packed rows of width bytes, so row 1 begins with the fourth byte, 4.
  image.loadRows(packed.data());
  EXPECT_EQ(4, image.at(0, 1));
  image.flipVertical();
  std::vector<uint8_t> out(6);
  image.copyOut(out.data());
  EXPECT_EQ((std::vector<uint8_t>{4, 5, 6, 1, 2, 3}), out);

  char path[] = "/tmp/ridgel_dump_XXXXXX";
  // mkstemp replaces the X's and creates the file. Closing the descriptor leaves the path for both
  // dumps to overwrite.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ByteImage small = fromRows({{1, 200}, {33, 0}});
  ASSERT_TRUE(small.dumpText(path));
  // Each value is right-aligned in three characters and followed by a space; each row ends with a
  // newline.
  EXPECT_EQ("  1 200 \n 33   0 \n", readFile(path));
  ASSERT_TRUE(small.dumpRaw(path));
  // The raw dump is the packed bytes with no header: 1, 200 = 0xC8, 33 = 0x21, 0.
  EXPECT_EQ(std::string("\x01\xC8\x21\x00", 4), readFile(path));
  std::remove(path);
  // Both dumps report false when the file cannot be created.
  EXPECT_FALSE(small.dumpText("/nonexistent-dir/x.txt"));
  EXPECT_FALSE(small.dumpRaw("/nonexistent-dir/x.raw"));
}

TEST(ByteImage, Statistics) {
  // Sum 44 over 9 pixels; the value 4 occurs four times.
  const ByteImage image = fromRows({{2, 4, 4}, {4, 5, 5}, {7, 9, 4}});
  EXPECT_EQ(9, image.maxValue());
  EXPECT_EQ(2, image.minValue());
  EXPECT_EQ(4, image.countValue(4));
  EXPECT_DOUBLE_EQ(44.0 / 9.0, image.mean());
  const ByteImage pair = fromRows({{2, 4, 4, 4, 5, 5, 7, 9}});
  // The mean is 5, and the squared deviations 9, 1, 1, 1, 0, 0, 4, 16 sum to 32. Dividing by n = 8
  // gives variance 4 and deviation 2.
  EXPECT_DOUBLE_EQ(2.0, pair.stdDev());
  // A default-constructed image has no pixels, and each statistic reports 0.
  const ByteImage empty;
  EXPECT_EQ(0, empty.maxValue());
  EXPECT_EQ(0.0, empty.mean());
  EXPECT_EQ(0.0, empty.stdDev());
}

TEST(ByteImage, PixelwiseOperations) {
  ByteImage image = fromRows({{0, 10, 200, 255}});
  // Each value v becomes 255 - v.
  image.invert();
  EXPECT_EQ((std::vector<std::vector<int>>{{255, 245, 55, 0}}), toRows(image));
  image.replaceValue(55, 56);
  // After the replace, 245 maps to 0 and 255 stays 255.
  image.threshold(245);
  EXPECT_EQ((std::vector<std::vector<int>>{{255, 0, 0, 0}}), toRows(image));

  ByteImage range = fromRows({{10, 35, 60}});
  // The range 10..60 is spread to 0..255. 35 gives 25 × 255 / 50 = 127.5, truncated to 127.
  range.normaliseMinMax();
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 127, 255}}), toRows(range));
  ByteImage flat(4, 4, 77);
  // A flat image has zero range and is expected to come back unchanged.
  flat.normaliseMinMax();
  EXPECT_EQ(77, flat.minValue());
  EXPECT_EQ(77, flat.maxValue());
}

TEST(ByteImage, NormaliseMeanVariance) {
  // Mean 100, variance 100: each pixel moves to target +- its scaled distance.
  ByteImage image = fromRows({{90, 110, 90, 110}});
  // The deviation scales by sqrt(400 / 100) = 2, so 90 becomes 128 - 20 = 108 and 110 becomes 148.
  image.normaliseMeanVariance(128.0, 400.0);
  EXPECT_EQ((std::vector<std::vector<int>>{{108, 148, 108, 148}}), toRows(image));
  // Results beyond the byte range are kept at its ends instead of wrapping.
  ByteImage wide = fromRows({{0, 255, 0, 255}});
  // The mean is 127.5 and the deviation 127.5, so the scale is 100 / 127.5. Then 0 maps to 200 -
  // 100 = 100, while 255 maps to 300 and stops at 255.
  wide.normaliseMeanVariance(200.0, 10000.0);
  EXPECT_EQ((std::vector<std::vector<int>>{{100, 255, 100, 255}}), toRows(wide));
  // A constant image has no variance: every pixel takes the target mean.
  ByteImage flat(3, 3, 50);
  // The target 128.7 yields 128, so the target mean is truncated rather than rounded.
  flat.normaliseMeanVariance(128.7, 400.0);
  EXPECT_EQ(128, flat.minValue());
  EXPECT_EQ(128, flat.maxValue());
}

TEST(ByteImage, StretchAbove) {
  ByteImage image = fromRows({{50, 100, 150, 200, 250}});
  image.stretchAbove(50, 100);  // d + (d - 100) x 50 / 100
  // 150 becomes 175 and 200 becomes 250. 250 would become 325 and stops at 255. 50 is left alone,
  // so pixels not above 100 keep their value.
  EXPECT_EQ((std::vector<std::vector<int>>{{50, 100, 175, 250, 255}}), toRows(image));
  ByteImage reference = fromRows({{50, 201, 250}});
  reference.stretchAbove(50, 200);  // no reference span: unchanged
  EXPECT_EQ((std::vector<std::vector<int>>{{50, 201, 250}}), toRows(reference));
  ByteImage high = fromRows({{210, 250}});
  high.stretchAbove(100, 205);  // the span is negative: pixels fall, not below 0
  EXPECT_EQ((std::vector<std::vector<int>>{{110, 0}}), toRows(high));
}

TEST(ByteImage, TwoImageOperationsCheckSizes) {
  ByteImage a = fromRows({{10, 200}, {0, 255}});
  const ByteImage b = fromRows({{20, 100}, {5, 1}});
  const ByteImage mask = fromRows({{255, 0}, {254, 255}});
  const ByteImage other(3, 2, 0);

  // Absolute differences are 10, 100, 5 and 254. Saturating subtraction turns 10 - 20 into 0.
  // bothEqual gives 255 only at (1,1), the one pixel where both images hold 255.
  EXPECT_EQ((std::vector<std::vector<int>>{{10, 100}, {5, 254}}), toRows(*a.absDifference(b)));
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 100}, {0, 254}}), toRows(*a.subtractSaturating(b)));
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 0}, {0, 255}}),
            toRows(*a.bothEqual(fromRows({{10, 0}, {1, 255}}), 255)));
  ByteImage sum = a;
  // 200 + 100 saturates to 255.
  ASSERT_TRUE(sum.addSaturating(b));
  EXPECT_EQ((std::vector<std::vector<int>>{{30, 255}, {5, 255}}), toRows(sum));
  ByteImage copied = a;
  // Only mask value 255 copies from b. At (0,1) the mask is 254, and a's 0 stays.
  ASSERT_TRUE(copied.copyWhere(b, mask));
  EXPECT_EQ((std::vector<std::vector<int>>{{20, 200}, {0, 1}}), toRows(copied));
  ByteImage marked = b;
  // Pixels where a is nonzero become 255. At (0,1), a is 0, so b's 5 remains.
  ASSERT_TRUE(marked.markNonzero(a));
  EXPECT_EQ((std::vector<std::vector<int>>{{255, 255}, {5, 255}}), toRows(marked));

  const ByteImage before = a;
  // A size mismatch returns an empty optional or false, and a is left unchanged, as the final
  // check confirms.
  EXPECT_FALSE(a.absDifference(other).has_value());
  EXPECT_FALSE(a.subtractSaturating(other).has_value());
  EXPECT_FALSE(a.bothEqual(other, 0).has_value());
  EXPECT_FALSE(a.addSaturating(other));
  EXPECT_FALSE(a.copyWhere(b, other));
  EXPECT_FALSE(a.copyWhere(other, mask));
  EXPECT_FALSE(a.markNonzero(other));
  EXPECT_EQ(toRows(before), toRows(a));
}

TEST(ByteImage, SubImageChecksItsBounds) {
  const ByteImage image = noiseImage(6, 5, 3);
  // The arguments are the half-open column range [1, 4) and row range [2, 5). The part is 3 × 3,
  // and its (2,2) is the image's (3,4).
  const auto part = image.subImage(1, 4, 2, 5);
  ASSERT_TRUE(part.has_value());
  ASSERT_EQ(3, part->width());
  ASSERT_EQ(3, part->height());
  EXPECT_EQ(image.at(1, 2), part->at(0, 0));
  EXPECT_EQ(image.at(3, 4), part->at(2, 2));
  // Equal bounds give an empty image rather than a refusal.
  EXPECT_EQ(0u, image.subImage(2, 2, 0, 5)->pixelCount());
  // Refused cases: a negative start, an end past width 6 or height 5, and a start after its end on
  // either axis.
  const int bad[][4] = {{-1, 3, 0, 2}, {0, 7, 0, 2}, {4, 3, 0, 2},
                        {0, 3, -2, 2}, {0, 3, 0, 6}, {0, 3, 3, 2}};
  for (const auto& b : bad) {
    EXPECT_FALSE(image.subImage(b[0], b[1], b[2], b[3]).has_value())
        << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
  }
}

// Dilation reads (x - dx, y - dy) and erosion (x + dx, y + dy): with an
// off-centre element the two move pixels in opposite directions.
TEST(ByteImage, DilateAndErodeFollowTheElement) {
  // The element is 3 wide with its centre at index 1. Dilation therefore moves the spot from 3 to
  // 2, and erosion moves the hole from 3 to 4.
  ByteImage element(3, 1, 0);
  element.at(0, 0) = 1;  // dx = -1
  ByteImage spot(7, 1, 0);
  spot.at(3, 0) = 255;
  ByteImage dilated = spot;
  dilated.dilate(element);
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 255, 0, 0, 0, 0}}), toRows(dilated));
  ByteImage hole(7, 1, 255);
  hole.at(3, 0) = 0;
  hole.erode(element);
  EXPECT_EQ((std::vector<std::vector<int>>{{255, 255, 255, 255, 0, 255, 255}}), toRows(hole));
  // No element entry reaches inside the image: dilation 0, erosion 255.
  ByteImage far(9, 1, 0);
  // The element is 9 wide with centre 4, so its only entry sits at offset -4, outside a 1 × 1
  // image.
  far.at(0, 0) = 1;
  ByteImage narrow(1, 1, 100);
  narrow.dilate(far);
  EXPECT_EQ(0, narrow.at(0, 0));
  narrow.at(0, 0) = 100;
  narrow.erode(far);
  EXPECT_EQ(255, narrow.at(0, 0));
}

TEST(ByteImage, DilateGrowsAPixelIntoTheElementClippedAtTheBorder) {
  const ByteImage ones(11, 11, 1);
  ByteImage image(20, 20, 0);
  // An 11 × 11 element centred on (3,12) covers x -2..8 and y 7..17; the columns left of 0 are
  // clipped.
  image.at(3, 12) = 255;
  image.dilate(ones);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x <= 8 && y >= 7 && y <= 17;
      ASSERT_EQ(inside ? 255 : 0, image.at(x, y)) << x << ", " << y;
    }
  }
}

// Full rectangular elements, odd and even sides, against the definition.
TEST(ByteImage, DilateByFullRectangleMatchesTheDefinition) {
  std::mt19937 random(3);
  ByteImage image(23, 17);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 23; ++x) image.at(x, y) = static_cast<uint8_t>(random() % 256);
  }
  // Even sides put the centre at w / 2, so width 4 spans offsets -2..1. The 30-wide element is
  // wider than the image.
  const int sizes[][2] = {{11, 11}, {4, 3}, {1, 1}, {2, 5}, {30, 1}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    ByteImage dilated = image;
    dilated.dilate(ByteImage(w, h, 1));
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x < 23; ++x) {
        int best = 0;
        for (int j = 0; j < h; ++j) {
          for (int i = 0; i < w; ++i) {
            // Offset of entry (i, j) from the centre (w/2, h/2); dilation reads at (x, y) minus
            // that offset. Positions outside the image are skipped, and best starts at 0.
            const int sx = x - (i - w / 2), sy = y - (j - h / 2);
            if (image.contains(sx, sy)) best = std::max<int>(best, image.at(sx, sy));
          }
        }
        ASSERT_EQ(best, dilated.at(x, y)) << w << "x" << h << " at " << x << ", " << y;
      }
    }
  }
}

TEST(ByteImage, MorphologicalGradientMarksEdges) {
  ByteImage step(6, 3, 10);
  for (int y = 0; y < 3; ++y) {
    for (int x = 3; x < 6; ++x) step.at(x, y) = 90;
  }
  // The step lies between x = 2 and x = 3. Both pixels beside it get 90 - 10 = 80, and pixels two
  // or more columns away get 0.
  const ByteImage gradient = step.morphologicalGradient();
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ((std::vector<int>{0, 0, 80, 80, 0, 0}), toRows(gradient)[y]);
  }
}

TEST(ByteImage, BoxMeanAveragesTheWindowInsideTheImage) {
  const ByteImage image = noiseImage(13, 9, 5);
  // r = 20 is larger than the image, so every window covers all of it.
  for (int r : {0, 1, 3, 20}) {
    SCOPED_TRACE(r);
    const auto mean = image.boxMean(r);
    ASSERT_TRUE(mean.has_value());
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 13; ++x) {
        int sum = 0;
        int count = 0;
        for (int wy = y - r; wy <= y + r; ++wy) {
          for (int wx = x - r; wx <= x + r; ++wx) {
            if (image.contains(wx, wy)) {
              sum += image.at(wx, wy);
              ++count;
            }
          }
        }
        // Windows are clipped to the image. The sum is divided by the count of pixels inside and
        // truncated.
        ASSERT_EQ(sum / count, mean->at(x, y)) << x << ", " << y;
      }
    }
  }
  // A negative radius is refused.
  EXPECT_FALSE(image.boxMean(-1).has_value());
}

TEST(ByteImage, BlockReduceModes) {
  const ByteImage image = fromRows({{1, 2, 9, 9, 7}, {3, 5, 0, 1, 7}, {8, 8, 8, 8, 8}});
  // With blocks of 2, the 5 × 3 image gives 2 × 1 because the partial last column and row are
  // dropped. Mode 1 picks 5 from {1,2,3,5} and 9 from {9,9,0,1}.
  EXPECT_EQ((std::vector<std::vector<int>>{{5, 9}}), toRows(*image.blockReduce(2, 1)));
  // Mode 0 picks the smallest values, 1 and 0.
  EXPECT_EQ((std::vector<std::vector<int>>{{1, 0}}), toRows(*image.blockReduce(2, 0)));
  // The expected values equal the truncated means, 11 / 4 = 2 and 19 / 4 = 4.
  EXPECT_EQ((std::vector<std::vector<int>>{{2, 4}}), toRows(*image.blockReduce(2, 7)));
  // A block larger than the image gives an empty image; zero and negative blocks are refused.
  EXPECT_EQ(0u, image.blockReduce(6, 1)->pixelCount());
  EXPECT_FALSE(image.blockReduce(0, 1).has_value());
  EXPECT_FALSE(image.blockReduce(-2, 1).has_value());
}

TEST(ByteImage, Drawing) {
  ByteImage frame(4, 3, 0);
  // Only the outermost ring of pixels takes the value.
  frame.drawFrame(5);
  EXPECT_EQ((std::vector<std::vector<int>>{{5, 5, 5, 5}, {5, 0, 0, 5}, {5, 5, 5, 5}}),
            toRows(frame));

  // 9 x 9: centre (4, 4), radius 5; (1, 0) lies exactly at 5 and is outside.
  ByteImage disc(9, 9, 9);
  // Inside pixels become 1 and outside pixels 0, replacing every 9. (2,0) lies at 4 + 16 = 20 < 25
  // and is inside, while (1,0) lies at 9 + 16 = 25.
  disc.fillDisc(1);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 1, 1, 0, 0}), toRows(disc)[0]);
  EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 0}), toRows(disc)[1]);
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1}), toRows(disc)[4]);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 1, 1, 0, 0}), toRows(disc)[8]);

  ByteImage line(5, 4, 0);
  // Only (0,0) to (3,3) fall inside the 5 × 4 image, and (3,3) is then overwritten by the second
  // line.
  line.drawLine(-3, -3, 10, 10, 7);  // clipped diagonal
  line.drawLine(4, 3, 0, 3, 2);      // right to left along the last row
  EXPECT_EQ((std::vector<std::vector<int>>{
                {7, 0, 0, 0, 0}, {0, 7, 0, 0, 0}, {0, 0, 7, 0, 0}, {2, 2, 2, 2, 2}}),
            toRows(line));
  ByteImage shallow(5, 3, 0);
  shallow.drawLine(0, 0, 4, 2, 1);
  // The exact line is at a half pixel for x = 1 and x = 3; the expected pixels take the lower row
  // there, giving y 1 and 2.
  EXPECT_EQ((std::vector<std::vector<int>>{{1, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}}),
            toRows(shallow));
}

TEST(ByteImage, Neighbours) {
  ByteImage image = fromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  const PackedPoint centre = packPoint(1, 1);
  // Direction d runs counter-clockwise from the right with y pointing down: right, up-right, up,
  // up-left, left, down-left, down, down-right.
  const int expected[8] = {6, 3, 2, 1, 4, 7, 8, 9};
  for (int d = 0; d < 8; ++d) {
    EXPECT_TRUE(image.neighbourInside(d, centre));
    EXPECT_EQ(expected[d], image.neighbourValue(d, centre)) << "direction " << d;
  }
  EXPECT_EQ(packPoint(2, 0), image.neighbourPoint(kUpRight, centre));
  // A direction outside 0..7 gives packed (0,0).
  EXPECT_EQ(packPoint(0, 0), image.neighbourPoint(8, centre));
  EXPECT_EQ(packPoint(0, 0), image.neighbourPoint(-1, centre));

  const PackedPoint corner = packPoint(0, 0);
  EXPECT_FALSE(image.neighbourInside(kLeft, corner));
  EXPECT_FALSE(image.neighbourInside(kUp, corner));
  EXPECT_FALSE(image.neighbourInside(9, corner));
  // A neighbour outside the image reads as 0.
  EXPECT_EQ(0, image.neighbourValue(kUpLeft, corner));
  EXPECT_EQ(5, image.neighbourValue(kDownRight, corner));

  image.at(2, 1) = 5;
  image.at(1, 0) = 5;
  int direction = -1;
  // Both the right and the upper neighbours hold 5, and the search reports the right one. From the
  // corner, the right neighbour (1,0) holds 5.
  EXPECT_TRUE(image.findNeighbourWithValue(5, centre, &direction));
  EXPECT_EQ(kRight, direction);
  EXPECT_TRUE(image.findNeighbourWithValue(5, corner, &direction));
  EXPECT_EQ(kRight, direction);
  EXPECT_FALSE(image.findNeighbourWithValue(42, centre, &direction));
  // Around the centre, (2,1) and (1,0) hold 5; the centre's own 5 is not counted. Around (2,0),
  // the neighbours (1,0), (1,1) and (2,1) make 3.
  EXPECT_EQ(2, image.countNeighboursWithValue(5, centre));
  EXPECT_EQ(3, image.countNeighboursWithValue(5, packPoint(2, 0)));
}

}  // namespace
}  // namespace ridgel
