// The Hlv driver against a simulated scanner, models 0 (64-byte packets) and
// 1 (512-byte packets, 10240 leading bytes per reply, replies in pieces):
// finger, image and lift events, the image's flip and inversion, the request
// bytes and option, resent requests, the bounded probe and failures.
#include "hlv/sensor_hlv.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "hlv/capture_hlv.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;

class HlvSimulator : public fakeusb::DeviceModel {
 public:
  HlvSimulator(int extra, int piece) : extra_(extra), piece_(piece) {}

  void queueFrames(const std::vector<bool>& fingers) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.insert(frames_.end(), fingers.begin(), fingers.end());
  }
  void timeOutRequestWrites(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    requestTimeouts_ = count;
  }
  void silenceProbe() {
    std::lock_guard<std::mutex> lock(mutex_);
    silentProbe_ = true;
  }
  void failReads() {
    std::lock_guard<std::mutex> lock(mutex_);
    failReads_ = true;
  }
  int framesLeft() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(frames_.size());
  }
  // Every command written, in order.
  std::vector<std::vector<uint8_t>> commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  int probeWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    return probes_;
  }

  static std::vector<uint8_t> fingerPixels() {
    std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        p[static_cast<size_t>(y) * kWidth + x] =
            static_cast<uint8_t>(((x + y) / 4) % 2 == 0 ? 20 + y % 9 : 220 - x % 11);
      }
    }
    return p;
  }

  int transfer(fakeusb::Kind kind, int, const uint8_t* out, uint8_t* in, int size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind == fakeusb::Kind::BulkWrite) {
      if (out[0] == 0x6A && requestTimeouts_ > 0) {
        --requestTimeouts_;
        commands_.emplace_back(out, out + size);
        return fakeusb::kTimeout;
      }
      commands_.emplace_back(out, out + size);
      if (out[0] == 0xE0) ++probes_;
      startReply(out[0]);
      return size;
    }
    if (kind != fakeusb::Kind::BulkRead) return fakeusb::kProtocolError;
    if (failReads_) return fakeusb::kIoError;
    if (pending_.empty()) return fakeusb::kTimeout;
    int n = static_cast<int>(pending_.size()) - sent_;
    if (n > piece_) n = piece_;
    if (n > size) n = size;
    std::memcpy(in, pending_.data() + sent_, static_cast<size_t>(n));
    sent_ += n;
    if (sent_ == static_cast<int>(pending_.size())) pending_.clear();
    return n;
  }

 private:
  void startReply(uint8_t command) {
    pending_.clear();
    sent_ = 0;
    if (command == 0xE0) {
      if (!silentProbe_) pending_.assign(64, 0x11);
    } else if (command == 0x6C || command == 0x50) {
      pending_.assign(512, 0x22);
    } else if (command == 0xFE || command == 0x6A) {
      bool finger = false;
      if (command == 0x6A && !frames_.empty()) {
        finger = frames_.front();
        frames_.pop_front();
      }
      pending_.assign(static_cast<size_t>(extra_), 0x77);
      if (finger) {
        const std::vector<uint8_t> p = fingerPixels();
        pending_.insert(pending_.end(), p.begin(), p.end());
      } else {
        pending_.insert(pending_.end(), static_cast<size_t>(kWidth) * kHeight, 200);
      }
    }
  }

  std::mutex mutex_;
  const int extra_;
  const int piece_;
  std::deque<bool> frames_;
  std::vector<uint8_t> pending_;
  int sent_ = 0;
  int requestTimeouts_ = 0;
  int probes_ = 0;
  bool silentProbe_ = false;
  bool failReads_ = false;
  std::vector<std::vector<uint8_t>> commands_;
};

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
    spec.interfaces[0].altSettings[0].endpoints = {fakeusb::EndpointSpec{0x01, 2, m.packetSize},
                                                   fakeusb::EndpointSpec{0x82, 2, m.packetSize}};
    key_ = fakeusb::plug(spec);
    // Replies come in pieces of at most 50000 bytes.
    sim_ = std::make_shared<HlvSimulator>(m.extra, 50000);
    fakeusb::setModel(key_, sim_);
    sensor_ = std::make_unique<RdSensorHlv>(openDevice(0x1491, m.product), "Hlvn0007", "7",
                                            m.model);
  }
  void captureAllFrames() {
    ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
    waitFor([&] { return sim_->framesLeft() == 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the last frame's report
    ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  }
  static void waitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  int key_ = 0;
  std::shared_ptr<HlvSimulator> sim_;
  std::unique_ptr<RdSensorHlv> sensor_;
};

TEST_P(HlvDriver, FingerOnFirstFrameImageOnSecondLiftOnBlank) {
  const HlvModel m = GetParam();
  EXPECT_EQ(sensor_->bigPackets(), m.packetSize == 512);
  EXPECT_EQ(sensor_->extraBytes(), m.extra);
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
  sim_->timeOutRequestWrites(2);
  sim_->queueFrames({false, false});
  captureAllFrames();
  const std::vector<std::vector<uint8_t>> commands = sim_->commands();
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
  waitFor([&] { return !sensor_->isPresent(); });
  EXPECT_FALSE(sensor_->isPresent());
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  EXPECT_EQ(sim_->probeWrites(), 10);

  sim_->failReads();
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  waitFor([&] { return !sensor_->isPresent(); });
  EXPECT_FALSE(sensor_->isPresent());
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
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
                           return "Model" + std::to_string(info.param.model);
                         });

using CaptureHlv = FakeUsbTest;

TEST_F(CaptureHlv, ScannersGetHexadecimalIdsAndTheirNumberAsText) {
  fakeusb::DeviceSpec spec = fakeusb::bulkDevice(0x1491, 0x0088, 0x1B);
  fakeusb::plug(spec);
  RdCaptureHlv capture;
  EXPECT_STREQ(capture.getName(), "Hlvn");
  ASSERT_EQ(capture.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "Hlvn001B", RD_SENSOR_PLUG) == 1; },
      std::chrono::milliseconds(4000)));
  const char* info = nullptr;
  EXPECT_EQ(capture.getSensorInfo("Hlvn001B", &info), RD_CAP_OK);
  EXPECT_STREQ(info, "27");
  EXPECT_EQ(capture.setSensorOption("Hlvn001B", 9), RD_CAP_OK);
  unsigned char option = 0;
  EXPECT_EQ(capture.getSensorOption("Hlvn001B", &option), RD_CAP_OK);
  EXPECT_EQ(option, 9);
  EXPECT_EQ(capture.finalize(), RD_CAP_OK);
}

}  // namespace
}  // namespace plugintest
