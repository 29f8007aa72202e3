// The UpekTC driver against a simulated reader: the start-up sequence, image
// transfers and the capture loop's events.
#include <map>

#include "support/driver_helpers.h"
#include "support/plugin_fixture.h"
#include "support/upektc_simulator.h"
#include "support/usb_helpers.h"
#include "upektc/capture_upektc.h"
#include "upektc/sensor_upektc.h"

namespace plugintest {
namespace {

// The command class of each start-up step, as the reader expects them.
std::vector<uint8_t> expectedClasses() {
  // Keyed by step, so the map's order gives the classes of steps 1 to 53 in order. The six groups
  // hold 17, 2, 2, 15, 1 and 16 steps, 53 in all. A step left out or listed twice yields fewer
  // than the 53 classes the test compares.
  std::map<int, uint8_t> byStep;
  for (int s : {1, 3, 8, 9, 16, 18, 22, 23, 25, 26, 28, 30, 33, 35, 37, 49, 53}) byStep[s] = 0x03;
  for (int s : {14, 15}) byStep[s] = 0x07;
  for (int s : {29, 34}) byStep[s] = 0x08;
  for (int s : {2, 4, 6, 7, 10, 17, 19, 20, 21, 24, 27, 31, 36, 48, 52}) byStep[s] = 0x82;
  byStep[32] = 0x84;
  for (int s : {5, 11, 12, 13, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 50, 51}) byStep[s] = 0x8B;
  std::vector<uint8_t> classes;
  for (const auto& entry : byStep) classes.push_back(entry.second);
  return classes;
}

class UpekTcDriver : public FakeUsbTest {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    // Device number 7 names the reader UpTC7 with info 7; key_ picks out this device's transcript.
    sim_ = plugUpekTc(7, &key_);
    sensor_ = std::make_unique<RdSensorUpekTC>(
        openDevice(RdSensorUpekTC::kVendor, RdSensorUpekTC::kProduct), "UpTC7", "7");
  }
  // Filters this device's transcript by kind and keeps the order the transfers ran in.
  std::vector<fakeusb::Record> records(fakeusb::Kind kind) {
    std::vector<fakeusb::Record> out;
    for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
      if (r.kind == kind) out.push_back(r);
    }
    return out;
  }
  // Starts capture and waits for count events.
  std::vector<Event> capture(size_t count) { return captureEvents(sensor_.get(), count); }
  int key_ = 0;
  std::shared_ptr<UpekTcSimulator> sim_;
  std::unique_ptr<RdSensorUpekTC> sensor_;
};

