// The drawing of templates and matches, checked pixel by pixel: shape sizes
// at two resolutions, directions, the crop shift, clipping at the border and
// the guards against bad match data.
#include "frontend/display/template_drawing.h"

#include <gtest/gtest.h>

#include "frontend/display/rgb_test_image.h"
#include "support/template_fixtures.h"

namespace ridgel::test {
namespace {

// A colour of kDoNotDraw suppresses that kind of shape.
constexpr int32_t kOff = DisplayColors::kDoNotDraw;
constexpr int32_t kRed = 0xFF0000;
constexpr int32_t kBlue = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kMagenta = 0xFF00FF;

// Sets the three unmatched colours and turns all three matched colours off, so only the chosen
// shapes land on the canvas.
DisplayColors onlyColours(int32_t minutiae, int32_t segments, int32_t directions) {
  DisplayColors c;
  c.minutiae = minutiae;
  c.segments = segments;
  c.directions = directions;
  c.matchedMinutiae = c.matchedSegments = c.matchedDirections = kOff;
  return c;
}

// Draws tpl alone into a fresh image.
void draw(RgbTestImage& image, const RdTemplate& tpl, const DisplayColors& colors, int res) {
  // The canvas starts after the front guard, so any write outside the image hits a canary.
  RgbCanvas canvas(image.rgb(), image.width(), image.height());
  // Undrawn pixels keep the grey source, which is what isGrey checks for.
  canvas.copyGrey(image.grey());
  TemplateDrawing(canvas, res).drawTemplate(colors, tpl);
}

TEST(RoundHalfUpTruncatedTest, TruncatesTowardZeroAfterAddingAHalf) {
  // 0.5 is added and the result truncated toward zero: 0.5 gives 1, -0.9 + 0.5 = -0.4 gives 0, and
  // -13.0 + 0.5 = -12.5 gives -12.
  EXPECT_EQ(13, roundHalfUpTruncated(13.0));
  EXPECT_EQ(1, roundHalfUpTruncated(0.5));
  EXPECT_EQ(0, roundHalfUpTruncated(-0.9));
  EXPECT_EQ(-12, roundHalfUpTruncated(-13.0));  // so angle 180 draws 12 pixels
}

TEST(TemplateDrawingTest, MinutiaDiscAndDirectionSizesFollowTheResolution) {
  struct Case {
    int res, disc, line, endDisc;
  };
  // Each case gives the disc radius, the direction line length and the end-disc radius at that
  // resolution: 4, 13, 2 at 500 dpi and 2, 6, 1 at 250 dpi.
  for (const Case& c : {Case{500, 4, 13, 2}, Case{250, 2, 6, 1}}) {
    SCOPED_TRACE(c.res);
    // Centre pixel (50, 50) whatever the resolution.
    const int v = 50 * 500 / c.res;
    // Template coordinates scale by res/500, so v = 100 at 250 dpi lands on pixel 50.
    auto tpl = makeTemplate({{v, v, 1, 0}});

    RgbTestImage disc(100, 100);
    draw(disc, *tpl, onlyColours(kRed, kOff, kOff), c.res);
    EXPECT_EQ(kRed, disc.at(50 + c.disc, 50));
    EXPECT_EQ(kRed, disc.at(50, 50 - c.disc));
    EXPECT_TRUE(disc.isGrey(50 + c.disc + 1, 50));
    // (50 + disc, 51) lies beside the rightmost rim pixel but outside the disc.
    EXPECT_TRUE(disc.isGrey(50 + c.disc, 50 + 1));  // outside the disc, beside its rim

    RgbTestImage direction(100, 100);
    draw(direction, *tpl, onlyColours(kOff, kOff, kBlue), c.res);
    // The line runs from just past the disc rim to the end point; the end disc then reaches
    // endDisc pixels further.
    for (int x = 50 + c.disc + 1; x <= 50 + c.line; ++x) EXPECT_EQ(kBlue, direction.at(x, 50)) << x;
    EXPECT_EQ(kBlue, direction.at(50 + c.line + c.endDisc, 50));
    EXPECT_TRUE(direction.isGrey(50 + c.line + c.endDisc + 1, 50));
    // With the minutia colour off, the direction drawing still outlines the minutia with a hollow
    // circle of the disc radius.
    EXPECT_EQ(kBlue, direction.at(50 - c.disc, 50)) << "the circle";
    EXPECT_TRUE(direction.isGrey(50 - c.disc + 1, 50)) << "the circle is not filled";
    EXPECT_TRUE(direction.canariesIntact());
  }
}

// Image y grows downward, so angle 90 ends 13 pixels above the centre, at dy = -13.
TEST(TemplateDrawingTest, DirectionsRunCounterClockwiseWithYUp) {
  struct Case {
    int angle, dx, dy;
  };
  // The end point of the 13-pixel line; the half-up truncation makes the
  // leftward and downward lines 12 pixels long.
  for (const Case& c : {Case{0, 13, 0}, Case{90, 0, -13}, Case{180, -12, 0}, Case{270, 0, 12}}) {
    SCOPED_TRACE(c.angle);
    auto tpl = makeTemplate({{50, 50, 1, c.angle}});
    RgbTestImage image(100, 100);
    RgbCanvas canvas(image.rgb(), image.width(), image.height());
    canvas.copyGrey(image.grey());
    TemplateDrawing drawing(canvas, 500);
    drawing.drawMinutia(tpl->minutiae[0], kOff, kBlue);
    // The end disc of radius 2 reaches two pixels past the end point and no further.
    const int ux = (c.dx > 0) - (c.dx < 0), uy = (c.dy > 0) - (c.dy < 0);
    EXPECT_EQ(kBlue, image.at(50 + c.dx + 2 * ux, 50 + c.dy + 2 * uy));
    EXPECT_TRUE(image.isGrey(50 + c.dx + 3 * ux, 50 + c.dy + 3 * uy));
    // Six pixels back lies outside the radius-4 circle on the side opposite the line, so any pixel
    // there would come from a line drawn the wrong way.
    EXPECT_TRUE(image.isGrey(50 - 6 * ux, 50 - 6 * uy)) << "nothing on the other side";
  }
}

TEST(TemplateDrawingTest, WideImagesShiftByHalfTheCroppedExcess) {
  // A 1000-pixel row at 500 dpi is 500 pixels wider than the 500-pixel template frame, so x shifts
  // by half of that: 10 becomes 260.
  EXPECT_EQ(260, TemplateDrawing::mapCoordinate(10, 1000, 500));
  EXPECT_EQ(10, TemplateDrawing::mapCoordinate(10, 500, 500));
  // At 250 dpi a template coordinate scales by 250/500, so 10 becomes 5.
  EXPECT_EQ(5, TemplateDrawing::mapCoordinate(10, 250, 250));
  // 1000 pixels at 1000 dpi are 500 template pixels: no crop.
  EXPECT_EQ(20, TemplateDrawing::mapCoordinate(10, 1000, 1000));

  auto tpl = makeTemplate({{10, 20, 1, 0}});
  RgbTestImage image(1000, 100);
  draw(image, *tpl, onlyColours(kRed, kOff, kOff), 500);
  EXPECT_EQ(kRed, image.at(260, 20));
  // The unshifted position stays grey.
  EXPECT_TRUE(image.isGrey(10, 20));
  EXPECT_TRUE(image.canariesIntact());
}

TEST(TemplateDrawingTest, SegmentsJoinTheirMinutiae) {
  // Segment {0, 1} is horizontal along y = 50 and {0, 2} is vertical along x = 10, and the two
  // meet at minutia 0.
  auto tpl = makeTemplate({{10, 50, 1, 0}, {90, 50, 1, 0}, {10, 10, 1, 0}}, {{0, 1}, {0, 2}});
  RgbTestImage image(100, 100);
  draw(image, *tpl, onlyColours(kOff, kGreen, kOff), 500);
  for (int x = 10; x <= 90; ++x) EXPECT_EQ(kGreen, image.at(x, 50)) << x;
  for (int y = 10; y <= 50; ++y) EXPECT_EQ(kGreen, image.at(10, y)) << y;
  // The row covers x 10..90, which is 81 pixels, and the column y 10..49 adds 40; the shared pixel
  // at (10, 50) is counted once.
  EXPECT_EQ(81 + 40, image.count(kGreen));
}

TEST(TemplateDrawingTest, ShapesAtTheBorderAreClipped) {
  // A minutia sits on each corner of the 40x30 image, each pointing out of the image, plus one in
  // the middle, and the segments cross the image.
  auto tpl = makeTemplate(
      {{0, 0, 1, 135}, {39, 0, 1, 45}, {0, 29, 1, 225}, {39, 29, 1, 315}, {20, 15, 2, 90}},
      {{0, 3}, {1, 2}, {4, 0}});
  for (int res : {500, 250, 2000}) {
    SCOPED_TRACE(res);
    RgbTestImage image(40, 30);
    draw(image, *tpl, DisplayColors{}, res);
    EXPECT_TRUE(image.canariesIntact());
    EXPECT_FALSE(image.isGrey(0, 0));
    // Only at 500 dpi does template (39, 29) map onto the corner pixel; at other resolutions it
    // maps elsewhere, for example near (19, 14) at 250 dpi.
    if (res == 500) {
      EXPECT_FALSE(image.isGrey(39, 29));
    }
  }
}

TEST(TemplateDrawingTest, AZeroLengthLineSetsNoPixel) {
  RgbTestImage image(10, 10);
  RgbCanvas canvas(image.rgb(), 10, 10);
  canvas.copyGrey(image.grey());
  // Equal end points draw nothing, not even the start pixel.
  canvas.drawLine(5, 5, 5, 5, kRed);
  EXPECT_EQ(0, image.count(kRed));
}

TEST(TemplateDrawingTest, HugeResolutionsStayInsideTheImage) {
  // Radii in the millions are clipped to the image, not walked in full.
  auto tpl = makeTemplate({{5, 5, 1, 30}, {400, 7, 1, 200}}, {{0, 1}});
  RgbTestImage image(64, 48);
  draw(image, *tpl, DisplayColors{}, 2000000000);
  EXPECT_TRUE(image.canariesIntact());
}

class MatchDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pairs_ = std::make_unique<ParesCorrespondentes>();
    // Segment 0 runs along y = 20 from minutia 0 to minutia 1, and segment 1 runs along x = 20
    // from minutia 0 to minutia 2.
    tpl_ = makeTemplate({{20, 20, 1, 0}, {70, 20, 1, 0}, {20, 70, 1, 0}}, {{0, 1}, {0, 2}});
    colors_.matchedMinutiae = kMagenta;
    colors_.matchedSegments = 0x00FFFF;
    colors_.matchedDirections = 0xFFFF00;
  }
  // Draws the match only (template colours suppressed).
  RgbTestImage drawMatch(const MatchedPairs& match) {
    RgbTestImage image(100, 100);
    RgbCanvas canvas(image.rgb(), image.width(), image.height());
    canvas.copyGrey(image.grey());
    TemplateDrawing(canvas, 500).drawMatches(colors_, *tpl_, match);
    EXPECT_TRUE(image.canariesIntact());
    return image;
  }

