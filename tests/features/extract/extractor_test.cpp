// RdModuleExtract end to end with a detector that hands out a known
// detection: limits, failures, the recorded image size, optional stages,
// serialisation, the access operations and the image getters.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "features/extract/detection_fixtures.h"
#include "features/extract/rd_module_extract.h"
#include "features/formats/serializer_registry.h"
#include "nbis/pcasys/pcasys_lib.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

// The options an engine context uses.
ExtractOptions contextOptions() {
  ExtractOptions o;
  // A detection whose quality score is 0 falls below this minimum, which is how
  // BlankImageIsLowQuality gets kExtractLowQuality.
  o.minQuality = 2;
  o.reservedRadius = 4;
  o.reliabilityFilter = 1;
  o.reservedValueB = 50;
  o.limits = kContextTemplateLimits;
  return o;
}

// A good detection on a w x h work image: all blocks best, a ridge grid
// everywhere (so no minutia is exposed), minutiae 12 pixels apart.
PlainDetection goodDetection(int w, int h, int n) {
  PlainDetection plain;
  // Map sizes count 8-pixel blocks, rounded up: a 300-pixel side gives (300 + 7) / 8 = 38 blocks,
  // a 200-pixel side 25.
  plain.mapWidth = (w + 7) / 8;
  plain.mapHeight = (h + 7) / 8;
  // Level 4 is the best block level of the quality score, so every block counts as usable and
  // best.
  plain.qualityMap = uniformMap(plain.mapWidth, plain.mapHeight, 4);
  // Direction 16 of 32 is horizontal, as ImageGetters relies on.
  plain.directionMap = uniformMap(plain.mapWidth, plain.mapHeight, 16);
  plain.binaryWidth = w;
  plain.binaryHeight = h;
  plain.binary.assign(static_cast<std::size_t>(w) * h, 255);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Every fourth row and column is black, so the border filter finds ridge pixels along each
      // axis and each fan from any minutia, and keeps it.
      if (x % 4 == 0 || y % 4 == 0) plain.binary[y * w + x] = 0;
    }
  }
  // For w = 300 this gives 21 per row at x = 20, 32, ..., 260; for w = 200 it gives 13, ending at
  // x = 164. Rows advance 12 pixels in y every perRow minutiae.
  const int perRow = (w - 40) / 12;
  for (int i = 0; i < n; ++i) {
    // Reliabilities fall by 0.001 per minutia from 0.9, so they are distinct and stay at or above
    // 0.6 up to i = 300. Directions cycle through 0..63 and types alternate between 0 and 1.
    plain.minutiae.push_back(
        {20 + (i % perRow) * 12, 20 + (i / perRow) * 12, i % 64, 0.9 - 0.001 * i, i % 2});
  }
  return plain;
}

// Each test gets a fresh FakeDetector and an extractor built from contextOptions; the extractor's
// results come from fake.plain, not from the image pixels.
class ExtractorTest : public ::testing::Test {
 protected:
  void SetUp() override { makeExtractor(contextOptions()); }

  // Replaces the extractor and hands it the fake's detector again; tests that need other options
  // call this instead of SetUp's default.
  void makeExtractor(const ExtractOptions& options) {
    extractor = std::make_unique<RdModuleExtract>(&options, nullptr);
    extractor->setDetector(fake.detector());
  }

  int extract(int w, int h, int res) {
    // The grey pixels are kept in the fixture so tests can compare them with what the fake
    // detector was handed.
    image.assign(static_cast<std::size_t>(w) * h, 128);
    return extractor->extract(image.data(), w, h, res, res);
  }

  FakeDetector fake;
  std::unique_ptr<RdModuleExtract> extractor;
  std::vector<uint8_t> image;
};