TEST_F(UpekTcDriver, StartUpSendsEachStepsClassAndReadsItsReply) {
  ASSERT_EQ(sensor_->initDevice(), 0);
  const std::vector<fakeusb::Record> writes = records(fakeusb::Kind::BulkWrite);
  ASSERT_EQ(writes.size(), 53u);
  std::vector<uint8_t> classes;
  for (const fakeusb::Record& w : writes) {
    EXPECT_EQ(w.endpoint, 3);
    ASSERT_EQ(w.bytes.size(), 64u);
    classes.push_back(w.bytes[0]);
  }
  EXPECT_EQ(classes, expectedClasses());
  EXPECT_EQ(std::vector<uint8_t>(writes[0].bytes.begin(), writes[0].bytes.begin() + 8),
            (std::vector<uint8_t>{0x03, 0x00, 0x00, 0x00, 0x02, 0xFE, 0x00, 0x01}));
  EXPECT_EQ(std::vector<uint8_t>(writes[1].bytes.begin(), writes[1].bytes.begin() + 8),
            (std::vector<uint8_t>{0x82, 0x00, 0x00, 0x00, 0x01, 0xF7, 0x00, 0x00}));
  EXPECT_EQ(std::vector<uint8_t>(writes[52].bytes.begin(), writes[52].bytes.begin() + 8),
            (std::vector<uint8_t>{0x03, 0x00, 0x00, 0x00, 0x02, 0xFB, 0x0F, 0x00}));
  // One block goes out at steps 6, 7, 10, 17, 27 and 36.
  for (int step : {7, 10, 17, 27, 36}) EXPECT_EQ(writes[step - 1].bytes, writes[5].bytes) << step;
  // Register windows of the class 0x8B blocks: address (big-endian), count.
  const std::map<int, std::pair<int, int>> windows = {
      {5, {0x0000, 58}},  {11, {0x017C, 10}}, {12, {0x03C8, 58}},
      {13, {0x0402, 6}},  {38, {0x00BC, 58}}, {46, {0x028C, 58}},
      {47, {0x02C6, 42}}, {50, {0x0110, 58}}, {51, {0x014A, 46}}};
  for (const auto& [step, window] : windows) {
    const std::vector<uint8_t>& b = writes[step - 1].bytes;
    // Bytes 2 and 3 form the address, high byte first, and byte 4 holds the count. Step 11 expects
    // b[2] 0x01, b[3] 0x7C and b[4] 10.
    EXPECT_EQ(b[2] << 8 | b[3], window.first) << step;
    EXPECT_EQ(b[4], window.second) << step;
  }
  const std::vector<fakeusb::Record> reads = records(fakeusb::Kind::BulkRead);
  // The simulator answers a read only after a class with bit 7 set: 15 steps of 0x82, 1 of 0x84
  // and 16 of 0x8B, each followed by one 64-byte read.
  EXPECT_EQ(reads.size(), 15u + 1u + 16u);
  for (const fakeusb::Record& r : reads) {
    EXPECT_EQ(r.endpoint, 0x82);
    EXPECT_EQ(r.result, 64);
  }
}

TEST_F(UpekTcDriver, ImageCommandFillsTheBufferOnlyWithAWholeImage) {
  const std::vector<uint8_t> image = upekTcFingerImage(3);
  sim_->queueImage(image);
  ASSERT_EQ(sensor_->captureImage(), 0);
  EXPECT_EQ(std::vector<uint8_t>(sensor_->image(), sensor_->image() + image.size()), image);
  // The image command is the last bulk write; its first byte 0x0E is what makes the simulator hand
  // out an image.
  const fakeusb::Record command = records(fakeusb::Kind::BulkWrite).back();
  EXPECT_EQ(std::vector<uint8_t>(command.bytes.begin(), command.bytes.begin() + 8),
            (std::vector<uint8_t>{0x0E, 0x00, 0x03, 0xA8, 0x00, 0xB6, 0xBB, 0xBB}));
  // A 1000-byte image arrives as a short transfer.
  sim_->queueImage(std::vector<uint8_t>(1000, 7));
  EXPECT_EQ(sensor_->captureImage(), RD_CAP_FAILED);
  EXPECT_EQ(sensor_->image()[0], image[0]);  // a partial image is not copied
  // A timeout on the image read fails as well.
  sim_->queueFailure(fakeusb::kTimeout);
  EXPECT_EQ(sensor_->captureImage(), RD_CAP_FAILED);
}

