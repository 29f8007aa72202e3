// The UpekTS driver: framing and checksum, the message layer against
// scripted and simulated readers, the capture step's statuses and the loop
// giving up on a reader that never delivers.
#include "support/plugin_fixture.h"
#include "support/upekts_simulator.h"
#include "support/usb_helpers.h"
#include "upekts/capture_upekts.h"
#include "upekts/sensor_upekts.h"

namespace plugintest {
namespace {

using Bytes = std::vector<uint8_t>;
using fakeusb::Kind;

// Command 6 with its one data byte, sent with sequence nibble 0 in byte 5 and subcode 6 in byte
// 12; the frame ends in its checksum.
const Bytes kCommand6AtSequence0 = {0x43, 0x69, 0x61, 0x6f, 0x00, 0x00, 0x07, 0x28,
                                    0x04, 0x00, 0x00, 0x00, 0x06, 0x04, 0xc0, 0xd6};
// A type-9 frame with no payload, 9 bytes of framing alone.
const Bytes kKeepAliveAnswer = {0x43, 0x69, 0x61, 0x6f, 0x09, 0x00, 0x00, 0x91, 0x9e};

TEST(UpekTsProtocol, CrcAndGoldenFrames) {
  const char* check = "123456789";
  // "123456789" is the usual CRC check input, and 0x31C3 is the XMODEM check value for it.
  EXPECT_EQ(upekts::crc16Xmodem(reinterpret_cast<const uint8_t*>(check), 9), 0x31C3);
  const Bytes payload = upekts::buildCommandPayload(6, upekts::kCommand6Data, 1);
  EXPECT_EQ(upekts::buildFrame(0, 0x00, payload.data(), static_cast<int>(payload.size())),
            kCommand6AtSequence0);
  EXPECT_EQ(upekts::buildFrame(9, 0, nullptr, 0), kKeepAliveAnswer);
  const Bytes big(300, 0xAB);
  // 300 is 0x12C, too large for one byte. The high bits 0x1 go in the low nibble of byte 5 and
  // 0x2C goes in byte 6.
  const Bytes frame = upekts::buildFrame(1, 0, big.data(), 300);
  EXPECT_EQ(frame[5], 0x01);  // bits 8 to 11 of the length
  EXPECT_EQ(frame[6], 300 & 0xFF);
  EXPECT_EQ(upekts::payloadLengthOf(frame.data()), 300);
}

class UpekTsDriver : public FakeUsbTest {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    // Device number 9 names the reader UpTS9 with info 9.
    sim_ = plugUpekTs(9, &key_);
    sensor_ = std::make_unique<RdSensorUpekTS>(
        openDevice(RdSensorUpekTS::kVendor, RdSensorUpekTS::kProduct), "UpTS9", "9");
  }
  std::vector<Bytes> writes() {
    std::vector<Bytes> out;
    for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
      if (r.kind == Kind::BulkWrite) out.push_back(r.bytes);
    }
    return out;
  }
  // Scripts one bulk read on 0x81 that returns bytes; a nonzero result replaces the step's result,
  // as the timeout case needs.
  void scriptRead(const Bytes& bytes, int result = 0) {
    fakeusb::Step step{Kind::BulkRead, 0x81, {}, bytes, {}};
    if (result != 0) step.result = result;
    fakeusb::script(key_, step);
  }
  int key_ = 0;
  std::shared_ptr<UpekTsSimulator> sim_;
  std::unique_ptr<RdSensorUpekTS> sensor_;
};

TEST_F(UpekTsDriver, CommandsCarryTheNextSequenceNibble) {
  // With 0xF0 the first command goes out with nibble 0x00.
  EXPECT_EQ(sensor_->sequence(), 0xF0);
  ASSERT_EQ(sensor_->sendCommand(6, upekts::kCommand6Data, 1), 0);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(sensor_->sendCommand(7, upekts::kCommand7Data, 1), 0);
  const std::vector<Bytes> sent = writes();
  ASSERT_EQ(sent.size(), 17u);
  EXPECT_EQ(sent[0], kCommand6AtSequence0);
  // Each command takes the next high nibble. The 17th (i 16) wraps: (16 * 0x10) & 0xF0 = 0x00.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(sent[i][5], (i * 0x10) & 0xF0) << i;
  // After 17 commands the counter stands on 0x00, the last nibble used.
  EXPECT_EQ(sensor_->sequence(), 0x00);
}

