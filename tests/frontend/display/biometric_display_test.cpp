// RdBiometricDisplayRaw and RdSetBiometricDisplayColors through the engine
// contexts: the template alone, the overlay of the last verification or
// identification, and the argument and state errors.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/display/display_colors.h"
#include "frontend/display/rgb_test_image.h"
#include "frontend/iso_test_records.h"
#include "frontend/library_fixture.h"
#include "matching/synthetic_fingerprints.h"

namespace ridgel::test {
namespace {

constexpr int kSide = 500;
// A colour value that turns off drawing of the element it is set for.
constexpr int32_t kOff = DisplayColors::kDoNotDraw;
// Every matched colour in these tests is this one value, so counting it counts only drawn matches.
constexpr int32_t kMatched = 0xFF00FF;

class BiometricDisplayTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
    // Display colours survive RdFinalize, as the last test shows. They are put back before and
    // after each test so one test's colours cannot reach the next.
    setDefaultColours();
  }
  void TearDown() override {
    setDefaultColours();
    LibraryTest::TearDown();
  }
  static void setDefaultColours() {
    // The six colours come in three pairs, each an element's plain colour followed by its matched
    // colour.
    RdSetBiometricDisplayColors(0xFF0000, kMatched, 0x00FF00, kMatched, 0x0000FF, kMatched);
  }
  int display(RgbTestImage& image, const std::vector<unsigned char>& tpt, int context, int res = 500) {
    // The grey image is read and its RGB form is written. The resolution defaults to 500 but tests
    // pass 0 or negative values.
    return RdBiometricDisplayRaw(tpt.data(), image.grey(), image.width(), image.height(), res, image.rgb(),
                                 context);
  }

  const std::vector<unsigned char> print = bytesDoDedo(geraDedo(314, 50));
  // A copy of the same synthetic print with changes applied, so identifying it against print finds
  // a match.
  const std::vector<unsigned char> genuine = bytesDoDedo(copiaGenuina(geraDedo(314, 50), 15, -14, -30, 22));
};

TEST_F(BiometricDisplayTest, AllColoursSuppressedLeavesTheGreyImage) {
  RdSetBiometricDisplayColors(kOff, kOff, kOff, kOff, kOff, kOff);
  RgbTestImage image(kSide, kSide);
  // Context -1 draws the template alone with no match overlay.
  ASSERT_EQ(RD_OK, display(image, print, -1));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) ASSERT_TRUE(image.isGrey(x, y)) << x << "," << y;
  // The image's guard areas must be untouched, so nothing was written outside the RGB buffer.
  EXPECT_TRUE(image.canariesIntact());
}

TEST_F(BiometricDisplayTest, WithoutAContextNoMatchIsDrawn) {
  int score = 0;
  ASSERT_EQ(RD_MATCH, RdVerify(print.data(), print.data(), &score, 0));
  RgbTestImage image(kSide, kSide);
  ASSERT_EQ(RD_OK, display(image, print, -1));
  // A match on context 0 does not carry over: with no context, the plain colours appear and
  // kMatched never does.
  EXPECT_GT(image.count(0xFF0000), 0);
  EXPECT_GT(image.count(0x00FF00), 0);
  EXPECT_EQ(0, image.count(kMatched));
}

TEST_F(BiometricDisplayTest, AVerificationShowsItsMatchedMinutiae) {
  int score = 0;
  ASSERT_EQ(RD_MATCH, RdVerify(print.data(), print.data(), &score, 0));
  RgbTestImage image(kSide, kSide);
  ASSERT_EQ(RD_OK, display(image, print, 0));
  // 1000 pixels is 20 per minutia for all 50, a floor met only if the matched colour is
  // widespread.
  EXPECT_GT(image.count(kMatched), 50 * 20) << "most of the 50 minutiae match themselves";
  EXPECT_TRUE(image.canariesIntact());
}

