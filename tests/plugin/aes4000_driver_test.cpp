// The AES4000 driver against a simulated reader: the register program, the
// half-turned and inverted 96 x 96 image, time-outs, short packets, a silent
// reader and the capture loop.
#include <thread>

#include "aes4000/sensor_aes4000.h"
#include "support/aes4000_simulator.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

constexpr uint16_t kAes4000Product = 0x5500;

// The acquisition program's writes as the reader's documentation lists them.
const char* const kProgramWrites[] = {
    "80:01",
    "80:00",
    "81:00 80:00",
    "80:02",
    "80:00",
    "80:04",
    "80:00",
    "81:00",
    "80:00 81:00 82:04 83:13 84:07 85:3d 86:03 87:01 88:02 89:02 8a:33 8b:33 8c:0f 8d:04 8e:23 "
    "8f:07",
    "90:00 91:1c 92:08 93:00 94:05 95:00 96:18 97:04 98:28 99:00 9a:0b 9b:00 9c:00 9d:09 9e:53 "
    "9f:6b",
    "80:00 81:00",
    "81:04",
    "81:00",
};

class Aes4000Driver : public FakeUsbTest {
 protected:
  // Every test gets a simulated reader plugged as device 5 and a driver opened on it with the ids
  // "Au40005" and "5".
  void SetUp() override {
    FakeUsbTest::SetUp();
    sim_ = plugAes4000(5, &key_);
    sensor_ =
        std::make_unique<RdSensorAES4000>(openDevice(kAesVendor, kAes4000Product), "Au40005", "5");
  }
  int key_ = 0;
  std::shared_ptr<Aes4000Simulator> sim_;
  std::unique_ptr<RdSensorAES4000> sensor_;
};

TEST_F(Aes4000Driver, ImageIsUnpackedHalfTurnedAndInverted) {
  // The 96 x 96 size holds before any capture as well as after one.
  EXPECT_EQ(sensor_->imageWidth(), 96);
  EXPECT_EQ(sensor_->imageHeight(), 96);
  Aes4000Reply reply;
  reply.seed = 7;
  sim_->queue(reply);
  ASSERT_EQ(sensor_->captureImage(), 0);
  EXPECT_EQ(imageOf(*sensor_), Aes4000Simulator::expectedImage(7));
  EXPECT_EQ(sensor_->imageWidth(), 96);
  EXPECT_EQ(sensor_->imageHeight(), 96);

  std::vector<std::vector<uint8_t>> expected;
  for (const char* write : kProgramWrites) expected.push_back(parsePairs(write));
  EXPECT_EQ(acceptedWrites(key_), expected);
}

TEST_F(Aes4000Driver, BandsOf0x77GiveThreeEverywhere) {
  Aes4000Reply reply;
  // A uniform fill must come out uniform. With 0x77 every pixel is 3 after unpacking, turning and
  // inverting.
  reply.fill = 0x77;
  sim_->queue(reply);
  ASSERT_EQ(sensor_->captureImage(), 0);
  EXPECT_EQ(imageOf(*sensor_), std::vector<uint8_t>(96 * 96, 3));
}

TEST_F(Aes4000Driver, TimedOutReadsAreRepeated) {
  Aes4000Reply reply;
  // Two timed-out reads then a good one: three reads in all, and the image still matches the seed.
  reply.timeouts = 2;
  reply.seed = 9;
  sim_->queue(reply);
  ASSERT_EQ(sensor_->captureImage(), 0);
  EXPECT_EQ(sim_->reads(), 3);
  EXPECT_EQ(imageOf(*sensor_), Aes4000Simulator::expectedImage(9));
}

TEST_F(Aes4000Driver, ShortPacketIsNoImageAndLeavesTheBufferBlank) {
  Aes4000Reply image;
  image.seed = 4;
  // A good capture first, so the zero check shows that a short packet clears what was there
  // before.
  sim_->queue(image);
  ASSERT_EQ(sensor_->captureImage(), 0);
  Aes4000Reply shortReply;
  shortReply.seed = 4;
  // 4696 bytes is less than a full image reply, so it gives RD_CAP_SHORT_TRANSFER.
  shortReply.bytes = 4696;
  sim_->queue(shortReply);
  EXPECT_EQ(sensor_->captureImage(), RD_CAP_SHORT_TRANSFER);
  EXPECT_EQ(imageOf(*sensor_), std::vector<uint8_t>(96 * 96, 0));
}

TEST_F(Aes4000Driver, SilentReaderGivesUpAfterBoundedRetries) {
  sim_->setSilent(true);
  // A silent reader is read six times before the timeout is returned. After unplugging, the device
  // error comes back instead.
  EXPECT_EQ(sensor_->captureImage(), fakeusb::kTimeout);
  EXPECT_EQ(sim_->reads(), 6);
  fakeusb::unplug(key_);
  EXPECT_EQ(sensor_->captureImage(), fakeusb::kNoDevice);
}

TEST_F(Aes4000Driver, SilentReaderIsStoppedWithoutTheRemainingRetries) {
  // The first read is kept until the stop has been asked for; the driver
  // must then give up instead of going through its retries.
  sim_->setSilent(true);
  sim_->holdReads(true);
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  // The first read is held in flight, so the stop is asked for while the driver is still waiting
  // on it.
  ASSERT_TRUE(sim_->waitForReads(1));
  int stopResult = RD_CAP_FAILED;
  std::thread stopper([&] { stopResult = sensor_->stopCapture(); });
  // running() turning false shows the stop was seen before the held read is released.
  EXPECT_TRUE(waitUntil([&] { return !sensor_->running(); }));
  const int readsAtStop = sim_->reads();
  sim_->holdReads(false);
  stopper.join();
  EXPECT_EQ(stopResult, RD_CAP_OK);
  EXPECT_EQ(readsAtStop, 1);
  EXPECT_EQ(sim_->reads(), readsAtStop) << "reads begun after the stop was asked for";
  // A stop is not a failure: the driver stays alive, and no finger event was sent.
  EXPECT_TRUE(sensor_->alive());
  EXPECT_TRUE(Recorder::instance().events().empty());
}

TEST_F(Aes4000Driver, CaptureLoopReportsTheFingerAt250Dpi) {
  Aes4000Reply reply;
  reply.seed = 12;
  // One image reply, then blank reads, give exactly one down, image and up.
  sim_->queue(reply);  // later reads see a blank sensor
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(
      Recorder::instance().waitFor([](const std::vector<Event>& e) { return e.size() >= 3; }));
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(eventCodes(events), (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  EXPECT_EQ(events[1].id, "Au40005");
  EXPECT_EQ(events[1].width, 96);
  EXPECT_EQ(events[1].height, 96);
  // This reader reports 250 dpi in both axes, half the AES2501's 500.
  EXPECT_EQ(events[1].resX, 250);
  EXPECT_EQ(events[1].resY, 250);
  EXPECT_EQ(events[1].pixels, Aes4000Simulator::expectedImage(12));
  for (const fakeusb::Record& r : fakeusb::transcript(key_)) EXPECT_EQ(r.usbMutexHeld, 1);
}

TEST_F(Aes4000Driver, NothingToStitch) {
  uint8_t frame[16] = {1};
  uint32_t error = 77;
  // With fixed 96 x 96 images there is nothing to stitch. Both calls return 0 and leave the error
  // untouched at 77.
  EXPECT_EQ(sensor_->bestOffset(frame, frame, &error), 0);
  EXPECT_EQ(sensor_->stitchFrames(frame, frame, 1, false, &error), 0);
  EXPECT_EQ(error, 77u);
}

}  // namespace
}  // namespace plugintest