TEST_F(UpekTsDriver, WriteMessageRefusesAMissingPayloadAndReportsShortWrites) {
  // A null payload with a nonzero length is refused.
  EXPECT_EQ(sensor_->writeMessage(0, 0, nullptr, 3), -22);
  // Writing 5 of the 9 bytes of a type-9 frame is a short transfer.
  fakeusb::script(key_, {Kind::BulkWrite, 2, {}, {}, 5});
  EXPECT_EQ(sensor_->writeMessage(9, 0, nullptr, 0), RD_CAP_SHORT_TRANSFER);
  fakeusb::script(key_, {Kind::BulkWrite, 2, {}, {}, fakeusb::kIoError});
  // A transfer error is passed back unchanged.
  EXPECT_EQ(sensor_->writeMessage(9, 0, nullptr, 0), fakeusb::kIoError);
  // A failed write leaves the sequence where it was.
  fakeusb::script(key_, {Kind::BulkWrite, 2, {}, {}, fakeusb::kIoError});
  EXPECT_EQ(sensor_->sendCommand(6, upekts::kCommand6Data, 1), fakeusb::kIoError);
  EXPECT_EQ(sensor_->sequence(), 0xF0);
}

TEST_F(UpekTsDriver, KeepAliveIsAnsweredAndTheNextMessageReturned) {
  const Bytes reply = upekts::buildCommandPayload(6, upekts::kCommand6Data, 1);
  // The keep-alive read must be followed by exactly the keep-alive answer write, then by the reply
  // read; receiveMessage returns the reply, not the keep-alive.
  scriptRead(upekts::buildFrame(8, 0, nullptr, 0));
  fakeusb::script(key_, {Kind::BulkWrite, 2, kKeepAliveAnswer, {}, {}});
  scriptRead(upekts::buildFrame(0, 0x30, reply.data(), static_cast<int>(reply.size())));
  int kind = -1;
  int subcode = -1;
  Bytes data;
  EXPECT_EQ(sensor_->receiveMessage(&kind, &subcode, &data), 2);
  // kind carries the reply frame's flags, here 0x30.
  EXPECT_EQ(kind, 0x30);
  EXPECT_EQ(subcode, 6);
  EXPECT_EQ(data, (Bytes{0x04}));
  // No transfer fell outside the script.
  EXPECT_EQ(fakeusb::counters(key_).unexpected, 0);
}

TEST_F(UpekTsDriver, MalformedMessagesAreRefused) {
  const Bytes good = upekts::buildCommandPayload(6, upekts::kCommand6Data, 1);
  Bytes badLength = good;
  badLength[1] = 0x40;  // announces far more data than the payload holds
  Bytes lowLength = good;
  lowLength[1] = 0x01;  // below the 3 bytes the field counts itself
  Bytes badCrc = upekts::buildFrame(0, 0, good.data(), static_cast<int>(good.size()));
  badCrc.back() ^= 1;
  Bytes badMagic = upekts::buildFrame(0, 0, good.data(), static_cast<int>(good.size()));
  badMagic[0] = 'X';
  const Bytes flagged = upekts::buildFrame(3, 0x20, nullptr, 0);
  // A frame announcing 20 payload bytes of which the read brought 15.
  const Bytes twenty(20, 1);
  Bytes cut = upekts::buildFrame(1, 0, twenty.data(), 20);
  cut.resize(15);
  // Each of the seven is refused; the last, 8 bytes long, is one byte short of the 9 an empty
  // frame takes.
  const std::vector<Bytes> frames = {
      upekts::buildFrame(0, 0, badLength.data(), static_cast<int>(badLength.size())),
      upekts::buildFrame(0, 0, lowLength.data(), static_cast<int>(lowLength.size())),
      badCrc,
      badMagic,
      flagged,
      cut,
      Bytes(8, 0x43)};
  for (size_t i = 0; i < frames.size(); ++i) {
    scriptRead(frames[i]);
    EXPECT_EQ(sensor_->receiveMessage(nullptr, nullptr, nullptr), RD_CAP_FAILED) << i;
  }
  // A read that times out fails too.
  scriptRead({}, fakeusb::kTimeout);
  EXPECT_EQ(sensor_->receiveMessage(nullptr, nullptr, nullptr), RD_CAP_FAILED);
  EXPECT_EQ(fakeusb::counters(key_).unexpected, 0);
}

TEST_F(UpekTsDriver, LongFrameIsReadInTwoParts) {
  Bytes payload(200);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  const Bytes frame = upekts::buildFrame(5, 0, payload.data(), 200);
  // The first read brings 64 bytes, as the simulator does, and the rest of the 209-byte frame
  // comes in a second read.
  scriptRead(Bytes(frame.begin(), frame.begin() + 64));
  scriptRead(Bytes(frame.begin() + 64, frame.end()));
  int kind = -1;
  Bytes data;
  EXPECT_EQ(sensor_->receiveMessage(&kind, nullptr, &data), 1);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(data, payload);
  const std::vector<fakeusb::Record> records = fakeusb::transcript(key_);
  ASSERT_EQ(records.size(), 2u);
  // The second read brings 209 - 64 = 145 bytes.
  EXPECT_EQ(records[1].result, 200 + 9 - 64);
  // The rest arriving short fails.
  scriptRead(Bytes(frame.begin(), frame.begin() + 64));
  // The rest comes one byte short.
  scriptRead(Bytes(frame.begin() + 64, frame.end() - 1));
  EXPECT_EQ(sensor_->receiveMessage(&kind, nullptr, &data), RD_CAP_FAILED);
}