TEST_F(BiometricDisplayTest, AnIdentificationShowsItsMatch) {
  int score = 0;
  ASSERT_EQ(RD_OK, RdIdentifyPrepare(print.data(), 0));
  ASSERT_EQ(RD_MATCH, RdIdentify(genuine.data(), &score, 0));
  RgbTestImage image(kSide, kSide);
  ASSERT_EQ(RD_OK, display(image, print, 0));
  EXPECT_GT(image.count(kMatched), 0);
}

TEST_F(BiometricDisplayTest, AnOversizedRecordShowsTheMatchOfItsBestMinutiae) {
  // 108 minutiae; the matcher keeps 100: the first 8 have the lowest quality.
  const std::vector<unsigned char> record = isoRecordWithMinutiae(
      108, [](int i) { return i < 8 ? 10 : 90; }, [](int i) { return (i * 29) % 256; });
  int score = 0;
  ASSERT_EQ(RD_MATCH, RdVerify(record.data(), record.data(), &score, 0));
  // The middle pair is off, so a pixel at a minutia's position shows kMatched only if that minutia
  // matched.
  RdSetBiometricDisplayColors(0xFF0000, kMatched, kOff, kOff, 0x0000FF, kMatched);
  RgbTestImage image(kSide, kSide);
  ASSERT_EQ(RD_OK, display(image, record, 0));
  int matched = 0;
  for (int i = 0; i < 108; ++i) {
    // isoTestX and isoTestY give where minutia i of the record was placed.
    const bool shown = image.at(isoTestX(i), isoTestY(i)) == kMatched;
    if (i < 8) {
      EXPECT_FALSE(shown) << "minutia " << i << " was not compared";
    }
    matched += shown;
  }
  // More than 80 of the 108 positions show the matched colour, though the first 8 may not.
  EXPECT_GT(matched, 80);
}

TEST_F(BiometricDisplayTest, AContextThatHasNotMatchedYetIsWrongState) {
  int id = -1;
  ASSERT_EQ(RD_OK, RdCreateContext(&id));
  ASSERT_EQ(RD_OK, RdIdentifyPrepare(print.data(), id));
  RgbTestImage image(kSide, kSide);
  // A context that has only been prepared for identification has no match to show, so the call
  // reports wrong state.
  EXPECT_EQ(RD_ERROR_WRONG_STATE, display(image, print, id));
  EXPECT_GT(image.count(0xFF0000), 0) << "the template is drawn all the same";
  // Context 9 was never created, so it is refused as invalid rather than as wrong state.
  EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, display(image, print, 9));
}

TEST_F(BiometricDisplayTest, BadArgumentsAndTemplates) {
  RgbTestImage image(64, 64);
  // A resolution of 0 or below, a width of 0 and negative sizes are all refused as invalid
  // arguments.
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, display(image, print, -1, 0));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, display(image, print, -1, -500));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdBiometricDisplayRaw(print.data(), image.grey(), 0, 64, 500, image.rgb(), -1));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdBiometricDisplayRaw(print.data(), image.grey(), -64, -64, 500, image.rgb(), -1));
  const std::vector<unsigned char> junk(64, 0x5A);
  EXPECT_EQ(RD_ERROR_INVALID_TEMPLATE, display(image, junk, -1));
  // An unreadable template is refused the same way with and without a context.
  EXPECT_EQ(RD_ERROR_INVALID_TEMPLATE, display(image, junk, 0));
  EXPECT_TRUE(image.canariesIntact());
}

TEST_F(BiometricDisplayTest, ColoursSetBeforeInitialiseHoldForLaterDisplays) {
  ASSERT_EQ(RD_OK, RdFinalize());
  // Colours can be set while the library is not initialised. Only the first is set, and the others
  // are off.
  ASSERT_EQ(RD_OK, RdSetBiometricDisplayColors(0x123456, kOff, kOff, kOff, kOff, kOff));
  ASSERT_EQ(RD_OK, RdInitialize());
  RgbTestImage image(kSide, kSide);
  ASSERT_EQ(RD_OK, display(image, print, -1));
  EXPECT_GT(image.count(0x123456), 0);
  // The other colours stayed off through RdInitialize, so no blue is drawn.
  EXPECT_EQ(0, image.count(0x0000FF));
}

}  // namespace
}  // namespace ridgel::test
