// The Hlv driver against a simulated scanner, models 0 (64-byte packets) and
// 1 (512-byte packets, 10240 leading bytes per reply, replies in chunks):
// finger, image and lift events, the image's flip and inversion, the request
// bytes and option, resent requests, the bounded probe and failures.
#include "hlv/sensor_hlv.h"

#include <cstring>
#include <deque>
#include <mutex>

#include "hlv/capture_hlv.h"
#include "support/hlv_simulator.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;

// One instantiation: the model number given to RdSensorHlv, the USB product id, the endpoints' max
// packet size, and the extra byte count handed to the simulator.
struct HlvModel {
  int model;
  uint16_t product;
  uint16_t packetSize;
  int extra;
};

class HlvDriver : public FakeUsbTest, public ::testing::WithParamInterface<HlvModel> {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    const HlvModel m = GetParam();
    fakeusb::DeviceSpec spec = fakeusb::bulkDevice(0x1491, m.product, 7);
    // Replaces bulkDevice's endpoints with 0x01 out and 0x82 in at the model's packet size, which
    // decides bigPackets in the test below.
    spec.interfaces[0].altSettings[0].endpoints = {fakeusb::EndpointSpec{0x01, 2, m.packetSize},
                                                   fakeusb::EndpointSpec{0x82, 2, m.packetSize}};
    key_ = fakeusb::plug(spec);
    // Replies come in chunks of at most 50000 bytes.
    sim_ = std::make_shared<HlvSimulator>(m.extra, 50000);
    // The simulator is the device model, so it answers every transfer; nothing is scripted.
    fakeusb::setModel(key_, sim_);
    sensor_ = std::make_unique<RdSensorHlv>(openDevice(0x1491, m.product), "Hlvn0007", "7",
                                            m.model);
  }
  // Waits until the simulator has served a request beyond its queued frames, so every queued frame
  // has been read before capture stops.
  void captureAllFrames() {
    ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
    EXPECT_TRUE(waitUntil([&] { return sim_->requestsPastQueue() > 0; }));
    ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  }
  int key_ = 0;
  std::shared_ptr<HlvSimulator> sim_;
  std::unique_ptr<RdSensorHlv> sensor_;
};

TEST_P(HlvDriver, FingerOnFirstFrameImageOnSecondLiftOnBlank) {
  const HlvModel m = GetParam();
  EXPECT_EQ(sensor_->bigPackets(), m.packetSize == 512);
  EXPECT_EQ(sensor_->extraBytes(), m.extra);
  // Six frames trace to down on the first, the image on the second, nothing on the third, up on
  // the blank fourth, then down and up again without a second image.
  sim_->queueFrames({true, true, true, false, true, false});
  captureAllFrames();

  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(eventCodes(events), (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP, RD_FINGER_DOWN,
                                                  RD_FINGER_UP}));
  const Event& image = events[1];
  EXPECT_EQ(image.id, "Hlvn0007");
  EXPECT_EQ(image.width, kWidth);
  EXPECT_EQ(image.height, kHeight);
  EXPECT_EQ(image.resX, 500);
  EXPECT_EQ(image.resY, 500);
  // Expected image: rows flipped top to bottom and each pixel inverted, so a sent value of 10 in
  // row 0 appears as 245 in row 479.
  const std::vector<uint8_t> sent = HlvSimulator::fingerPixels();
  std::vector<uint8_t> expected(sent.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      expected[static_cast<size_t>(y) * kWidth + x] =
          static_cast<uint8_t>(255 - sent[static_cast<size_t>(kHeight - 1 - y) * kWidth + x]);
    }
  }
  EXPECT_EQ(image.pixels, expected);

  // Start-up commands by packet size, then image requests with option 180.
  const std::vector<std::vector<uint8_t>> commands = sim_->commands();
  std::vector<std::vector<uint8_t>> start = {{0xE0}};
  // Every model sends 0xE0 first; 512-byte models follow with 0x6C, 0x50 and 0xFE. All later
  // commands are image requests 0x6A 0xB4, 180 being the default option.
  if (m.packetSize == 512) start.insert(start.end(), {{0x6C}, {0x50}, {0xFE}});
  ASSERT_GT(commands.size(), start.size());
  EXPECT_EQ(std::vector<std::vector<uint8_t>>(commands.begin(), commands.begin() + start.size()),
            start);
  for (size_t i = start.size(); i < commands.size(); ++i) {
    EXPECT_EQ(commands[i], (std::vector<uint8_t>{0x6A, 0xB4}));
  }
  EXPECT_TRUE(sensor_->isPresent());
}