TEST_F(ExtractorTest, ResolutionAndSizeLimits) {
  fake.plain = goodDetection(400, 400, 40);
  // The boundaries checked here are 49 and 5001 dpi rejected, 50 and 5000 accepted; a side of 19
  // is rejected, 20 accepted.
  struct Case {
    int w, h, res, result;
  } const cases[] = {
      {200, 200, 49, kExtractBadResolution}, {200, 200, 5001, kExtractBadResolution},
      {19, 100, 500, kExtractBadSize},       {100, 19, 500, kExtractBadSize},
      {20, 20, 500, kExtractOk},             {2000, 2000, 5000, kExtractOk},
      {40, 40, 50, kExtractOk},
  };
  // The same extractor runs every case in turn, so an accepted case's template is replaced by the
  // next call.
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, extract(c.w, c.h, c.res)) << c.w << "x" << c.h << " at " << c.res;
    // A rejected call leaves no minutiae but still records the caller's width and height.
    if (c.result != kExtractOk) {
      EXPECT_EQ(0, extractor->minutiaCount);
      EXPECT_EQ(c.w, extractor->width);
      EXPECT_EQ(c.h, extractor->height);
    }
  }
}

TEST_F(ExtractorTest, RecordsCallerImageSizeAlsoAfterResampling) {
  fake.plain = goodDetection(400, 400, 40);
  ASSERT_EQ(kExtractOk, extract(800, 700, 1000));
  // At 1000 dpi the detector sees half of each side, 800 / 2 = 400 and 700 / 2 = 350, while the
  // extractor keeps the caller's 800 x 700.
  EXPECT_EQ(400, fake.seenWidth);
  EXPECT_EQ(350, fake.seenHeight);
  EXPECT_EQ(800, extractor->width);
  EXPECT_EQ(700, extractor->height);

  ASSERT_EQ(kExtractOk, extract(640, 480, 500));  // cropped to 500 x 480
  // Only the width is cropped here; the recorded size remains the caller's 640 x 480.
  EXPECT_EQ(500, fake.seenWidth);
  EXPECT_EQ(640, extractor->width);
  EXPECT_EQ(480, extractor->height);
}

TEST_F(ExtractorTest, GoodDetectionGivesSortedTemplateWithSegments) {
  fake.plain = goodDetection(300, 300, 60);
  ASSERT_EQ(kExtractOk, extract(300, 300, 500));
  EXPECT_EQ(100, extractor->quality);  // 100 + 30, limited
  EXPECT_EQ(60, extractor->minutiaCount);
  EXPECT_GT(extractor->segmentCount, 0);
  EXPECT_EQ(kClassUnknown, extractor->fingerprintClass);
  int code = 0, value = 0;
  // On failure valida reports a code and a value, printed to identify which check failed.
  EXPECT_TRUE(extractor->valida(&code, &value)) << code << " " << value;
  // Segments come out in ascending order of length.
  for (int i = 1; i < extractor->segmentCount; ++i) {
    EXPECT_LE(extractor->segments[i - 1].length, extractor->segments[i].length);
  }
  // The input image is the work image: coordinates are the caller's pixels.
  EXPECT_EQ(image, fake.seenImage);
}

TEST_F(ExtractorTest, BlankImageIsLowQuality) {
  // With no minutiae the quality formula yields 0, which is below minQuality 2.
  fake.plain = goodDetection(200, 200, 0);  // no minutiae
  EXPECT_EQ(kExtractLowQuality, extract(200, 200, 500));
  EXPECT_EQ(0, extractor->quality);
  EXPECT_EQ(0, extractor->minutiaCount);

  fake.plain = goodDetection(200, 200, 10);
  fake.plain.qualityMap.assign(fake.plain.qualityMap.size(), 0);  // no usable block
  EXPECT_EQ(kExtractLowQuality, extract(200, 200, 500));
  EXPECT_EQ(0, extractor->quality);
  // A low-quality result leaves the class unknown.
  EXPECT_EQ(kClassUnknown, extractor->fingerprintClass);
}