TEST_F(UpekTsDriver, CaptureStepResultsFollowTheStatuses) {
  struct Case {
    std::vector<int> statuses;
    int result;
  };
  const Case cases[] = {{{11}, 100}, {{28}, 100},          {{35}, 100},          {{15}, 103},
                        {{30}, 101}, {{36}, 102},          {{0, 12, 32, 13}, 3}, {{32, 14}, 3},
                        {{99}, -1},  {{0, 0, 32, 11}, 100}};
  // Each case queues its statuses and runs one captureStep(true); a failed expectation prints the
  // case's first status.
  for (const Case& c : cases) {
    sim_->queueStatuses(c.statuses);
    EXPECT_EQ(sensor_->captureStep(true), c.result) << c.statuses.front();
  }
  EXPECT_EQ(fakeusb::counters(key_).unexpected, 0);
  // The opening: control request, type 4, commands 6, 7, 8, 12, 11, arm.
  const std::vector<Bytes> sent = writes();
  // The control request is not a bulk write, so sent[0] is the type-4 message and the commands
  // start at sent[1].
  ASSERT_GE(sent.size(), 8u);
  EXPECT_EQ(sent[0][4], 4);
  const int subcodes[] = {6, 7, 8, 12, 11, 2, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(sent[1 + i][12], subcodes[i]) << i;
}

TEST_F(UpekTsDriver, KeepAliveDuringTheStepAndABadChecksum) {
  // The keep-alive comes before the first command reply of this step, and the driver must answer
  // it once.
  sim_->keepAliveBeforeNextReply();
  sim_->queueStatuses({15});
  EXPECT_EQ(sensor_->captureStep(true), 103);
  EXPECT_EQ(sim_->keepAliveAnswers(), 1);
  sim_->corruptNextReply();  // the type-3 answer to the opening request
  // A bad checksum on that answer fails the whole step.
  EXPECT_EQ(sensor_->captureStep(true), RD_CAP_FAILED);
}

TEST_F(UpekTsDriver, OnlyAWholeImageIsKept) {
  sim_->setImage(Bytes(4084, 0x33));  // as much as one message carries
  sim_->queueStatuses({32, 0, UpekTsSimulator::kImageStatus});
  // The step fails because only a whole image is kept.
  EXPECT_EQ(sensor_->captureStep(true), RD_CAP_FAILED);
  // No part of the image is left behind.
  EXPECT_EQ(sensor_->image(), nullptr);
  EXPECT_EQ(sensor_->imageLength(), 0);
  // The closing message still went out after the image.
  EXPECT_EQ(writes().back()[4], 7);
}

TEST_F(UpekTsDriver, ShortImagesNeverReachTheDetectorAndNoImageThriceGivesUp) {
  sim_->setImage(Bytes(4084, 0x33));
  // Two short images, then three polls that end without an image; after these the loop gives up.
  sim_->queueStatuses({32, 0, UpekTsSimulator::kImageStatus, 32, 0, UpekTsSimulator::kImageStatus,
                       32, 12, 32, 13, 32, 14});
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->alive(); }));
  EXPECT_FALSE(sensor_->isPresent());
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  // Short images never reach the detector, so no finger or image event is recorded.
  EXPECT_TRUE(Recorder::instance().events().empty());
  EXPECT_EQ(sensor_->image(), nullptr);
  // Every transfer, in start-up and in the steps alike, ran under usbMutex.
  for (const fakeusb::Record& r : fakeusb::transcript(key_)) EXPECT_EQ(r.usbMutexHeld, 1);
}

TEST_F(UpekTsDriver, UnpluggedReaderIsGivenUpAfterAFewPacedSteps) {
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  // Unplugged right after the start, so the steps that follow find no reader.
  fakeusb::unplug(key_);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->alive(); }));
  EXPECT_FALSE(sensor_->isPresent());
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  int openings = 0;
  for (const fakeusb::Record& r : fakeusb::transcript(key_)) openings += r.kind == Kind::Control;
  // Each step's opening makes one control request, so counting them shows the loop tried at most
  // kLostStepsToGiveUp + 1 times.
  EXPECT_LE(openings, RdSensorUpekTS::kLostStepsToGiveUp + 1);
  EXPECT_TRUE(Recorder::instance().events().empty());
}

TEST_F(UpekTsDriver, CaptureObjectNamesReadersByDeviceNumber) {
  RdCaptureUpekTS capture;
  EXPECT_STREQ(capture.getName(), "UpTS");
  ASSERT_EQ(capture.initialize(&Recorder::status), RD_CAP_OK);
  // Exactly one plug event for UpTS9.
  EXPECT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "UpTS9", RD_SENSOR_PLUG) == 1; }));
  const char* info = nullptr;
  EXPECT_EQ(capture.getSensorInfo("UpTS9", &info), RD_CAP_OK);
  EXPECT_STREQ(info, "9");
  EXPECT_EQ(capture.finalize(), RD_CAP_OK);
}

}  // namespace
}  // namespace plugintest