TEST_P(HlvDriver, OptionRidesOnRequestsAndTimedOutRequestsAreSentAgain) {
  unsigned char option = 0;
  ASSERT_EQ(sensor_->getSensorOption(&option), RD_CAP_OK);
  EXPECT_EQ(option, 180);
  ASSERT_EQ(sensor_->setSensorOption(0), RD_CAP_OK);
  // Two request writes time out and are resent; with option 0 every request, resends included,
  // carries 0x00, and two blank frames raise no events.
  sim_->timeOutRequestWrites(2);
  sim_->queueFrames({false, false});
  captureAllFrames();
  const std::vector<std::vector<uint8_t>> commands = sim_->commands();
  // Skips the start-up commands: four for 512-byte models, one otherwise.
  const size_t first = GetParam().packetSize == 512 ? 4 : 1;
  ASSERT_GE(commands.size(), first + 4);
  for (size_t i = first; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i], (std::vector<uint8_t>{0x6A, 0x00})) << i;
  }
  EXPECT_TRUE(Recorder::instance().events().empty());
}

TEST_P(HlvDriver, SilentProbeAndReadErrorsGiveUp) {
  sim_->silenceProbe();
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->isPresent(); }));
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  // A silent probe is written exactly ten times before the sensor counts as gone.
  EXPECT_EQ(sim_->probeWrites(), 10);

  sim_->failReads();
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->isPresent(); }));
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  // Every bulk transfer of both runs happened with the plug-in's usbMutex held.
  for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
    if (r.kind == fakeusb::Kind::BulkWrite || r.kind == fakeusb::Kind::BulkRead) {
      EXPECT_EQ(r.usbMutexHeld, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, HlvDriver,
                         ::testing::Values(HlvModel{0, 0x0020, 64, 0},
                                           HlvModel{1, 0x0088, 512, 10240}),
                         [](const ::testing::TestParamInfo<HlvModel>& info) {
                           // Names the instantiations Model0 and Model1.
                           return "Model" + std::to_string(info.param.model);
                         });

using CaptureHlv = FakeUsbTest;

TEST_F(CaptureHlv, ScannersGetHexadecimalIdsAndTheirNumberAsText) {
  // Device number 0x1B becomes the id Hlvn001B in hexadecimal and the sensor info 27 in decimal.
  fakeusb::DeviceSpec spec = fakeusb::bulkDevice(0x1491, 0x0088, 0x1B);
  fakeusb::plug(spec);
  RdCaptureHlv capture;
  EXPECT_STREQ(capture.getName(), "Hlvn");
  ASSERT_EQ(capture.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "Hlvn001B", RD_SENSOR_PLUG) == 1; }));
  const char* info = nullptr;
  EXPECT_EQ(capture.getSensorInfo("Hlvn001B", &info), RD_CAP_OK);
  EXPECT_STREQ(info, "27");
  // An option set through the capture object is read back unchanged.
  EXPECT_EQ(capture.setSensorOption("Hlvn001B", 9), RD_CAP_OK);
  unsigned char option = 0;
  EXPECT_EQ(capture.getSensorOption("Hlvn001B", &option), RD_CAP_OK);
  EXPECT_EQ(option, 9);
  EXPECT_EQ(capture.finalize(), RD_CAP_OK);
}

}  // namespace
}  // namespace plugintest