TEST_F(ExtractorTest, DetectorFailureClearsTheTemplate) {
  fake.plain = goodDetection(200, 200, 30);
  ASSERT_EQ(kExtractOk, extract(200, 200, 500));
  // A negative failure code from the fake, after a successful run, must wipe that run's template.
  fake.failure = -80;
  EXPECT_EQ(kExtractDetectionFailed, extract(200, 200, 500));
  EXPECT_EQ(0, extractor->minutiaCount);
  EXPECT_EQ(0, extractor->segmentCount);
  EXPECT_EQ(0, extractor->quality);
  const uint8_t* buffer = nullptr;
  int w = 0, h = 0;
  // The binary image is cleared too, so the getter reports no image.
  EXPECT_EQ(kExtractNoImage, extractor->getBinaryImage(&buffer, &w, &h));
}

TEST_F(ExtractorTest, CoresAndDeltasFollowTheRidgeMinutiaeOutsideTheGraph) {
  fake.plain = goodDetection(320, 320, 30);
  // The 40 x 40 map covers 320 / 8 blocks per side. The expected core pixel equals (12.5 + 0.5) *
  // 8 = 104 and (15.5 + 0.5) * 8 = 128; the delta likewise gives 224 and 200.
  fake.plain.directionMap = orientationFieldMap(40, 40, {{12.5, 15.5, 1}, {27.5, 24.5, -1}});
  ASSERT_EQ(kExtractOk, extract(320, 320, 500));
  // This baseline run has singular points off, giving the counts the second run is compared
  // against.
  const int ridgeMinutiae = extractor->minutiaCount;
  const int segments = extractor->segmentCount;

  ExtractOptions o = contextOptions();
  o.singularPoints = 1;
  makeExtractor(o);
  ASSERT_EQ(kExtractOk, extract(320, 320, 500));
  // Exactly two points, a core then a delta, are appended after the ridge minutiae, and the
  // segment count does not change.
  ASSERT_EQ(ridgeMinutiae + 2, extractor->minutiaCount);
  EXPECT_EQ(segments, extractor->segmentCount);
  const Minutia& core = extractor->minutiae[ridgeMinutiae];
  const Minutia& delta = extractor->minutiae[ridgeMinutiae + 1];
  EXPECT_EQ(kMinutiaCore, core.type);
  EXPECT_EQ(104, core.x);
  EXPECT_EQ(128, core.y);
  EXPECT_EQ(kMinutiaDelta, delta.type);
  EXPECT_EQ(224, delta.x);
  EXPECT_EQ(200, delta.y);
  // No segment refers to a core or delta index, since both sit at or beyond ridgeMinutiae.
  for (int i = 0; i < extractor->segmentCount; ++i) {
    EXPECT_LT(extractor->segments[i].a, ridgeMinutiae);
    EXPECT_LT(extractor->segments[i].b, ridgeMinutiae);
  }
}

