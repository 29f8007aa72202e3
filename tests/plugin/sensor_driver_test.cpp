// The driver contract on a minimal driver over the fake libusb: a reader
// that answers 4-byte packets whose first byte says whether a finger lies on
// it.
#include "sensor_driver.h"

#include <atomic>
#include <mutex>

#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"
#include "usb_mutex.h"

namespace plugintest {
namespace {

constexpr uint16_t kProduct = 0x4242;

class MinimalDriver : public RdSensorDriver {
 public:
  MinimalDriver(usb_dev_handle* handle, const char* id) : RdSensorDriver(handle, id, "7") {}
  ~MinimalDriver() override { stopCapture(); }

 protected:
  int setUpCapture() override {
    std::lock_guard<UsbMutex> lock(usbMutex);
    const char start[] = {'\x01'};
    return usb_bulk_write(usbHandle(), 2, start, 1, 100) < 0 ? -1 : 0;
  }
  // usbMutex is held only for the read itself. A finger counts only for a full 4-byte packet with
  // a nonzero first byte, so a short read or an error means no finger. The pixels point into
  // packet_ and stay valid only until the next acquire.
  Acquisition acquire() override {
    int result;
    {
      std::lock_guard<UsbMutex> lock(usbMutex);
      result = usb_bulk_read(usbHandle(), 0x81, packet_, sizeof packet_, 100);
    }
    Acquisition a;
    a.fingerPresent = result == 4 && packet_[0] != 0;
    a.width = 2;
    a.height = 2;
    a.pixels = reinterpret_cast<const unsigned char*>(packet_);
    a.resX = 500;
    a.resY = 500;
    return a;
  }

