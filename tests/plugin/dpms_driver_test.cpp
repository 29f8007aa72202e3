// The DPMS driver against a simulated reader: the start-up transcript with
// the table upload and the challenge answer (checked against OpenSSL), one
// report per touch with re-arming and pacing, failures and the close-down;
// the image steps; the capture object's ids from serial numbers.
#include "dpms/sensor_dpms.h"

#include <openssl/evp.h>
#include <stdlib.h>

#include <cmath>

#include "dpms/capture_dpms.h"
#include "dpms/dpms_image.h"
#include "dpms/dpms_protocol.h"
#include "dpms/dpms_reader_data.h"
#include "support/dpms_simulator.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

using Packet = DpmsSimulator::Packet;

std::vector<uint8_t> opensslAes128(const uint8_t* key, const std::vector<uint8_t>& block) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  std::vector<uint8_t> out(32);
  int length = 0;
  EVP_EncryptUpdate(ctx, out.data(), &length, block.data(), static_cast<int>(block.size()));
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(length));
  return out;
}

// One control transfer: type, request, value and the bytes written (for a
// read, the byte count only).
struct Control {
  int type;
  int request;
  int value;
  std::vector<uint8_t> bytes;
  int readBytes;
  bool operator==(const Control& o) const {
    return type == o.type && request == o.request && value == o.value && bytes == o.bytes &&
           readBytes == o.readBytes;
  }
};

std::ostream& operator<<(std::ostream& out, const Control& c) {
  return out << std::hex << c.type << "/" << c.request << "/" << c.value << " w" << std::dec
             << c.bytes.size() << " r" << c.readBytes;
}

Control readRegister(int r) { return {0xC0, 12, r, {}, 1}; }
Control writeRegister(int r, uint8_t v) { return {0x40, 12, r, {v}, 0}; }
Control readBlock(int a, int n) { return {0xC0, 4, a, {}, n}; }
Control writeBlock(int a, std::vector<uint8_t> bytes) { return {0x40, 4, a, std::move(bytes), 0}; }

std::vector<Control> controls(int key) {
  std::vector<Control> out;
  for (const fakeusb::Record& r : fakeusb::transcript(key)) {
    if (r.kind != fakeusb::Kind::Control) continue;
    const bool in = (r.requestType & 0x80) != 0;
    out.push_back({r.requestType, r.endpoint, r.value, in ? std::vector<uint8_t>() : r.bytes,
                   in ? r.result : 0});
  }
  return out;
}

std::vector<Control> expectedStartUp(int model, const std::vector<uint8_t>& answer) {
  std::vector<Control> c = {readRegister(7), readBlock(0xF0, 16), writeRegister(7, 0x81)};
  if (model == 1) {
    c.push_back(writeBlock(0x400, std::vector<uint8_t>(dpms::kDataTableB,
                                                       dpms::kDataTableB + dpms::kTableBBytes)));
  } else {
    for (int offset = 0; offset < dpms::kTableABytes; offset += 256) {
      const int n = offset + 256 <= dpms::kTableABytes ? 256 : dpms::kTableABytes - offset;
      c.push_back(writeBlock(0x100 + offset, std::vector<uint8_t>(dpms::kDataTableA + offset,
                                                                  dpms::kDataTableA + offset + n)));
    }
  }
  c.insert(c.end(), {writeRegister(7, 0x01), readBlock(0xF0, 16), readBlock(0xF0, 16),
                     readBlock(0x2010, 16), writeBlock(0x2000, answer), writeRegister(7, 0x00),
                     readRegister(7)});
  if (model >= 3) {
    for (int v : {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255}) {
      c.push_back(writeRegister(0x20, static_cast<uint8_t>(v)));
    }
  }
  c.insert(c.end(), {writeRegister(0x4E, 0x80), writeBlock(0x33, {0x00, 0x29, 0x00, 0x00, 0x00}),
                     writeRegister(0x4E, 0x12), writeRegister(0x4E, 0x10)});
  return c;
}