TEST_F(ExtractorTest, RidgeMapTracesRidgesLinksMinutiaeAndFillsPolylines) {
  // Vertical ridges 3 pixels wide every 8 pixels; the one at columns 60..62
  // ends at row 59, where a ridge ending lies.
  constexpr int kSide = 120;
  fake.plain = goodDetection(kSide, kSide, 0);
  // The 15 x 15 map matches 120 / 8 blocks per side.
  fake.plain.directionMap = uniformMap(15, 15, 0);
  fake.plain.binary.assign(kSide * kSide, 255);
  // Ridge k covers columns 4 + 8k to 6 + 8k, so k = 7 is columns 60..62, the only ridge cut short
  // at row 59.
  for (int k = 0; k < 14; ++k) {
    const int bottom = k == 7 ? 59 : kSide - 1;
    for (int y = 0; y <= bottom; ++y) {
      for (int x = 4 + 8 * k; x < 7 + 8 * k; ++x) fake.plain.binary[y * kSide + x] = 0;
    }
  }
  // The ending sits two rows below the cut ridge's last row; the second minutia has type 0.
  fake.plain.minutiae = {{61, 61, 0, 0.9, nbis::kRidgeEnding}, {30, 100, 0, 0.9, 0}};
  ExtractOptions o = contextOptions();
  o.ridgeMap = 1;
  makeExtractor(o);
  ASSERT_EQ(kExtractOk, extract(kSide, kSide, 500));
  ASSERT_EQ(14u, extractor->ridges->size());
  EXPECT_EQ(14, extractor->polylineCount);
  // Ridge ids start at 1, so the eighth ridge, at index 7, has id 8.
  const Ridge& ending = (*extractor->ridges)[7];
  EXPECT_EQ(8, ending.id);
  // One point per row, rows 0..59, gives 60 points.
  ASSERT_EQ(60u, ending.points.size());
  int linked = 0;
  for (int i = 0; i < extractor->minutiaCount; ++i) {
    const Minutia& m = extractor->minutiae[i];
    // Only the ending at column 61 is linked: its curveIndex is the ridge id 8 and its curvePoint
    // is 59, the ridge's last point.
    if (m.x != 61) continue;
    EXPECT_EQ(8, m.curveIndex);
    EXPECT_EQ(59, m.curvePoint);
    ++linked;
  }
  EXPECT_EQ(1, linked);

  // The next extraction starts from an empty ridge vector.
  ASSERT_EQ(kExtractOk, extract(kSide, kSide, 500));
  // A second run gives 14 ridges again, not 28, because the vector is emptied first.
  EXPECT_EQ(14u, extractor->ridges->size());
}

// The classifier's weights folder: missing, holding only the MLP set (the
// library's set needs the PNN prototypes), too long, or with a truncated
// transform matrix; each gives -4 without a crash and leaves the shared
// classifier unset, so destroying the extractor releases nothing.
TEST_F(ExtractorTest, UnloadableClassifierWeightsGiveMinusFour) {
  const std::string mlp = dataPath("pcasys-ref/weights/mlp/");
  const test::TempFolder truncatedFolder;
  { std::ofstream(truncatedFolder.file("pnn_tmat.bin"), std::ios::binary) << "cut\nm b\n\0\0"; }
  const std::string folders[] = {"/nonexistent/", mlp, std::string(300, 'x'),
                                 truncatedFolder.path() + "/"};
  for (const std::string& folder : folders) {
    ExtractOptions o = contextOptions();
    o.classify = 1;
    // At most sizeof - 1 bytes are copied, so the 300-character name is cut to fit the field.
    std::strncpy(o.classifierFolder, folder.c_str(), sizeof o.classifierFolder - 1);
    makeExtractor(o);
    fake.plain = goodDetection(200, 200, 30);
    EXPECT_EQ(kExtractClassifierUnavailable, extract(200, 200, 500)) << folder;
    EXPECT_EQ(0, extractor->minutiaCount);
    EXPECT_EQ(kClassUnknown, extractor->fingerprintClass);
    // A failed load leaves the shared classifier unset.
    EXPECT_FALSE(nbis::pcasys_lib_ready());
    // Destroying each extractor before the next folder keeps one failure from affecting the next.
    extractor.reset();
  }
}

TEST_F(ExtractorTest, CentringShiftsTemplateAndAccessUndoesIt) {
  ExtractOptions o = contextOptions();
  o.centre = 1;
  makeExtractor(o);
  fake.plain = goodDetection(300, 200, 30);
  ASSERT_EQ(kExtractOk, extract(300, 200, 500));
  // Minutiae are stored shifted by these offsets from the caller's frame.
  EXPECT_EQ(100, extractor->offsetX());
  EXPECT_EQ(150, extractor->offsetY());
  int x = 0, y = 0, angle = 0, type = 0;
  // getMinutia subtracts the offsets, and findMinutia takes coordinates in that same unshifted
  // frame.
  ASSERT_EQ(kExtractOk, extractor->getMinutia(0, &x, &y, &angle, &type));
  EXPECT_EQ(extractor->minutiae[0].x - 100, x);
  EXPECT_EQ(0, extractor->findMinutia(x, y, 1));
  // addMinutia adds the offsets: (5, 6) is stored as (105, 156).
  const int added = extractor->addMinutia(5, 6, 90, 1);
  EXPECT_EQ(105, extractor->minutiae[added].x);
  EXPECT_EQ(156, extractor->minutiae[added].y);
  EXPECT_EQ(added, extractor->findMinutia(5, 6, 1));
}

