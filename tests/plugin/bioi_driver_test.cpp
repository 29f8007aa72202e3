// The BioI driver against a simulated reader: the set-up sequence with its
// replies, the frame conversion, the three-state capture loop and how the
// loop ends.
#include <chrono>

#include "bioi/capture_bioi.h"
#include "bioi/sensor_bioi.h"
#include "finger_detector.h"
#include "support/bioi_simulator.h"
#include "support/driver_helpers.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies count bytes starting at offset and checks no bounds, so offset + count must stay within
// the vector; for example, slice(sent[0], 0, 4) is the first four bytes of the first block
// written.
Bytes slice(const Bytes& bytes, int offset, int count) {
  return Bytes(bytes.begin() + offset, bytes.begin() + offset + count);
}

// Each test gets a simulated BioI reader with device number 7 and a driver opened on it under the
// id "BIOI0007"; every transfer the driver makes is recorded on the fake bus under key_, which
// commands and frameReads filter.
class BioIDriver : public FakeUsbTest {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    // The reader must be plugged before openDevice can find it by vendor and product; plugBioI
    // also fills key_, which every later transcript and counter query uses.
    sim_ = plugBioI(7, &key_);
    sensor_ = std::make_unique<RdSensorBioI>(
        openDevice(RdSensorBioI::kVendor, RdSensorBioI::kProduct), "BIOI0007", nullptr);
  }
  // Keeps only bulk writes, in the order they were made, so sent[0] is the block the test comments
  // call C1 and replies or frames never shift the numbering.
  std::vector<Bytes> commands() {
    std::vector<Bytes> out;
    for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
      if (r.kind == fakeusb::Kind::BulkWrite) out.push_back(r.bytes);
    }
    return out;
  }
  // Counts only bulk reads on 0x83, the image endpoint, so reply reads on 0x82 do not count as
  // frame reads.
  int frameReads() {
    int reads = 0;
    for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
      if (r.kind == fakeusb::Kind::BulkRead && r.endpoint == 0x83) ++reads;
    }
    return reads;
  }
  // The fixture keeps ownership of the driver; captureEvents gets only the raw pointer.
  std::vector<Event> capture(size_t count) { return captureEvents(sensor_.get(), count); }
  int key_ = 0;
  std::shared_ptr<BioISimulator> sim_;
  std::unique_ptr<RdSensorBioI> sensor_;
};

// The three endpoints come from the simulated interface, and the info and option calls report
// RD_CAP_NOT_SUPPORTED rather than failing.
TEST_F(BioIDriver, EndpointsComeFromTheInterface) {
  EXPECT_EQ(sensor_->commandEndpoint(), 0x01);
  EXPECT_EQ(sensor_->replyEndpoint(), 0x82);
  EXPECT_EQ(sensor_->imageEndpoint(), 0x83);
  const char* text = nullptr;
  unsigned char value = 0;
  EXPECT_EQ(sensor_->getSensorInfo(&text), RD_CAP_NOT_SUPPORTED);
  EXPECT_EQ(sensor_->setSensorOption(1), RD_CAP_NOT_SUPPORTED);
  EXPECT_EQ(sensor_->getSensorOption(&value), RD_CAP_NOT_SUPPORTED);
}

// Replies are used in queue order: the driver sends the same block again after the time-out and
// after the empty reply, so the first real reply, 11 22 33, is the one patched into C7 and C8.
TEST_F(BioIDriver, SetUpPatchesEachReplyIntoTheFollowingBlocks) {
  sim_->queueReplyError(fakeusb::kTimeout);  // repeated after a time-out
  sim_->queueReply({});                      // and after an empty reply
  sim_->queueReply({0x11, 0x22, 0x33});
  sim_->queueReply({0x44, 0x55, 0x66});
  ASSERT_EQ(sensor_->startCapture(nullptr, nullptr, 0), RD_CAP_OK);
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  const std::vector<Bytes> sent = commands();
  ASSERT_GE(sent.size(), 18u);
  // Every set-up block is a full 64 bytes, whatever length its meaningful content has.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(sent[i].size(), 64u) << i;
  EXPECT_EQ(slice(sent[0], 0, 4), (Bytes{0x02, 0x67, 0x30, 0x10}));
  EXPECT_EQ(slice(sent[8], 0, 2), (Bytes{0x00, 0x6F}));
  // C10 to C15: C1 to C6 with one byte raised from 0x1C to 0x64.
  const int raised[] = {20, 28, 36, 44, 24, 4};
  // Each entry of raised is paired with one of C1 to C6: C10 is C1 with byte 20 changed from 0x1C
  // to 0x64, and C15 is C6 with byte 4 changed.
  for (int i = 0; i < 6; ++i) {
    Bytes expected = sent[i];
    EXPECT_EQ(expected[raised[i]], 0x1C) << i;
    expected[raised[i]] = 0x64;
    EXPECT_EQ(sent[9 + i], expected) << i;
  }
  // C7 and C8 carry the first reply, C16 and C17 the second.
  EXPECT_EQ(slice(sent[6], 0, 10),
            (Bytes{0x00, 0x6E, 0x00, 0x00, 0x00, 0x66, 0x11, 0x22, 0x33, 0x02}));
  EXPECT_EQ(slice(sent[7], 0, 6), (Bytes{0x00, 0x6D, 0x11, 0x22, 0x33, 0x02}));
  EXPECT_EQ(slice(sent[15], 6, 3), (Bytes{0x44, 0x55, 0x66}));
  EXPECT_EQ(slice(sent[16], 2, 3), (Bytes{0x44, 0x55, 0x66}));
  // Apart from the patched reply, C16 repeats the rest of C7, bytes 9 to 63.
  EXPECT_EQ(slice(sent[15], 9, 55), slice(sent[6], 9, 55));
  // C5 and C18 carry the frame size 440 x 360.
  EXPECT_EQ(slice(sent[4], 6, 4), (Bytes{0xB8, 0x01, 0x68, 0x01}));
  // C18 repeats the frame size at bytes 6 to 9, low byte first: B8 01 is 0x01B8 = 440 and 68 01 is
  // 0x0168 = 360.
  EXPECT_EQ(slice(sent[17], 0, 10),
            (Bytes{0x09, 0x69, 0x64, 0x00, 0x3C, 0x00, 0xB8, 0x01, 0x68, 0x01}));
}

