// The URU2000 driver against a simulated reader: finger state from status
// packets, announced images (wrapped in finger events when no finger was
// reported), image reads that time out or fall short, short status reads and
// failures.
#include "uru2000/sensor_uru2000.h"

#include <cstring>
#include <deque>
#include <mutex>

#include "dpms/dpms_image.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

// Byte count of a full image read from the simulator. The first 256 bytes stay zero and the
// remaining 28776 - 256 = 28520 bytes hold the packed pixels that expectedImage unpacks.
constexpr int kImageReadBytes = 28776;

// Fake reader. Interrupt reads play a script of status packets, and bulk reads return the packed
// image, possibly cut short or failed. Control transfers succeed until failControls is called.
// Every member takes mutex_ because both the driver's capture thread and the test thread call in.
class Uru2000Simulator : public fakeusb::DeviceModel {
 public:
  // A status read: bytes, or an error when result is negative.
  struct Status {
    std::vector<uint8_t> bytes;
    // The value transfer returns: the packet length for a queued packet, or the negative error
    // code for an error entry.
    int result = 0;
  };
  void queueStatus(std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The packet's own length is the read result, so an empty packet reads 0 bytes and {1} reads 1
    // byte.
    const int n = static_cast<int>(bytes.size());
    statuses_.push_back({std::move(bytes), n});
  }
  void queueStatusError(int result) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An error entry has no bytes, and transfer returns the error before any copy.
    statuses_.push_back({{}, result});
  }
  void queueImageResult(int result) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each queued result is used by one bulk read, in order. Once the queue is empty, reads return
    // the full kImageReadBytes.
    imageResults_.push_back(result);
  }
  void failControls() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stays set, so from now on every control transfer fails with kIoError.
    failControls_ = true;
  }
  // A status read after the script ran out: the driver has finished the
  // last packet's steps.
  bool done() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only reads made after the script is exhausted count here. A driver that stops polling leaves
    // this false, and capture()'s waitUntil then fails.
    return idleReads_ > 0;
  }
  static std::vector<uint8_t> packedImage() {
    std::vector<uint8_t> bytes(kImageReadBytes, 0);
    // Starting at 256 keeps the header zero. The pattern is fixed, so expectedImage rebuilds
    // exactly these bytes. For k = 256: (256 * 37) ^ (256 >> 5) = 9472 ^ 8 = 9480, stored as its
    // low byte 8.
    for (int k = 256; k < kImageReadBytes; ++k) {
      bytes[static_cast<size_t>(k)] = static_cast<uint8_t>((k * 37) ^ (k >> 5));
    }
    return bytes;
  }
  // Dispatches on the transfer kind only; the endpoint and any outgoing data are ignored.
  int transfer(fakeusb::Kind kind, int, const uint8_t*, uint8_t* in, int size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind == fakeusb::Kind::InterruptRead) {
      if (statuses_.empty()) {
        // Reports kTimeout instead of blocking, so the driver goes on polling and done() becomes
        // true.
        ++idleReads_;
        return fakeusb::kTimeout;
      }
      // Copied before pop_front, because a reference to the front would dangle after the pop.
      const Status s = statuses_.front();
      statuses_.pop_front();
      if (s.result < 0) return s.result;
      // An empty packet copies nothing and returns 0.
      if (!s.bytes.empty()) std::memcpy(in, s.bytes.data(), s.bytes.size());
      return s.result;
    }
    if (kind == fakeusb::Kind::BulkRead) {
      int result = kImageReadBytes;
      if (!imageResults_.empty()) {
        result = imageResults_.front();
        imageResults_.pop_front();
      }
      if (result < 0) return result;
      const std::vector<uint8_t> image = packedImage();
      // A short result truncates the copy. A queued 1000 copies only the first 1000 bytes, and a
      // result larger than the buffer is clipped to size.
      const int n = result < size ? result : size;
      std::memcpy(in, image.data(), static_cast<size_t>(n));
      return n;
    }
    // Any other transfer kind is answered with a protocol error.
    return fakeusb::kProtocolError;
  }
  int control(int requestType, int, int, const uint8_t*, uint8_t* in, int size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once failControls was called, every control request fails, whatever it asks.
    if (failControls_) return fakeusb::kIoError;
    // Requests with the USB direction bit 0x80 set (device to host) get a zeroed buffer. Every
    // successful control request reports its full size as transferred.
    if ((requestType & 0x80) != 0) std::memset(in, 0, static_cast<size_t>(size));
    return size;
  }

 private:
  std::mutex mutex_;
  std::deque<Status> statuses_;
  int idleReads_ = 0;
  std::deque<int> imageResults_;
  bool failControls_ = false;
};