TEST_F(ExtractorTest, LoadedTemplateFitsWorkImageAndOffsetsApplyEverywhere) {
  fake.plain = goodDetection(300, 300, 40);
  ASSERT_EQ(kExtractOk, extract(300, 300, 500));
  std::vector<unsigned char> bytes(20000);
  int size = static_cast<int>(bytes.size());
  ASSERT_EQ(kExtractOk, extractor->serializeTemplate(bytes.data(), 1, &size));

  // This extractor has no options, no detector and no image; its frame comes only from the loaded
  // template.
  RdModuleExtract loaded(nullptr, nullptr);
  ASSERT_EQ(kExtractOk, loaded.loadTemplateBuffer(bytes.data()));
  ASSERT_EQ(extractor->minutiaCount, loaded.minutiaCount);
  // Sentinels far outside any coordinate, so the first minutia sets every bound.
  int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
  for (int i = 0; i < loaded.minutiaCount; ++i) {
    minX = std::min<int>(minX, loaded.minutiae[i].x);
    minY = std::min<int>(minY, loaded.minutiae[i].y);
    maxX = std::max<int>(maxX, loaded.minutiae[i].x);
    maxY = std::max<int>(maxY, loaded.minutiae[i].y);
  }
  // After loading, the offsets equal the smallest minutia coordinates, and the work image spans
  // max - min + 1 pixels on each side.
  EXPECT_EQ(minX, loaded.offsetX());
  EXPECT_EQ(minY, loaded.offsetY());
  EXPECT_EQ(maxX - minX + 1, loaded.workImage().width());
  EXPECT_EQ(maxY - minY + 1, loaded.workImage().height());

  // getMinutia and findMinutia agree in the work-image frame.
  for (int i = 0; i < loaded.minutiaCount; ++i) {
    int x = 0, y = 0, angle = 0, type = 0;
    ASSERT_EQ(kExtractOk, loaded.getMinutia(i, &x, &y, &angle, &type));
    EXPECT_EQ(i, loaded.findMinutia(x, y, 1)) << i;
  }
  // A segment found from its own midpoint, in the same frame.
  const Segment& s = loaded.segments[0];
  // The midpoint is taken in stored coordinates, then the offsets are removed to reach the frame
  // findSegmentNear expects.
  const int mx = (loaded.minutiae[s.a].x + loaded.minutiae[s.b].x) / 2 - loaded.offsetX();
  const int my = (loaded.minutiae[s.a].y + loaded.minutiae[s.b].y) / 2 - loaded.offsetY();
  EXPECT_GE(loaded.findSegmentNear(mx, my, 2), 0);
  EXPECT_EQ(kExtractNothingNear, loaded.findSegmentNear(-1000, -1000, 2));

  // A buffer starting one byte late must not parse as a template.
  EXPECT_EQ(kExtractBadTemplate, loaded.loadTemplateBuffer(bytes.data() + 1));
}

