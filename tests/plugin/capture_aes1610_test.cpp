// The AES1610 capture object over the fake bus: hot-plug events, ids,
// forwarding, skipped devices, capture and finalisation.
#include "aes1610/capture_aes1610.h"

#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

// TearDown always finalizes, so a test that already finalized gets a second call whose
// RD_CAP_NOT_INITIALIZED result is ignored.
class CaptureAes1610 : public FakeUsbTest {
 protected:
  void TearDown() override {
    capture_.finalize();
    FakeUsbTest::TearDown();
  }
  // The returned key selects this device's counters on the fake bus; the bus defaults to "001".
  int plugReader(uint8_t deviceNumber, const std::string& bus = "001") {
    int key = 0;
    plugAes1610(deviceNumber, &key, bus);
    return key;
  }
  // Blocks in Recorder::waitFor until at least count events of that code are recorded for that id.
  bool waitForEvent(const std::string& id, int event, int count = 1) {
    return Recorder::instance().waitFor(
        [&](const std::vector<Event>& e) { return countEvents(e, id, event) >= count; });
  }
  RdCaptureAES1610 capture_;
};

// An id is the model text and the decimal device number, so device 7 becomes "Au16107"; the
// information text is the device number alone, "7".
TEST_F(CaptureAes1610, ReaderPresentAtInitializeIsReportedAndForwarded) {
  const int threadsBefore = threadCount();
  const int key = plugReader(7);
  EXPECT_STREQ(capture_.getName(), "Au16");
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  EXPECT_EQ(capture_.initialize(&Recorder::finger), RD_CAP_ALREADY_INITIALIZED);
  ASSERT_TRUE(waitForEvent("Au16107", RD_SENSOR_PLUG));
  EXPECT_EQ(fakeusb::initCalls(), 1);

  const char* info = nullptr;
  EXPECT_EQ(capture_.getSensorInfo("Au16107", &info), RD_CAP_OK);
  EXPECT_STREQ(info, "7");
  EXPECT_EQ(capture_.setSensorOption("Au16107", 9), RD_CAP_OK);
  unsigned char option = 0;
  EXPECT_EQ(capture_.getSensorOption("Au16107", &option), RD_CAP_OK);
  EXPECT_EQ(option, 9);
  EXPECT_EQ(capture_.reserved8("Au16107"), RD_CAP_NOT_SUPPORTED);
  EXPECT_EQ(capture_.reserved21("Au16107", 1, 2), RD_CAP_NOT_SUPPORTED);
  // findSensorLocked returns the driver with the list locked; these tests call releaseList only
  // after a non-null result.
  RdSensorDriver* driver = capture_.findSensorLocked("Au16107");
  ASSERT_NE(driver, nullptr);
  capture_.releaseList();
  EXPECT_EQ(capture_.findSensorLocked("Au1610"), nullptr);

  // Lookups match whole ids only: a prefix, a longer id, another family's id and an empty string
  // are all unknown, as is a null id.
  for (const char* unknown : {"Au1610", "Au161077", "Au25017", ""}) {
    EXPECT_EQ(capture_.startCapture(unknown, nullptr, nullptr, 0), RD_CAP_UNKNOWN_SENSOR);
    EXPECT_EQ(capture_.stopCapture(unknown), RD_CAP_UNKNOWN_SENSOR);
    EXPECT_EQ(capture_.getSensorInfo(unknown, &info), RD_CAP_UNKNOWN_SENSOR);
    EXPECT_EQ(capture_.reserved15(unknown, 1), RD_CAP_UNKNOWN_SENSOR);
  }
  EXPECT_EQ(capture_.startCapture(nullptr, nullptr, nullptr, 0), RD_CAP_UNKNOWN_SENSOR);

  // Finalize closes the one handle and ends the object's threads without an unplug event, and a
  // second finalize reports that the object is not initialized.
  EXPECT_EQ(capture_.finalize(), RD_CAP_OK);
  EXPECT_EQ(capture_.finalize(), RD_CAP_NOT_INITIALIZED);
  EXPECT_EQ(capture_.getSensorInfo("Au16107", &info), RD_CAP_UNKNOWN_SENSOR);
  EXPECT_EQ(fakeusb::openHandles(), 0);
  EXPECT_EQ(fakeusb::counters(key).opens, 1);
  EXPECT_EQ(countEvents(Recorder::instance().events(), "Au16107", RD_SENSOR_UNPLUG), 0);
  EXPECT_EQ(threadCountSettledAt(threadsBefore), threadsBefore);

  // A later initialize reports the reader again.
  Recorder::instance().clear();
  // After clearing the events, the wait can only be met by a new plug event from this second
  // initialize.
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  EXPECT_TRUE(waitForEvent("Au16107", RD_SENSOR_PLUG));
}

// A reader plugged after initialize is found by polling; after its unplug event its id is unknown
// and its handle is closed.
TEST_F(CaptureAes1610, PlugAndUnplugWhilePolling) {
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  const int key = plugReader(12);
  ASSERT_TRUE(waitForEvent("Au161012", RD_SENSOR_PLUG));
  fakeusb::unplug(key);
  ASSERT_TRUE(waitForEvent("Au161012", RD_SENSOR_UNPLUG));
  // Event 20 comes while the node is still listed; node and driver (with
  // its handle) go right after.
  EXPECT_TRUE(waitUntil([] { return fakeusb::openHandles() == 0; }));
  EXPECT_EQ(capture_.startCapture("Au161012", nullptr, nullptr, 0), RD_CAP_UNKNOWN_SENSOR);
  EXPECT_EQ(eventCodes(Recorder::instance().events()),
            (std::vector<int>{RD_SENSOR_PLUG, RD_SENSOR_UNPLUG}));
}

