// The AES1610 driver against a simulated reader: register programs, frame
// counts, the stitched image in both swipe directions and the capture loop.
#include "aes1610/sensor_aes1610.h"
#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

// The start program as the reader's documentation lists it.
const char* const kStartProgramText =
    "80:01 80:12 84:01 85:00 89:64 8a:00 8b:0e 8c:90 be:23 29:06 "
    "2a:35 96:00 98:03 99:00 9c:a5 9d:40 9e:c6 9f:8e a2:50 a3:f0 "
    "ad:08 bd:4f af:54 b1:08 b5:ab 1b:2d b6:4e b8:70 2b:b3 2c:5d "
    "2d:98 2e:b0 2f:20 a2:d0 1d:21 1e:be 1c:00 1d:30 1e:29 1c:01 "
    "1d:00 1e:9e 1c:02 1d:30 1e:bb 1c:03 1d:00 1e:9d 1c:04 1d:22 "
    "1e:ff 1c:05 1d:1b 1e:4e 1c:06 1d:16 1e:28 1c:07 1d:22 1e:ff "
    "1c:08 1d:15 1e:f1 1c:09 1d:30 1e:d5 1c:0a 1d:00 1e:9e 1c:0b "
    "1d:17 1e:9d 1c:0c 1d:28 1e:d7 1c:0d 1d:17 1e:d7 1c:0e 1d:0a "
    "1e:cb 1c:0f 1d:24 1e:14 1c:10 1d:17 1e:85 1c:11 1d:15 1e:71 "
    "1c:12 1d:2b 1e:36 1c:13 1d:12 1e:06 1c:14 1d:30 1e:97 1c:15 "
    "1d:21 1e:32 1c:16 1d:06 1e:e6 1c:17 1d:16 1e:06 1c:18 1d:30 "
    "1e:01 1c:19 1d:21 1e:37 1c:1a 1d:00 1e:08 1c:1b 1d:80 1e:d5 "
    "a2:50 a2:50 81:01";

// Each test plugs simulated reader number 7. key_ is its fake USB handle, used for scripting
// transfers and reading transcripts. The sensor is opened with id "Au16107" and information text
// "7".
class Aes1610Driver : public FakeUsbTest {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    sim_ = plugAes1610(7, &key_);
    sensor_ =
        std::make_unique<RdSensorAES1610>(openDevice(kAesVendor, kAes1610Product), "Au16107", "7");
  }
  int key_ = 0;
  std::shared_ptr<Aes1610Simulator> sim_;
  std::unique_ptr<RdSensorAES1610> sensor_;
};

// With no swipe queued, the reader is empty. The capture reads 104 frames, and since every shift
// is 0 it keeps only the first 8-row frame, all white (255).
TEST_F(Aes1610Driver, BlankCaptureSendsTheProgramsAndReads104Frames) {
  ASSERT_EQ(sensor_->captureImage(), 0);
  EXPECT_EQ(sim_->framesPerCapture(), std::vector<int>{104});
  EXPECT_EQ(sensor_->imageHeight(), 8);  // every shift 0
  EXPECT_EQ(sensor_->imageWidth(), 128);
  EXPECT_EQ(imageOf(*sensor_), std::vector<uint8_t>(128 * 8, 255));

  const std::vector<std::vector<uint8_t>> sent = acceptedWrites(key_);
  // The writes are 8 carrying the start program, then 50 more, then one final write.
  ASSERT_EQ(sent.size(), 8u + 50u + 1u);
  std::vector<uint8_t> start;
  for (int i = 0; i < 8; ++i) {
    // The start program is split into seven 32-byte writes and a last 22-byte write. Joined
    // together, they must equal the documented program.
    EXPECT_EQ(sent[i].size(), i < 7 ? 32u : 22u) << i;
    start.insert(start.end(), sent[i].begin(), sent[i].end());
  }
  EXPECT_EQ(start, parsePairs(kStartProgramText));
  // The first write after the start program, and the final 81:00, are checked byte for byte.
  EXPECT_EQ(sent[8], parsePairs("be:23 29:06 2a:35 bd:4f ff:00"));
  EXPECT_EQ(sent.back(), parsePairs("81:00"));
}

// fingerStrips -1 keeps the finger on the reader indefinitely, so the capture must end at its
// 350-frame limit.
TEST_F(Aes1610Driver, EndlessFingerStopsAt350Frames) {
  Swipe swipe;
  swipe.fingerStrips = -1;
  swipe.frames = 350;
  sim_->queue(swipe);
  ASSERT_EQ(sensor_->captureImage(), 0);
  EXPECT_EQ(sim_->framesPerCapture(), std::vector<int>{350});
}

TEST_F(Aes1610Driver, FingerStripsDelayTheEnd) {
  Swipe swipe;
  swipe.fingerStrips = 10;
  sim_->queue(swipe);
  ASSERT_EQ(sensor_->captureImage(), 0);
  // Each finger strip delays the end by 2 frames, so 10 strips give 104 + 20 = 124 frames.
  EXPECT_EQ(sim_->framesPerCapture(), std::vector<int>{104 + 2 * 10});
}