TEST_F(ExtractorTest, AccessOperationsCheckTheirIndex) {
  fake.plain = goodDetection(200, 200, 20);
  ASSERT_EQ(kExtractOk, extract(200, 200, 500));
  const int n = extractor->minutiaCount;
  const int k = extractor->segmentCount;
  Minutia m;
  Segment s;
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  // Valid indexes are 0..n-1; both -1 and n are refused.
  for (int bad : {-1, n}) {
    EXPECT_EQ(kExtractBadTemplate, extractor->getMinutiaRecord(bad, &m));
    EXPECT_EQ(kExtractBadTemplate, extractor->getMinutia(bad, &a, &b, &c, &d));
    EXPECT_EQ(kExtractBadTemplate, extractor->removeMinutia(bad));
  }
  for (int bad : {-1, k}) {
    EXPECT_EQ(kExtractBadTemplate, extractor->getSegmentRecord(bad, &s));
    EXPECT_EQ(kExtractBadTemplate, extractor->getSegment(bad, &a, &b, &c, &d, &e));
  }
  // Refused removals leave the count unchanged.
  EXPECT_EQ(n, extractor->minutiaCount);
  ASSERT_EQ(kExtractOk, extractor->getSegment(0, &a, &b, &c, &d, &e));
  // Removing an endpoint of segment 0 must succeed and drop one minutia. Rebuilding must then
  // succeed and still yield segments.
  EXPECT_EQ(kExtractOk, extractor->removeMinutia(a));
  EXPECT_EQ(n - 1, extractor->minutiaCount);
  EXPECT_GE(extractor->rebuildSegments(), 0);
  EXPECT_GT(extractor->segmentCount, 0);
}

TEST_F(ExtractorTest, SerializeInEveryFormatAndRefuseOthers) {
  fake.plain = goodDetection(300, 300, 40);
  ASSERT_EQ(kExtractOk, extract(300, 300, 500));
  std::vector<unsigned char> out(20000);
  // The accepted format codes are 1, 2, 3, 99, 200 and 201; code 4 is refused below.
  for (int code : {1, 2, 3, 99, 200, 201}) {
    // Size is reset before each call because it carries the buffer's capacity in and is checked
    // again for each code.
    int size = static_cast<int>(out.size());
    ASSERT_EQ(kExtractOk, extractor->serializeTemplate(out.data(), code, &size)) << code;
    RdTemplate back;
    EXPECT_NE(nullptr, back.deserializeBounded(ByteView(out.data(), size))) << code;
    EXPECT_EQ(extractor->minutiaCount, back.minutiaCount) << code;
    int tiny = 10;
    // A 10-byte capacity cannot hold any format, so serialisation is refused instead of truncated.
    EXPECT_EQ(kExtractNotSerialized, extractor->serializeTemplate(out.data(), code, &tiny));
  }
  int size = static_cast<int>(out.size());
  EXPECT_EQ(kExtractNotSerialized, extractor->serializeTemplate(out.data(), 4, &size));
}

TEST_F(ExtractorTest, ImageGetters) {
  fake.plain = goodDetection(200, 160, 20);
  // Pixel (7, 7) lies in block 0 and pixel 8 of row 0 in block 1. The expected values are the
  // level times 63: 2 × 63 = 126 and 4 × 63 = 252.
  fake.plain.qualityMap[0] = 2;
  // Block 1 covers pixels 8..15 of the first block row, which the lit count reads as litInvalid.
  fake.plain.directionMap[1] = -1;
  ASSERT_EQ(kExtractOk, extract(200, 160, 500));
  const uint8_t* buffer = nullptr;
  int w = 0, h = 0;
  ASSERT_EQ(kExtractOk, extractor->getImage(RdModuleExtract::kWorkImage, &buffer, &w, &h));
  EXPECT_EQ(200, w);
  EXPECT_EQ(160, h);
  ASSERT_EQ(kExtractOk, extractor->getImage(RdModuleExtract::kBinaryImage, &buffer, &w, &h));
  // Pixel (0, 0) lies on the black grid of goodDetection.
  EXPECT_EQ(0, buffer[0]);
  ASSERT_EQ(kExtractOk, extractor->getImage(RdModuleExtract::kQualityImage, &buffer, &w, &h));
  EXPECT_EQ(200, w);
  EXPECT_EQ(160, h);
  EXPECT_EQ(126, buffer[7 * w + 7]);
  EXPECT_EQ(252, buffer[8]);
  ASSERT_EQ(kExtractOk, extractor->getImage(RdModuleExtract::kDirectionImage, &buffer, &w, &h));
  // Direction 16 of 32 is horizontal: one full row of each block lit; the
  // block of an invalid direction stays dark.
  int lit = 0, litInvalid = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      lit += buffer[y * w + x] == 255;
      litInvalid += buffer[y * w + 8 + x] == 255;
    }
  }
  EXPECT_EQ(8, lit);
  EXPECT_EQ(0, litInvalid);
  EXPECT_EQ(kExtractOk, extractor->getImage(RdModuleExtract::kCurveImage, &buffer, &w, &h));
  // Codes 3 and 6 fall outside the named images.
  EXPECT_EQ(kExtractNoImage, extractor->getImage(3, &buffer, &w, &h));
  EXPECT_EQ(kExtractNoImage, extractor->getImage(6, &buffer, &w, &h));
}