TEST_F(UpekTcDriver, FirstImageOfATouchIsDeliveredAfterEvent11At508Dpi) {
  const std::vector<uint8_t> first = upekTcFingerImage(1);
  // The first image matches the blank one the simulator falls back to, so no finger is seen until
  // the checker image. Once the queue is empty, blank images end the touch.
  sim_->queueImage(std::vector<uint8_t>(RdSensorUpekTC::kImageBytes, 200));
  sim_->queueImage(first);
  sim_->queueImage(upekTcFingerImage(2));  // the same touch: not delivered
  // Waits for finger down, the image and finger up.
  const std::vector<Event> events = capture(3);
  ASSERT_EQ(eventCodes(events), (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  EXPECT_EQ(events[1].id, "UpTC7");
  EXPECT_EQ(events[1].width, 208);
  EXPECT_EQ(events[1].height, 288);
  EXPECT_EQ(events[1].resX, 508);
  EXPECT_EQ(events[1].resY, 508);
  EXPECT_EQ(events[1].pixels, first);
  // The start-up and every image transfer ran under usbMutex.
  for (const fakeusb::Record& r : fakeusb::transcript(key_)) EXPECT_EQ(r.usbMutexHeld, 1);
}

TEST_F(UpekTcDriver, BlankShortOrFailedImageEndsTheTouch) {
  const std::vector<std::vector<uint8_t>> endings = {
      std::vector<uint8_t>(RdSensorUpekTC::kImageBytes, 200), std::vector<uint8_t>(4096, 0), {}};
  for (const std::vector<uint8_t>& ending : endings) {
    Recorder::instance().clear();
    sim_->queueImage(upekTcFingerImage(5));
    if (ending.empty()) {
      sim_->queueFailure(fakeusb::kIoError);
    } else {
      sim_->queueImage(ending);
    }
    sim_->queueImage(upekTcFingerImage(6));  // a new touch
    std::vector<Event> events = capture(5);
    events.resize(5);  // the second touch may end before the stop
    EXPECT_EQ(eventCodes(events),
              (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP, RD_FINGER_DOWN, 0}))
        << ending.size();
    // No ending makes the driver give up on the reader.
    EXPECT_TRUE(sensor_->alive());
  }
}

TEST_F(UpekTcDriver, FailedStartUpStepClearsAlive) {
  // Block 20 is a step of class 0x82; blocksWritten then shows that no later step was sent.
  sim_->failStep(20);
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->alive(); }));
  EXPECT_FALSE(sensor_->isPresent());
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  EXPECT_EQ(sim_->blocksWritten(), 20);
  // A reader lost during start-up reports no finger events.
  EXPECT_TRUE(Recorder::instance().events().empty());
}

TEST_F(UpekTcDriver, UnpluggedReaderIsGivenUpDuringCapture) {
  sim_->queueImage(upekTcFingerImage(1));
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  // The two events are finger down and the image, so the unplug comes while the touch is still on.
  ASSERT_TRUE(
      Recorder::instance().waitFor([](const std::vector<Event>& e) { return e.size() >= 2; }));
  fakeusb::unplug(key_);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->alive(); }));
  EXPECT_FALSE(sensor_->isPresent());
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  // The touch is still closed with finger up.
  EXPECT_EQ(eventCodes(Recorder::instance().events()),
            (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP}));
}

TEST_F(UpekTcDriver, OptionIsKeptButNotUsed) {
  unsigned char value = 0xAA;
  EXPECT_EQ(sensor_->getSensorOption(&value), RD_CAP_OK);
  // The option starts at 0, and a value of 9 comes back as it was set.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(sensor_->setSensorOption(9), RD_CAP_OK);
  EXPECT_EQ(sensor_->getSensorOption(&value), RD_CAP_OK);
  EXPECT_EQ(value, 9);
  const char* text = nullptr;
  EXPECT_EQ(sensor_->getSensorInfo(&text), RD_CAP_OK);
  EXPECT_STREQ(text, "7");
}

TEST_F(UpekTcDriver, CaptureObjectNamesReadersByDeviceNumber) {
  // Releases the fixture's sensor first, since openHandles is expected to be 0 at the end.
  sensor_.reset();
  RdCaptureUpekTC capture;
  EXPECT_STREQ(capture.getName(), "UpTC");
  ASSERT_EQ(capture.initialize(&Recorder::status), RD_CAP_OK);
  // Exactly one plug event for UpTC7: the capture object names each reader by its prefix and
  // device number.
  EXPECT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "UpTC7", RD_SENSOR_PLUG) == 1; }));
  const char* info = nullptr;
  EXPECT_EQ(capture.getSensorInfo("UpTC7", &info), RD_CAP_OK);
  EXPECT_STREQ(info, "7");
  EXPECT_EQ(capture.finalize(), RD_CAP_OK);
  // No fake handle remains open after finalize.
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
