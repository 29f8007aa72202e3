// The AES2501 capture object over the fake bus: its readers' ids and
// information text, and a capture through the object.
#include "aes2501/capture_aes2501.h"

#include "support/aes2501_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

// TearDown always finalizes the object, so a test that finalized itself gets a second call whose
// result is ignored.
class CaptureAes2501 : public FakeUsbTest {
 protected:
  void TearDown() override {
    capture_.finalize();
    FakeUsbTest::TearDown();
  }
  bool waitForEvent(const std::string& id, int event) {
    return Recorder::instance().waitFor(
        [&](const std::vector<Event>& e) { return countEvents(e, id, event) >= 1; });
  }
  RdCaptureAES2501 capture_;
};

// The AES1610 device on the bus is not reported by this object; the image is 192 pixels wide and,
// for 40 frames, 94 rows high, written as 16 + 39 * 2.
TEST_F(CaptureAes2501, ReaderIsNamedAu2501AndCapturesThroughTheObject) {
  Aes2501Capture swipe;
  swipe.swipe = fingerSwipe(2);
  swipe.swipe.frames = 40;
  plugAes2501(7)->queue(swipe);
  // A reader of another family: it must give no event, so the list below holds only the AES2501's.
  fakeusb::plug(fakeusb::bulkDevice(kAesVendor, kAes1610Product, 8));  // another family
  EXPECT_STREQ(capture_.getName(), "Au25");
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au25017", RD_SENSOR_PLUG));
  const char* info = nullptr;
  EXPECT_EQ(capture_.getSensorInfo("Au25017", &info), RD_CAP_OK);
  EXPECT_STREQ(info, "7");

  EXPECT_EQ(capture_.startCapture("Au25017", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au25017", RD_FINGER_UP));
  EXPECT_EQ(capture_.finalize(), RD_CAP_OK);
  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(eventCodes(events),
            (std::vector<int>{RD_SENSOR_PLUG, RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  int height = 0;
  EXPECT_EQ(events[2].pixels, expectedSwipeImage(swipe.swipe, 192, 16, &height));
  EXPECT_EQ(events[2].height, 16 + 39 * 2);
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