// Of these six devices only 6 and 8 are reported: one lacks an endpoint, one an interface, one a
// configuration, and 0x2580 is another product; device 6 fails its first open and device 8 its
// first configuration, and both are taken on a later scan.
TEST_F(CaptureAes1610, UnusableDevicesAreSkippedAndFailedOpensRetried) {
  fakeusb::DeviceSpec oneEndpoint = fakeusb::bulkDevice(kAesVendor, kAes1610Product, 2);
  oneEndpoint.interfaces[0].altSettings[0].endpoints.pop_back();
  fakeusb::plug(oneEndpoint);
  fakeusb::DeviceSpec noInterface = fakeusb::bulkDevice(kAesVendor, kAes1610Product, 3);
  noInterface.interfaces.clear();
  fakeusb::plug(noInterface);
  fakeusb::DeviceSpec noConfiguration = fakeusb::bulkDevice(kAesVendor, kAes1610Product, 4);
  noConfiguration.hasConfiguration = false;
  fakeusb::plug(noConfiguration);
  fakeusb::plug(fakeusb::bulkDevice(kAesVendor, 0x2580, 5));  // another family
  fakeusb::DeviceSpec failsOpen = fakeusb::bulkDevice(kAesVendor, kAes1610Product, 6);
  failsOpen.failOpens = 1;
  const int openKey = fakeusb::plug(failsOpen);
  fakeusb::DeviceSpec failsConfiguration = fakeusb::bulkDevice(kAesVendor, kAes1610Product, 8);
  failsConfiguration.failConfigurations = 1;
  const int configurationKey = fakeusb::plug(failsConfiguration);

  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au16106", RD_SENSOR_PLUG));  // on the second scan
  ASSERT_TRUE(waitForEvent("Au16108", RD_SENSOR_PLUG));
  EXPECT_EQ(Recorder::instance().events().size(), 2u);
  EXPECT_EQ(fakeusb::counters(openKey).opens, 1);
  const fakeusb::Counters configured = fakeusb::counters(configurationKey);
  EXPECT_EQ(configured.opens, 2);
  EXPECT_EQ(configured.closes, 1);  // the handle whose configuration failed
}

// The bus is not part of the id, so both readers give "Au16109" and two plug events with the same
// id, yet each device is opened once.
TEST_F(CaptureAes1610, SameDeviceNumberOnTwoBusesGivesTwoNodes) {
  const int first = plugReader(9, "001");
  const int second = plugReader(9, "002");
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au16109", RD_SENSOR_PLUG, 2));
  EXPECT_EQ(fakeusb::counters(first).opens, 1);
  EXPECT_EQ(fakeusb::counters(second).opens, 1);
}

// The swipe is queued before initialize, so the capture sees it at once; a second start while
// capturing is refused, and the image must match the simulator's expected image and height.
TEST_F(CaptureAes1610, CaptureThroughTheObjectAndFinalizeWhileCapturing) {
  int key = 0;
  const Swipe swipe = fingerSwipe(1);
  plugAes1610(7, &key)->queue(swipe);
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au16107", RD_SENSOR_PLUG));
  EXPECT_EQ(capture_.startCapture("Au16107", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_EQ(capture_.startCapture("Au16107", &Recorder::finger, &Recorder::image, 0),
            RD_CAP_ALREADY_CAPTURING);
  ASSERT_TRUE(waitForEvent("Au16107", RD_FINGER_UP));
  std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(eventCodes(events),
            (std::vector<int>{RD_SENSOR_PLUG, RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  int height = 0;
  EXPECT_EQ(events[2].pixels, Aes1610Simulator::expectedImage(swipe, &height));
  EXPECT_EQ(events[2].height, height);

  EXPECT_EQ(capture_.finalize(), RD_CAP_OK);  // stops the capture, no event 20
  events = Recorder::instance().events();
  EXPECT_EQ(countEvents(events, "Au16107", RD_SENSOR_UNPLUG), 0);
  const fakeusb::Counters counters = fakeusb::counters(key);
  // The interface is claimed once by the capture and released once by finalize.
  EXPECT_EQ(counters.claims, 1);
  EXPECT_EQ(counters.releases, 1);
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

// startCapture returns OK before the set-up runs; a failed set-up is reported as an unplug and
// gives no finger event.
TEST_F(CaptureAes1610, FailedSetUpIsFollowedByUnplug) {
  plugAes1610(7)->failInit(true);
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au16107", RD_SENSOR_PLUG));
  EXPECT_EQ(capture_.startCapture("Au16107", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au16107", RD_SENSOR_UNPLUG));
  EXPECT_EQ(countEvents(Recorder::instance().events(), "Au16107", RD_FINGER_DOWN), 0);
}

// Readers are still found and listed with a null status callback; nothing is recorded.
TEST_F(CaptureAes1610, NullStatusCallbackStillManagesReaders) {
  plugReader(7);
  ASSERT_EQ(capture_.initialize(nullptr), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] {
    if (capture_.findSensorLocked("Au16107") == nullptr) return false;
    capture_.releaseList();
    return true;
  }));
  EXPECT_TRUE(Recorder::instance().events().empty());
}

}  // namespace
}  // namespace plugintest