std::vector<Control> expectedCloseDown(int model) {
  std::vector<Control> c;
  if (model >= 3) {
    for (int v : {255, 204, 153, 102, 51, 0}) c.push_back(writeRegister(0x20, static_cast<uint8_t>(v)));
  }
  c.push_back(writeRegister(7, 0x81));
  return c;
}

struct ModelCase {
  int model;
  uint16_t vendor;
  uint16_t product;
};

class DpmsDriver : public FakeUsbTest, public ::testing::WithParamInterface<ModelCase> {
 protected:
  void plugReader(const ModelCase& m) {
    sim_ = plugDpms(m.vendor, m.product, "SN0012345X", 4, &key_);
    sensor_ = std::make_unique<RdSensorDPMS>(openDevice(m.vendor, m.product), "DPMS012345",
                                             "SN0012345X", m.model);
  }
  int key_ = 0;
  std::shared_ptr<DpmsSimulator> sim_;
  std::unique_ptr<RdSensorDPMS> sensor_;
};

TEST_P(DpmsDriver, StartUpUploadsTableAnswersChallengeAndStopRampsDown) {
  const ModelCase m = GetParam();
  unsetenv(dpms::kReaderKeySetting);
  plugReader(m);
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(waitUntil([&] {
    for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
      if (r.kind == fakeusb::Kind::InterruptRead) return true;
    }
    return false;
  }));
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);

  const std::vector<uint8_t> answer = opensslAes128(dpms::kDefaultReaderKey, sim_->challenge());
  std::vector<Control> expected = expectedStartUp(m.model, answer);
  const std::vector<Control> closing = expectedCloseDown(m.model);
  expected.insert(expected.end(), closing.begin(), closing.end());
  EXPECT_EQ(controls(key_), expected);
  for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
    if (r.kind == fakeusb::Kind::InterruptRead) {
      EXPECT_EQ(r.endpoint, 0x83);
    }
  }
  EXPECT_TRUE(Recorder::instance().events().empty());
  EXPECT_TRUE(sensor_->isPresent());
}

TEST_P(DpmsDriver, EachReArmedTouchGivesDownImageUpAndCyclesLastAQuarterSecond) {
  const ModelCase m = GetParam();
  plugReader(m);
  // Touch right after start-up: ignored. After a time-out: a finger frame.
  // Touch again without a pause: ignored. After another packet: a blank
  // frame, reported with nothing. After an empty read: a short frame,
  // dropped.
  sim_->queuePackets({Packet::Touch, Packet::Quiet, Packet::Touch, Packet::Touch, Packet::Other,
                      Packet::Touch, Packet::Empty, Packet::Touch});
  sim_->queueFrame({true, DpmsSimulator::kFrameBytes});
  sim_->queueFrame({false, DpmsSimulator::kFrameBytes});
  sim_->queueFrame({true, DpmsSimulator::kFrameBytes - 100});
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(waitUntil([&] { return sim_->cycleGaps().size() == 3; }));
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);

  EXPECT_EQ(sim_->frameReads(), 3);
  // The stopwatch counts whole milliseconds from second and microsecond
  // fields; across a second boundary the truncated microsecond difference
  // can count up to 1 ms more than passed, and the cycle sleeps that much
  // less.
  for (double gap : sim_->cycleGaps()) EXPECT_GE(gap, 249.0);
  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(eventCodes(events), (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  const Event& image = events[1];
  EXPECT_EQ(image.id, "DPMS012345");
  EXPECT_EQ(image.width, 355);
  EXPECT_EQ(image.height, 390);
  EXPECT_EQ(image.resX, 500);
  EXPECT_EQ(image.resY, 500);
  std::vector<uint8_t> frame = DpmsSimulator::fingerPixels();
  dpms::turnImage(frame.data(), 384, 289);
  std::vector<uint8_t> expected(355 * 390);
  dpms::resampleImage(frame.data(), 384, 289, expected.data(), 355, 390,
                      dpms::kResampleParameters, 1.0f);
  EXPECT_EQ(image.pixels, expected);
}

TEST_P(DpmsDriver, FailedCaptureWriteGivesUpAndStillClosesDown) {
  const ModelCase m = GetParam();
  plugReader(m);
  sim_->failCaptureWrites();
  sim_->queuePackets({Packet::Quiet, Packet::Touch});
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(waitUntil([&] { return !sensor_->isPresent(); }));
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);  // joins the closing steps
  EXPECT_EQ(sim_->frameReads(), 0);
  const std::vector<Control> all = controls(key_);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), writeRegister(7, 0x81));
}

