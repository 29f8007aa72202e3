// The AES4000 capture object over the fake bus: both product ids are its
// readers, named Au4000 and the device number.
#include "aes4000/capture_aes4000.h"

#include "support/aes4000_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

TEST_F(FakeUsbTest, CaptureAes4000FindsBothProductsAndNamesThemAu4000) {
  plugAes4000(3, nullptr, 0x5500);
  plugAes4000(4, nullptr, 0x5501);
  fakeusb::plug(fakeusb::bulkDevice(kAesVendor, 0x2580, 5));  // an AES2501
  RdCaptureAES4000 capture;
  EXPECT_STREQ(capture.getName(), "Au40");
  ASSERT_EQ(capture.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(Recorder::instance().waitFor([](const std::vector<Event>& e) {
    return countEvents(e, "Au40003", RD_SENSOR_PLUG) == 1 &&
           countEvents(e, "Au40004", RD_SENSOR_PLUG) == 1;
  }));
  const char* info = nullptr;
  EXPECT_EQ(capture.getSensorInfo("Au40004", &info), RD_CAP_OK);
  EXPECT_STREQ(info, "4");
  EXPECT_EQ(capture.startCapture("Au40003", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_EQ(capture.finalize(), RD_CAP_OK);
  EXPECT_EQ(Recorder::instance().events().size(), 2u);
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