// A time-out is queued kReplyAttempts times, so every attempt fails, while one I/O error is enough
// to fail; after either failure the driver is not running and stopCapture finds nothing to stop.
TEST_F(BioIDriver, SetUpGivesUpOnASilentOrFailingReader) {
  for (int error : {fakeusb::kTimeout, fakeusb::kIoError}) {
    const int repeats = error == fakeusb::kTimeout ? RdSensorBioI::kReplyAttempts : 1;
    for (int i = 0; i < repeats; ++i) sim_->queueReplyError(error);
    EXPECT_EQ(sensor_->startCapture(nullptr, nullptr, 0), RD_CAP_FAILED) << error;
    EXPECT_FALSE(sensor_->running());
    EXPECT_EQ(sensor_->stopCapture(), RD_CAP_NOT_CAPTURING);
  }
  // Nothing started; the interface stays claimed.
  EXPECT_EQ(fakeusb::counters(key_).claims, 2);
  EXPECT_EQ(fakeusb::counters(key_).releases, 0);
  // This count covers both failed start attempts together, the repeats after time-outs included.
  EXPECT_EQ(commands().size(), 12u);
}

// A uniform frame of value v becomes about 255 - v everywhere; the tolerance of 1 allows for
// rounding in the conversion.
TEST_F(BioIDriver, UniformFrameConvertsToItsInverse) {
  for (int v : {0, 37, 200, 255}) {
    std::fill(sensor_->rawFrame(), sensor_->rawFrame() + BioISimulator::kFrameBytes,
              static_cast<uint8_t>(v));
    ASSERT_TRUE(sensor_->convertImage());
    for (int i = 0; i < BioIImageConverter::kImageBytes; ++i) {
      ASSERT_NEAR(sensor_->image()[i], 255 - v, 1) << v << " at " << i;
    }
  }
}

// A bright 5 x 5 marker on a black frame comes out inverted (0) and mirrored into the image's
// top-right corner, while the black background becomes 255.
TEST_F(BioIDriver, TopLeftOfTheFrameEndsTopRightOfTheImage) {
  uint8_t* raw = sensor_->rawFrame();
  std::fill(raw, raw + BioISimulator::kFrameBytes, 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) raw[y * 440 + x] = 255;
  }
  ASSERT_TRUE(sensor_->convertImage());
  const uint8_t* image = sensor_->image();
  constexpr int kW = BioIImageConverter::kImageWidth;
  EXPECT_EQ(kW, 288);
  EXPECT_EQ(BioIImageConverter::kImageHeight, 352);
  // The 5 x 5 marker covers the first 4 x 4 reduced pixels.
  for (int row = 0; row < 4; ++row) {
    for (int col = kW - 4; col < kW; ++col)
      EXPECT_EQ(image[row * kW + col], 0) << row << "," << col;
  }
  // Row 4 and column kW - 5 lie just outside the marker, and image[0] and image[351 * kW] are the
  // top-left and bottom-left corners, far from it; all stay 255.
  EXPECT_EQ(image[4 * kW + kW - 1], 255);
  EXPECT_EQ(image[kW - 5], 255);
  EXPECT_EQ(image[0], 255);
  EXPECT_EQ(image[351 * kW], 255);
}