TEST_F(Aes1610Driver, StitchedImageInBothSwipeDirections) {
  for (bool downward : {true, false}) {
    Swipe swipe;
    swipe.finger = true;
    swipe.downward = downward;
    swipe.shift = 2;
    swipe.frames = 104;
    swipe.seed = downward ? 11 : 12;
    sim_->queue(swipe);
    ASSERT_EQ(sensor_->captureImage(), 0);
    int height = 0;
    const std::vector<uint8_t> expected = Aes1610Simulator::expectedImage(swipe, &height);
    // The first frame gives 8 rows and each of the other 103 frames adds shift rows: 8 + 103 × 2 =
    // 214.
    EXPECT_EQ(height, 8 + 103 * 2);
    EXPECT_EQ(sensor_->imageHeight(), height) << downward;
    EXPECT_EQ(imageOf(*sensor_), expected) << downward;
  }
}

TEST_F(Aes1610Driver, TransferFailuresEndTheCaptureWithTheirCode) {
  const auto startProgram = [this] {
    // Accepts the eight start-program writes to endpoint 2, so the next scripted transfer is the
    // first frame read.
    for (int i = 0; i < 8; ++i) fakeusb::script(key_, {fakeusb::Kind::BulkWrite, 2, {}, {}, {}});
  };
  startProgram();
  // The first read on endpoint 0x81 times out, and the capture returns that timeout code.
  fakeusb::script(key_, {fakeusb::Kind::BulkRead, 0x81, {}, {}, fakeusb::kTimeout});
  EXPECT_EQ(sensor_->captureImage(), fakeusb::kTimeout);
  startProgram();
  // A read scripted to return 600 zero bytes must end the capture as a short transfer.
  fakeusb::script(key_, {fakeusb::Kind::BulkRead, 0x81, {}, std::vector<uint8_t>(600, 0), {}});
  EXPECT_EQ(sensor_->captureImage(), RD_CAP_SHORT_TRANSFER);
  // A write scripted with 30 as its result also ends the capture as a short transfer.
  fakeusb::script(key_, {fakeusb::Kind::BulkWrite, 2, {}, {}, 30});
  EXPECT_EQ(sensor_->captureImage(), RD_CAP_SHORT_TRANSFER);
  // No transfer went beyond what was scripted. After unplugging, capture reports the missing
  // device.
  EXPECT_EQ(fakeusb::counters(key_).unexpected, 0);
  fakeusb::unplug(key_);
  EXPECT_EQ(sensor_->captureImage(), fakeusb::kNoDevice);
}

// The loop must report exactly finger down, one image with code 0, then finger up. The image is
// the swipe with shift 1, so it is 8 + 103 rows high at 500 by 500.
TEST_F(Aes1610Driver, CaptureLoopReportsFingerImageAndLift) {
  Swipe swipe;
  swipe.finger = true;
  swipe.shift = 1;
  swipe.downward = false;
  sim_->queue(swipe);  // later captures see an empty reader
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(
      Recorder::instance().waitFor([](const std::vector<Event>& e) { return e.size() >= 3; }));
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(eventCodes(events), (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  int height = 0;
  const std::vector<uint8_t> expected = Aes1610Simulator::expectedImage(swipe, &height);
  EXPECT_EQ(events[1].id, "Au16107");
  EXPECT_EQ(events[1].width, 128);
  EXPECT_EQ(events[1].height, 8 + 103);
  EXPECT_EQ(events[1].resX, 500);
  EXPECT_EQ(events[1].resY, 500);
  EXPECT_EQ(events[1].pixels, expected);
  // Set-up, captures and shutdown all went out under usbMutex but the last
  // program, which runs after the loop.
  const std::vector<fakeusb::Record> records = fakeusb::transcript(key_);
  ASSERT_FALSE(records.empty());
  // The first transfer of the loop is 82:00 under usbMutex. The last is ff:00, sent with the mutex
  // not held.
  EXPECT_EQ(records.front().bytes, parsePairs("82:00"));
  EXPECT_EQ(records.front().usbMutexHeld, 1);
  EXPECT_EQ(records.back().bytes, parsePairs("ff:00"));
  EXPECT_EQ(records.back().usbMutexHeld, 0);
}

// The simulator refuses 82:00, yet startCapture still returns OK. The loop then clears alive, the
// reader reads as absent, only ff:00 is sent, and no event reaches the callbacks.
TEST_F(Aes1610Driver, FailedSetUpClearsAliveAndShutsTheReaderDown) {
  sim_->failInit(true);
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->alive(); }));
  EXPECT_FALSE(sensor_->isPresent());
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  const std::vector<std::vector<uint8_t>> sent = acceptedWrites(key_);
  ASSERT_EQ(sent.size(), 1u);  // the refused 82:00 is not recorded as sent
  EXPECT_EQ(sent[0], parsePairs("ff:00"));
  EXPECT_TRUE(Recorder::instance().events().empty());
}

// The information text is the device number given when the sensor was opened.
TEST_F(Aes1610Driver, InformationTextIsTheDeviceNumber) {
  const char* text = nullptr;
  EXPECT_EQ(sensor_->getSensorInfo(&text), RD_CAP_OK);
  EXPECT_STREQ(text, "7");
}

}  // namespace
}  // namespace plugintest