 private:
  // Reused on every acquisition; each image's pixels alias this buffer.
  char packet_[4] = {};
};

// Answers every read with a packet; the finger comes and goes at the test's
// command.
class FingerModel : public fakeusb::DeviceModel {
 public:
  // These are atomic because the test thread flips them while the capture thread reads them inside
  // transfer.
  std::atomic<bool> finger{false};
  std::atomic<bool> failWrites{false};
  // Writes succeed in full unless failWrites is set, in which case they report kNoDevice. Reads
  // shorter than 4 bytes fail; otherwise byte 0 carries the finger flag and bytes 1 to 3 are 9.
  int transfer(fakeusb::Kind kind, int, const uint8_t*, uint8_t* in, int size) override {
    if (kind == fakeusb::Kind::BulkWrite) return failWrites ? fakeusb::kNoDevice : size;
    if (size < 4) return fakeusb::kIoError;
    in[0] = finger ? 1 : 0;
    in[1] = in[2] = in[3] = 9;
    return 4;
  }
};

class SensorDriverContract : public FakeUsbTest {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    // Each test plugs a fresh device numbered 7; key_ is later used to read its counters and
    // transcript.
    key_ = fakeusb::plug(fakeusb::bulkDevice(0x1234, kProduct, 7));
    model_ = std::make_shared<FingerModel>();
    fakeusb::setModel(key_, model_);
  }
  // If the open fails, a failure is recorded but a driver is still built around the null handle.
  std::unique_ptr<MinimalDriver> makeDriver() {
    usb_dev_handle* handle = openDevice(0x1234, kProduct);
    EXPECT_NE(handle, nullptr);
    return std::make_unique<MinimalDriver>(handle, "Test7");
  }
  bool waitForEvents(size_t n) {
    return Recorder::instance().waitFor([n](const std::vector<Event>& e) { return e.size() >= n; });
  }
  int key_ = 0;
  std::shared_ptr<FingerModel> model_;
};

TEST_F(SensorDriverContract, StartAndStopCodes) {
  const int threadsBefore = threadCount();
  {
    std::unique_ptr<MinimalDriver> driver = makeDriver();
    EXPECT_EQ(driver->stopCapture(), RD_CAP_NOT_CAPTURING);
    EXPECT_EQ(driver->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
    EXPECT_EQ(driver->startCapture(&Recorder::finger, &Recorder::image, 0),
              RD_CAP_ALREADY_CAPTURING);
    // The reader counts as present while it is capturing.
    EXPECT_TRUE(driver->isPresent());
    EXPECT_EQ(driver->stopCapture(), RD_CAP_OK);
    EXPECT_EQ(driver->stopCapture(), RD_CAP_NOT_CAPTURING);
    EXPECT_EQ(driver->startCapture(nullptr, nullptr, 0), RD_CAP_OK);
  }  // destroyed while capturing: stops first
  const fakeusb::Counters counters = fakeusb::counters(key_);
  EXPECT_EQ(counters.claims, 2);
  EXPECT_EQ(counters.releases, 2);
  EXPECT_EQ(counters.closes, counters.opens);
  EXPECT_EQ(threadCountSettledAt(threadsBefore), threadsBefore);
}

TEST_F(SensorDriverContract, FingerDownImageAndFingerUpInOrder) {
  std::unique_ptr<MinimalDriver> driver = makeDriver();
  // The finger is on before capture starts, so the first events are finger down and then the image
  // (code 0). Lifting it produces finger up as the third event.
  model_->finger = true;
  ASSERT_EQ(driver->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(waitForEvents(2));
  model_->finger = false;
  ASSERT_TRUE(waitForEvents(3));
  EXPECT_EQ(driver->stopCapture(), RD_CAP_OK);
  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(eventCodes(events), (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  EXPECT_EQ(events[1].id, "Test7");
  EXPECT_EQ(events[1].width, 2);
  EXPECT_EQ(events[1].resY, 500);
  // Every transfer of the loop ran under usbMutex.
  for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
    if (r.kind == fakeusb::Kind::BulkRead) {
      EXPECT_EQ(r.usbMutexHeld, 1);
    }
  }
}

// Callbacks run on the capture thread. There, stopCapture returns FROM_CAPTURE_THREAD and
// startCapture returns ALREADY_CAPTURING, and the loop keeps running.
TEST_F(SensorDriverContract, StopFromTheCaptureThreadIsRefusedAndCaptureGoesOn) {
  std::unique_ptr<MinimalDriver> driver = makeDriver();
  std::atomic<int> fromCallback{1};
  MinimalDriver* raw = driver.get();
  Recorder::instance().setAction([&](const Event& e) {
    if (e.event == RD_FINGER_DOWN) {
      fromCallback = raw->stopCapture();
      EXPECT_FALSE(raw->notOnCaptureThread());
      EXPECT_EQ(raw->startCapture(nullptr, nullptr, 0), RD_CAP_ALREADY_CAPTURING);
    }
  });
  model_->finger = true;
  ASSERT_EQ(driver->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(waitForEvents(2));  // the image still arrives
  EXPECT_EQ(fromCallback.load(), RD_CAP_FROM_CAPTURE_THREAD);
  EXPECT_TRUE(driver->notOnCaptureThread());
  EXPECT_EQ(driver->stopCapture(), RD_CAP_OK);
}

// When the claim is refused, start returns CLAIM_FAILED, leaves running clear and starts no
// thread.
TEST_F(SensorDriverContract, ClaimFailureStartsNothing) {
  fakeusb::setClaimResult(key_, fakeusb::kBusy);
  std::unique_ptr<MinimalDriver> driver = makeDriver();
  const int threadsBefore = threadCount();
  EXPECT_EQ(driver->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_CLAIM_FAILED);
  EXPECT_FALSE(driver->running());
  EXPECT_EQ(threadCountSettledAt(threadsBefore), threadsBefore);
  EXPECT_EQ(driver->stopCapture(), RD_CAP_NOT_CAPTURING);
}

// Start still reports OK. The failed setup appears only later, when alive clears, and no callback
// is ever made.
TEST_F(SensorDriverContract, FailedSetUpGivesUpOnTheReader) {
  model_->failWrites = true;
  std::unique_ptr<MinimalDriver> driver = makeDriver();
  ASSERT_EQ(driver->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return !driver->alive(); }));
  EXPECT_FALSE(driver->isPresent());  // running stays set, alive is clear
  EXPECT_EQ(driver->stopCapture(), RD_CAP_OK);
  EXPECT_TRUE(Recorder::instance().events().empty());
}

// An idle reader's presence follows the plug state of the fake bus.
TEST_F(SensorDriverContract, IdleReaderIsPresentUntilUnplugged) {
  std::unique_ptr<MinimalDriver> driver = makeDriver();
  EXPECT_TRUE(driver->isPresent());
  fakeusb::unplug(key_);
  EXPECT_FALSE(driver->isPresent());
}

// While its loop runs, the reader reports present even after an unplug. Once stopped, it reflects
// the unplug.
TEST_F(SensorDriverContract, CapturingReaderStaysPresentWhileItsLoopRuns) {
  std::unique_ptr<MinimalDriver> driver = makeDriver();
  ASSERT_EQ(driver->startCapture(nullptr, nullptr, 0), RD_CAP_OK);
  fakeusb::unplug(key_);
  EXPECT_TRUE(driver->isPresent());
  EXPECT_EQ(driver->stopCapture(), RD_CAP_OK);
  EXPECT_FALSE(driver->isPresent());
}

TEST_F(SensorDriverContract, InformationOptionAndReservedOperations) {
  std::unique_ptr<MinimalDriver> driver = makeDriver();
  const char* text = nullptr;
  EXPECT_EQ(driver->getSensorInfo(&text), RD_CAP_OK);
  EXPECT_STREQ(text, "7");
  // The option byte round-trips unchanged; the reserved operation is refused, and sensorId returns
  // the id given to the constructor.
  EXPECT_EQ(driver->setSensorOption(0x5a), RD_CAP_OK);
  unsigned char option = 0;
  EXPECT_EQ(driver->getSensorOption(&option), RD_CAP_OK);
  EXPECT_EQ(option, 0x5a);
  EXPECT_EQ(driver->reservedOperation(), RD_CAP_NOT_SUPPORTED);
  EXPECT_STREQ(driver->sensorId(), "Test7");
}

}  // namespace
}  // namespace plugintest