TEST_F(ExtractorTest, BinarizeOnlyReplacesTheBinaryImage) {
  std::vector<uint8_t> stripes(200 * 200);
  for (int y = 0; y < 200; ++y) {
    // Horizontal stripes five rows high, alternating dark 40 and light 220.
    for (int x = 0; x < 200; ++x) stripes[y * 200 + x] = (y / 5) % 2 == 0 ? 40 : 220;
  }
  ASSERT_EQ(kExtractOk, extractor->binarizeOnly(stripes.data(), 200, 200, 500, 500));
  ASSERT_EQ(kExtractOk, extractor->binarizeOnlyFresh(stripes.data(), 200, 200, 500, 500));
  const uint8_t* buffer = nullptr;
  int w = 0, h = 0;
  ASSERT_EQ(kExtractOk, extractor->getBinaryImage(&buffer, &w, &h));
  EXPECT_EQ(200, w);
  EXPECT_EQ(200, h);
  // binarizeOnly applies the same size and resolution limits as extract.
  EXPECT_EQ(kExtractBadSize, extractor->binarizeOnly(stripes.data(), 19, 200, 500, 500));
  EXPECT_EQ(kExtractBadResolution, extractor->binarizeOnly(stripes.data(), 200, 200, 49, 49));
}

TEST_F(ExtractorTest, ExtractAndCopyAndGetTemplate) {
  fake.plain = goodDetection(200, 200, 30);
  image.assign(200 * 200, 100);
  std::unique_ptr<RdTemplate> copy = extractor->extractAndCopy(image.data(), 200, 200, 500, 500);
  ASSERT_NE(nullptr, copy);
  // The copy compares equal to the extractor's own template.
  EXPECT_TRUE(copy->templatesIguais(*extractor));
  // A refused image size returns no copy and leaves the extractor's template empty.
  EXPECT_EQ(nullptr, extractor->extractAndCopy(image.data(), 10, 200, 500, 500));
  EXPECT_EQ(0, extractor->getTemplate()->minutiaCount);
}

TEST(ExtractorConstruction, DefaultsAndCapacityCap) {
  ExtractOptions big;
  big.limits = {640, 640, 5000, 8192};
  RdModuleExtract capped(&big, nullptr);
  // A maximum of 5000 minutiae is capped at 1000.
  EXPECT_EQ(1000, capped.limits.maxMinutiae);
  EXPECT_EQ(32, capped.lfsParms().num_directions);

  RdModuleExtract plain(nullptr, nullptr);
  // Without options the extractor reports minQuality 0, minMinutiae 30 and reliabilityFilter off.
  EXPECT_EQ(0, plain.options().minQuality);
  EXPECT_EQ(30, plain.options().minMinutiae);
  EXPECT_EQ(0, plain.options().reliabilityFilter);

  nbis::LFSPARMS stock = nbis::kLfsParmsV2;
  // Passing detector parameters replaces the 32-direction default; this set uses 16.
  RdModuleExtract own(nullptr, &stock);
  EXPECT_EQ(16, own.lfsParms().num_directions);
}

}  // namespace
}  // namespace ridgel::test