// Rebuilds the image the driver should deliver. It unpacks the 28520 bytes after the header in
// place into a 230 x 248 buffer, then resamples that to 310 x 400 with the same fixed
// coefficients.
std::vector<uint8_t> expectedImage() {
  std::vector<uint8_t> raw = Uru2000Simulator::packedImage();
  // 230 * 248 = 57040 pixels, twice the 28520 packed bytes, so the buffer grows to 256 + 57040 =
  // 57296.
  raw.resize(256 + 230 * 248);  // room for the unpacked pixels
  RdSensorURU2000::unpackPixels(raw.data() + 256, 28520);
  const float p[8] = {0.0072f, 0.876f, -16.8298f, -1.1676f, 0.1356f, 284.0651f, 0.0f, 0.0009f};
  std::vector<uint8_t> out(310 * 400);
  dpms::resampleImage(raw.data() + 256, 230, 248, out.data(), 310, 400, p, 1.0f);
  return out;
}

// Each test gets a fresh fake device with the simulator attached and an opened RdSensorURU2000 on
// it.
class Uru2000Driver : public FakeUsbTest {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    fakeusb::DeviceSpec spec = fakeusb::bulkDevice(0x05ba, 0x0002, 3);
    // Two IN endpoints (direction bit 0x80): 0x83 with USB transfer type 3 (interrupt) and 0x82
    // with type 2 (bulk), matching the simulator's InterruptRead and BulkRead cases.
    spec.interfaces[0].altSettings[0].endpoints = {fakeusb::EndpointSpec{0x83, 3, 8},
                                                   fakeusb::EndpointSpec{0x82, 2, 64}};
    key_ = fakeusb::plug(spec);
    sim_ = std::make_shared<Uru2000Simulator>();
    // The model is attached before the sensor opens the device, so every transfer the sensor makes
    // reaches the simulator.
    fakeusb::setModel(key_, sim_);
    sensor_ = std::make_unique<RdSensorURU2000>(openDevice(0x05ba, 0x0002), "DPMS000123",
                                                "SN0001234", 0);
  }
  // Runs the capture until the status script is played.
  void capture() {
    ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
    // If done() never comes, only this expectation fails. stopCapture still runs, so the capture
    // thread is always stopped.
    EXPECT_TRUE(waitUntil([&] { return sim_->done(); }));
    ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  }
  int key_ = 0;
  std::shared_ptr<Uru2000Simulator> sim_;
  std::unique_ptr<RdSensorURU2000> sensor_;
};

TEST_F(Uru2000Driver, FingerStateAndImagesFollowTheStatusPackets) {
  // A status starting with 2 gives the finger state from its second byte: 1 raises RD_FINGER_DOWN,
  // and 0 later raises RD_FINGER_UP.
  sim_->queueStatus({2, 1});
  sim_->queueStatus({2, 1});  // still down: nothing
  sim_->queueStatus({1});     // one byte: ignored
  // A status starting with 1 announces an image. The finger is already down, so only the image
  // event (code 0, events[1]) follows.
  sim_->queueStatus({1, 0, 0, 0, 0, 0, 0, 0});
  sim_->queueStatus({2, 0});
  sim_->queueStatus({});      // empty: ignored, not a finger
  sim_->queueStatus({1, 0});  // no finger down: wrapped in 11 and 10
  capture();
  // Traced: {2,1} down, repeat and {1} nothing, 8-byte {1,...} image, {2,0} up, {} nothing, {1,0}
  // down, image and up.
  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(eventCodes(events), (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP, RD_FINGER_DOWN,
                                                  0, RD_FINGER_UP}));
  const std::vector<uint8_t> expected = expectedImage();
  // Indices 1 and 4 are the two image events (code 0) in the expected code list.
  for (int i : {1, 4}) {
    EXPECT_EQ(events[i].width, 310);
    EXPECT_EQ(events[i].height, 400);
    EXPECT_EQ(events[i].resX, 500);
    EXPECT_EQ(events[i].resY, 500);
    EXPECT_EQ(events[i].pixels, expected);
  }
  // A normal run leaves the sensor reporting the reader present.
  EXPECT_TRUE(sensor_->isPresent());
}

// Two image announcements. The first bulk read times out, and the second returns 1000 of the 28776
// bytes.
TEST_F(Uru2000Driver, ImageReadsThatTimeOutOrFallShortDeliverNothing) {
  sim_->queueImageResult(fakeusb::kTimeout);
  sim_->queueImageResult(1000);
  sim_->queueStatus({1, 0});
  sim_->queueStatus({1, 0});
  capture();
  // No finger-down and finger-up pair appears either, so the wrapping comes only around an image
  // that was actually delivered.
  EXPECT_TRUE(Recorder::instance().events().empty());
  EXPECT_TRUE(sensor_->isPresent());
}

// A failing status read makes the capture give up, which shows as isPresent() turning false.
// Failing control requests during set-up do the same.
TEST_F(Uru2000Driver, ReadErrorsAndFailedSetUpGiveUp) {
  sim_->queueStatusError(fakeusb::kIoError);
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->isPresent(); }));
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);

  // Idle again, the reader answers: present. A failed set-up gives up.
  EXPECT_TRUE(sensor_->isPresent());
  // From here every control request fails, including those the next startCapture makes.
  sim_->failControls();
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  // startCapture itself still returns RD_CAP_OK; the failure only shows as the reader no longer
  // being present.
  EXPECT_TRUE(waitUntil([&] { return !sensor_->isPresent(); }));
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  EXPECT_TRUE(Recorder::instance().events().empty());
}

}  // namespace
}  // namespace plugintest