// Each test frame is checked at three argument pairs, (2, 2), (5, 5) and (10, 10); blank, faint,
// light and firm frames pass none, the first, the first two and all three.
TEST_F(BioIDriver, TestFramesHaveTheirDetectorStrength) {
  FingerDetector detector(440, 360);
  const auto passes = [&detector](const Bytes& frame) {
    return std::vector<bool>{detector.detect(frame.data(), 2, 2),
                             detector.detect(frame.data(), 5, 5),
                             detector.detect(frame.data(), 10, 10)};
  };
  EXPECT_EQ(passes(bioiBlankFrame()), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(passes(bioiFaintFrame()), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(passes(bioiLightFrame()), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(passes(bioiFirmFrame(1)), (std::vector<bool>{true, true, true}));
}

// The light frames pass at 5, giving finger-down, but not at 10, so no image; the first firm frame
// gives the image, the second belongs to the same touch, and the faint frame still passes at 2, so
// finger-up comes only after it.
TEST_F(BioIDriver, FingerIsNoticedAtFiveImagedAtTenAndLiftedBelowTwo) {
  const Bytes firm = bioiFirmFrame(4);
  sim_->queueFrame(bioiLightFrame());  // noticed
  sim_->queueFrame(bioiLightFrame());  // not strong enough for an image
  sim_->queueFrame(firm);              // imaged
  sim_->queueFrame(bioiFirmFrame(5));  // the same touch
  sim_->queueFrame(bioiFaintFrame());  // still on
  const std::vector<Event> events = capture(3);
  ASSERT_EQ(eventCodes(events), (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  EXPECT_EQ(events[1].id, "BIOI0007");
  EXPECT_EQ(events[1].width, 288);
  EXPECT_EQ(events[1].height, 352);
  EXPECT_EQ(events[1].resX, 500);
  EXPECT_EQ(events[1].resY, 500);
  // The expected pixels come from converting the same firm frame through the driver's own
  // converter after the capture.
  std::copy(firm.begin(), firm.end(), sensor_->rawFrame());
  sensor_->convertImage();
  EXPECT_EQ(events[1].pixels, Bytes(sensor_->image(), sensor_->image() + 288 * 352));
}

// Light frames never pass at 10, so the touch is reported down and up without an image event.
TEST_F(BioIDriver, LightTouchGivesEventsButNoImage) {
  for (int i = 0; i < 3; ++i) sim_->queueFrame(bioiLightFrame());
  EXPECT_EQ(eventCodes(capture(2)), (std::vector<int>{RD_FINGER_DOWN, RD_FINGER_UP}));
}

// A frame one byte short is not passed to the detector; the driver sends C18 again and reads the
// frame again.
TEST_F(BioIDriver, ShortFrameIsNotExaminedAndTheFrameIsAskedForAgain) {
  Bytes shortFrame = bioiFirmFrame(2);
  shortFrame.resize(shortFrame.size() - 1);
  sim_->queueFrame(shortFrame);
  sim_->queueFrame(shortFrame);
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  // A third read comes after the C18 that follows the second short frame.
  EXPECT_TRUE(waitUntil([&] { return frameReads() >= 3; }));
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  EXPECT_TRUE(Recorder::instance().events().empty());
  // After the set-up: C18 after each frame read, the stop block last.
  const std::vector<Bytes> sent = commands();
  ASSERT_GE(sent.size(), 18u + 2u + 1u);
  // After each of the two short frames, C18 (sent[17]) is sent once more, and both repeats come
  // before the stop block.
  EXPECT_EQ(sent[18], sent[17]);
  EXPECT_EQ(sent[19], sent[17]);
  // stopCapture writes the stop block last; the driver stays alive after it.
  EXPECT_EQ(slice(sent.back(), 0, 4), (Bytes{0x00, 0x6F, 0x91, 0x7C}));
  EXPECT_TRUE(sensor_->alive());
}

TEST_F(BioIDriver, PersistentReadErrorsArePacedAndRetried) {
  // 400 queued errors are more than the loop can use before the stop, so every read made during
  // the test fails.
  for (int i = 0; i < 400; ++i) sim_->queueFrameError(-32);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return frameReads() >= 10; }));
  ASSERT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // A pause of at least 10 ms follows each failed read, so however slowly
  // the machine ran, the reads cannot have come faster than that.
  const int reads = frameReads();
  // Duration division truncates: after 157 ms, for example, at most 1 + 15 = 16 reads are allowed.
  EXPECT_LE(reads, 1 + elapsed / std::chrono::milliseconds(10));
  EXPECT_TRUE(sensor_->alive());
}

// The fixture's driver is destroyed first, so the capture object opens the reader itself; after
// the unplug it must report RD_SENSOR_UNPLUG once, write no stop block and leave no handle open
// after finalize.
TEST_F(BioIDriver, UnpluggedReaderEndsTheLoopWithoutTheStopBlockAndIsReportedGone) {
  RdCaptureBioI capture;
  sensor_.reset();
  ASSERT_EQ(capture.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "BIOI0007", RD_SENSOR_PLUG) == 1; }));
  ASSERT_EQ(capture.startCapture("BIOI0007", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  // Only blocks written after this point are checked for the stop block's first four bytes.
  const size_t before = commands().size();
  fakeusb::unplug(key_);
  EXPECT_TRUE(Recorder::instance().waitFor([](const std::vector<Event>& e) {
    return countEvents(e, "BIOI0007", RD_SENSOR_UNPLUG) == 1;
  }));
  EXPECT_EQ(capture.finalize(), RD_CAP_OK);
  const std::vector<Bytes> sent = commands();
  for (size_t i = before; i < sent.size(); ++i)
    EXPECT_NE(slice(sent[i], 0, 4), (Bytes{0x00, 0x6F, 0x91, 0x7C}));
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
