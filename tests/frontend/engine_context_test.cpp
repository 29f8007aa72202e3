// The engine context's parameter sets as the API sees them.
#include <utility>
#include "frontend/display/display_colors.h"
#include "frontend/library_fixture.h"

namespace ridgel::test {
namespace {

// Each test starts from an initialized library, and the helpers read one context's threshold and
// rotation as a pair.
class EngineContextTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }
  static std::pair<int, int> identifySet(int context = 0) {
    int t = 0, r = 0;
    // t and r start at 0, so a failed read compares as (0, 0).
    EXPECT_EQ(RD_OK, RdGetIdentifyParameters(&t, &r, context));
    return {t, r};
  }
  static std::pair<int, int> verifySet(int context = 0) {
    int t = 0, r = 0;
    EXPECT_EQ(RD_OK, RdGetVerifyParameters(&t, &r, context));
    return {t, r};
  }
};

TEST_F(EngineContextTest, NewContextStartsWith35And20) {
  // Both sets start with rotation 180; identify starts with threshold 35 and verify with 20.
  EXPECT_EQ(std::make_pair(35, 180), identifySet());
  EXPECT_EQ(std::make_pair(20, 180), verifySet());
  int id = -1;
  ASSERT_EQ(RD_OK, RdCreateContext(&id));
  EXPECT_EQ(std::make_pair(35, 180), identifySet(id));
  EXPECT_EQ(std::make_pair(20, 180), verifySet(id));
}

TEST_F(EngineContextTest, SetParametersTable) {
  const struct {
    int threshold, rotation, code, identifyThreshold, identifyRotation;
  } identifyCases[] = {
      {10, 0, RD_OK, 10, 0},
      {200, 180, RD_OK, 200, 180},
      {250, 90, RD_DEFAULT_USED, 45, 180},
      {9, 90, RD_DEFAULT_USED, 45, 180},
      {50, 181, RD_DEFAULT_USED, 45, 180},
      {50, -1, RD_DEFAULT_USED, 45, 180},
  };
  for (const auto& c : identifyCases) {
    SCOPED_TRACE(testing::Message() << c.threshold << "," << c.rotation);
    ASSERT_EQ(RD_OK, RdSetIdentifyParameters(100, 100, 0));
    EXPECT_EQ(c.code, RdSetIdentifyParameters(c.threshold, c.rotation, 0));
    EXPECT_EQ(std::make_pair(c.identifyThreshold, c.identifyRotation), identifySet());
    EXPECT_EQ(std::make_pair(20, 180), verifySet()) << "the other set changed";
  }
  // An out-of-range verify threshold falls back to (25, 180), which is not the starting (20, 180).
  EXPECT_EQ(RD_DEFAULT_USED, RdSetVerifyParameters(-1, 90, 0));
  EXPECT_EQ(std::make_pair(25, 180), verifySet());
  EXPECT_EQ(RD_OK, RdSetVerifyParameters(60, 45, 0));
  EXPECT_EQ(std::make_pair(60, 45), verifySet());
}

// A set stored in a new context leaves context 0 unchanged.
TEST_F(EngineContextTest, ContextsKeepTheirOwnSets) {
  int id = -1;
  ASSERT_EQ(RD_OK, RdCreateContext(&id));
  ASSERT_EQ(RD_OK, RdSetIdentifyParameters(70, 30, id));
  EXPECT_EQ(std::make_pair(70, 30), identifySet(id));
  EXPECT_EQ(std::make_pair(35, 180), identifySet(0));
}

TEST_F(EngineContextTest, EnrollingAnEmptyImageIsRefused) {
  unsigned char raw[32 * 32] = {};
  unsigned char tpt[64] = {};
  int size = sizeof tpt, quality = 0;
  const int result = RdEnroll(raw, 32, 32, 500, tpt, &size, &quality, 1, 0);
  // Either refusal code is accepted for the empty image.
  EXPECT_TRUE(result == RD_ERROR_EXTRACTION || result == RD_ERROR_LOW_QUALITY) << result;
  // A new enrollment can still be started after the refused sample.
  EXPECT_EQ(RD_OK, RdStartEnroll(0));
}

TEST_F(EngineContextTest, DisplayColorsWorkBeforeInitialize) {
  ASSERT_EQ(RD_OK, RdFinalize());
  // The colours are stored even after RdFinalize, and 0x1FFFFFFF is read back unchanged although
  // it has bits above 24.
  EXPECT_EQ(RD_OK, RdSetBiometricDisplayColors(1, 2, 3, 4, 5, 0x1FFFFFFF));
  const DisplayColors colors = displayColors().load();
  EXPECT_EQ(1, colors.minutiae);
  EXPECT_EQ(4, colors.matchedSegments);
  EXPECT_EQ(0x1FFFFFFF, colors.matchedDirections);
  // The colours are process-wide and outlast this test, so they are set back to a fixed set.
  RdSetBiometricDisplayColors(0xFF0000, 0xFF00FF, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFF00FF);
}

}  // namespace
}  // namespace ridgel::test