  std::unique_ptr<ParesCorrespondentes> pairs_;
  std::unique_ptr<RdTemplate> tpl_;
  DisplayColors colors_;
};

TEST_F(MatchDrawingTest, DrawsTheMatchedElementsOfTheFirstTemplate) {
  pairs_->minuciasReferencia()[0] = 1;
  pairs_->minuciasConsulta()[0] = 0;  // the second template's indices are not drawn
  pairs_->segmentosReferencia()[0] = 1;
  // The two counts tell how many leading entries of the minutia and segment index arrays are read;
  // here only entry 0 of each is read.
  const RgbTestImage image = drawMatch({pairs_.get(), 1, 1});
  // (70, 22) lies inside the radius-4 disc of minutia 1.
  EXPECT_EQ(kMagenta, image.at(70, 22));
  EXPECT_EQ(0xFFFF00, image.at(70 + 13, 20)) << "matched direction";
  // (26, 20) lies on minutia 0's direction line and on segment 0, so grey here shows that neither
  // was drawn.
  EXPECT_TRUE(image.isGrey(20 + 6, 20)) << "minutia 0 is not matched";
  // (20, 50) lies midway along segment 1.
  EXPECT_EQ(0x00FFFF, image.at(20, 50)) << "segment 1 joins minutiae 0 and 2";
  // (45, 20) is the midpoint of segment 0.
  EXPECT_TRUE(image.isGrey(45, 20)) << "segment 0 is not matched";
}

TEST_F(MatchDrawingTest, BadMatchDataDrawsNothing) {
  pairs_->minuciasReferencia()[0] = 3;  // past the template
  pairs_->minuciasReferencia()[1] = -1;
  pairs_->segmentosReferencia()[0] = 2;
  pairs_->segmentosReferencia()[1] = -1;
  // A count of 2 reaches the out-of-range entries; the larger and negative counts are also
  // checked, and each case must leave the whole image grey.
  const int32_t cases[][2] = {{2, 2}, {4097, 4097}, {-1, -1}};
  for (const auto& counts : cases) {
    SCOPED_TRACE(counts[0]);
    const RgbTestImage image = drawMatch({pairs_.get(), counts[0], counts[1]});
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_TRUE(image.isGrey(x, y)) << x << "," << y;
  }
  // A null pairs pointer must draw nothing, even with counts of 1.
  const RgbTestImage none = drawMatch({nullptr, 1, 1});
  EXPECT_TRUE(none.isGrey(20, 20));
}

}  // namespace
}  // namespace ridgel::test