INSTANTIATE_TEST_SUITE_P(Models, DpmsDriver,
                         ::testing::Values(ModelCase{1, 0x05ba, 0x0007},
                                           ModelCase{3, 0x045e, 0x00bb}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                           return "Model" + std::to_string(info.param.model);
                         });

TEST(DpmsReaderKey, SettingReplacesTheDefaultKey) {
  std::vector<uint8_t> challenge(16);
  for (int i = 0; i < 16; ++i) challenge[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 9);
  uint8_t answer[16];
  setenv(dpms::kReaderKeySetting, "000102030405060708090a0b0c0d0e0f", 1);
  RdSensorDPMS::answerChallenge(challenge.data(), answer);
  uint8_t key[16];
  for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(std::vector<uint8_t>(answer, answer + 16), opensslAes128(key, challenge));

  setenv(dpms::kReaderKeySetting, "not a key", 1);  // malformed: the default
  RdSensorDPMS::answerChallenge(challenge.data(), answer);
  EXPECT_EQ(std::vector<uint8_t>(answer, answer + 16),
            opensslAes128(dpms::kDefaultReaderKey, challenge));
  unsetenv(dpms::kReaderKeySetting);
}

TEST(DpmsImage, TurnMovesAndInvertsEveryPixelOnce) {
  std::vector<uint8_t> even = {0, 10, 20, 30, 40, 50};
  dpms::turnImage(even.data(), 3, 2);
  EXPECT_EQ(even, (std::vector<uint8_t>{205, 215, 225, 235, 245, 255}));
  std::vector<uint8_t> odd = {0, 10, 20};
  dpms::turnImage(odd.data(), 3, 1);
  EXPECT_EQ(odd, (std::vector<uint8_t>{235, 245, 255}));
}

TEST(DpmsImage, ResampleInterpolatesTakesEdgesAndLeavesOutsideWhite) {
  const uint8_t source[] = {0, 100, 200, 50, 150, 250};  // 3 x 2
  uint8_t out[4 * 3];
  // x = u / 2, y = w / 2: halves between pixels; row 2 and column 4 fall
  // on the last row and column or outside.
  const float half[8] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0};
  dpms::resampleImage(source, 3, 2, out, 4, 3, half, 1.0f);
  // Row 1 lies between the source rows; row 2 on the last one, which takes
  // the nearest pixel to the left.
  const uint8_t expected[] = {0, 50, 100, 150, 25, 75, 125, 175, 50, 50, 150, 150};
  EXPECT_EQ(std::vector<uint8_t>(out, out + 12),
            std::vector<uint8_t>(expected, expected + 12));

  // Shifted left by half a pixel: x in (-1, 0) lies outside and stays 255.
  const float left[8] = {1, 0, -0.5f, 0, 1, 0, 0, 0};
  dpms::resampleImage(source, 3, 2, out, 3, 2, left, 1.0f);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{255, 50, 150, 255, 50, 150}));

  // A zero denominator maps nowhere.
  const float nowhere[8] = {1, 0, 0, 0, 1, 0, 0, 0};
  dpms::resampleImage(source, 3, 2, out, 3, 2, nowhere, 0.0f);
  EXPECT_EQ(out[0], 255);
}

}  // namespace
}  // namespace plugintest
