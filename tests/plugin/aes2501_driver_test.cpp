// The AES2501 driver against a simulated reader: the calibration transcript,
// frame collection up to the first empty histogram or 150 frames, the
// stitched image, packet checks and the capture loop.
#include <string>

#include "aes2501/sensor_aes2501.h"
#include "support/aes2501_simulator.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

constexpr uint16_t kAes2501Product = 0x2580;

// The programs as the reader's documentation lists them, separators left
// out (they are never sent).
const char* const kCalibrationStart =
    "80:01 b0:27 80:01 82:40 ff:00 ff:00 ff:00 ff:00 ff:00 ff:00 ff:00 ff:00 ff:00 ff:00 ff:00 "
    "80:01 82:40 83:00 88:02 89:10 8a:05 8d:00 8c:00 8e:13 91:44 92:34 95:16 96:16 97:18 a1:70 "
    "a2:02 a7:00 ac:01 ad:1a 80:04 81:04 b4:00";
// Sent once after the start program, in the same write segment as a dump request. The merged
// transcript cannot tell these two programs apart.
const char* const kCalibrationStep = "80:01 82:40 80:01 a8:41 82:42 83:53 80:04";
// Each dump request is answered by a 126-byte read, both during calibration and when
// readRegisterDump is called on its own.
const char* const kDumpRequest = "81:02";
// Sent once for each further dump the reader asks for. Each time it is followed by a dump request
// and another 126-byte read.
const char* const kCalibrationRepeat = "ff:00 80:01 a8:41 82:42 83:53 80:04";
// Together with kCalibrationFinal this makes the last calibration write segment. No read follows
// it, so the next capture's writes merge into the same segment.
const char* const kCalibrationEnd = "80:01 82:40 b0:27 94:0a 80:04 83:45 a8:41";
const char* const kCalibrationFinal =
    "b0:27 80:01 82:40 ff:00 80:01 82:40 80:01 82:40 80:01 82:40 80:01 82:40 80:01 82:40 "
    "80:02 80:02";
// Opens every capture and is answered by a 159-byte read. The second step gets another 159-byte
// read before any frame requests.
const char* const kCaptureStart =
    "80:01 82:40 83:00 88:02 8c:7c 89:10 8d:24 9b:00 9c:6c 9d:09 9e:54 9f:78 a2:02 a7:00 b6:26 "
    "b7:1a 80:04 98:23 95:10 96:1f 8e:00 91:70 92:20 81:04 b4:00";
const char* const kCaptureSecondStep = "98:23 95:10 96:1f 8e:03 91:70 92:20 81:04";
// Sent before each frame and answered by a 1705-byte packet, including the empty frame that ends
// collection.
const char* const kFrameRequest = "98:22 95:00 96:2f 8e:03 91:5b 92:20 81:04";

// The conversation as segments: "W" + the bytes of consecutive writes, or
// "R" + the size of a read.
using Segments = std::vector<std::string>;

// Concatenates the parsed bytes of every program into one "W" segment. conversation() merges
// consecutive bulk writes, so how the driver splits a program into transfers does not affect the
// comparison.
std::string writeSegment(std::initializer_list<const char*> programs) {
  std::string out = "W";
  for (const char* program : programs) {
    for (uint8_t b : parsePairs(program)) out += static_cast<char>(b);
  }
  return out;
}

// Reads are compared only by length, so readSegment(126) is the string "R126" whatever the bytes
// held.
std::string readSegment(int size) { return "R" + std::to_string(size); }

// Walks the recorded transfers in order. A write is appended to the last segment if that segment
// is a write, otherwise it opens a new "W" segment. Every other record becomes "R" plus its byte
// count. "R" segments never start with 'W', so a read always ends a run of writes.
Segments conversation(int key) {
  Segments out;
  for (const fakeusb::Record& r : fakeusb::transcript(key)) {
    if (r.kind == fakeusb::Kind::BulkWrite) {
      if (out.empty() || out.back()[0] != 'W') out.push_back("W");
      out.back().append(r.bytes.begin(), r.bytes.end());
    } else {
      out.push_back(readSegment(static_cast<int>(r.bytes.size())));
    }
  }
  return out;
}

// Builds the expected calibration talk. Start program, then a 20-byte read, then step plus dump
// request and a 126-byte dump. Each repeat adds a repeat plus dump request and another dump. It
// closes with one write of the end and final programs and no read. For repeats = 2 that is 4 + 2*2
// + 1 = 9 segments.
Segments calibration(int repeats) {
  Segments out = {writeSegment({kCalibrationStart}), readSegment(20),
                  writeSegment({kCalibrationStep, kDumpRequest}), readSegment(126)};
  for (int i = 0; i < repeats; ++i) {
    out.push_back(writeSegment({kCalibrationRepeat, kDumpRequest}));
    out.push_back(readSegment(126));
  }
  out.push_back(writeSegment({kCalibrationEnd, kCalibrationFinal}));
  return out;
}

// Starts from the fingerSwipe shape for this shift and direction, then overrides the frame count
// and seed. The seed alone makes otherwise equal swipes give different images.
Aes2501Capture swipeOf(int frames, int shift, bool downward, uint32_t seed) {
  Aes2501Capture capture;
  capture.swipe = fingerSwipe(shift, downward);
  capture.swipe.frames = frames;
  capture.swipe.seed = seed;
  return capture;
}

class Aes2501Driver : public FakeUsbTest {
 protected:
  // Every test starts with a simulated reader plugged as device 7. key_ receives the transcript
  // key, and a driver is opened on it with the ids "Au25017" and "7".
  void SetUp() override {
    FakeUsbTest::SetUp();
    sim_ = plugAes2501(7, &key_);
    sensor_ =
        std::make_unique<RdSensorAES2501>(openDevice(kAesVendor, kAes2501Product), "Au25017", "7");
  }
  int key_ = 0;
  std::shared_ptr<Aes2501Simulator> sim_;
  std::unique_ptr<RdSensorAES2501> sensor_;
};

TEST_F(Aes2501Driver, CalibrationRepeatsWhileTheReaderAsksAtMost13Times) {
  // Each round resets fakeusb and plugs a fresh reader, so transcripts from earlier rounds do not
  // pile up. For -1 the expected talk has 13 repeats, the cap in the test's name.
  for (int pending : {0, 2, 13, -1}) {
    fakeusb::reset();
    sim_ = plugAes2501(7, &key_);
    sensor_ =
        std::make_unique<RdSensorAES2501>(openDevice(kAesVendor, kAes2501Product), "Au25017", "7");
    sim_->setPendingDumps(pending);
    EXPECT_EQ(sensor_->initSensor(), 0) << pending;
    EXPECT_EQ(conversation(key_), calibration(pending < 0 ? 13 : pending)) << pending;
  }
}

TEST_F(Aes2501Driver, CaptureEndsAtTheFirstEmptyHistogram) {
  // 20 finger frames shifting 3 rows each, swiped upward, seed 5.
  sim_->queue(swipeOf(20, 3, false, 5));
  ASSERT_EQ(sensor_->captureImage(), 0);
  EXPECT_EQ(sim_->packetsPerCapture(), std::vector<int>{21});  // the empty one is not kept
  Segments expected = {writeSegment({kCaptureStart}), readSegment(159),
                       writeSegment({kCaptureSecondStep}), readSegment(159)};
  // 21 frame requests: one per finger frame plus the one whose empty histogram stops collection.
  // With the two status exchanges that is 4 + 2*21 = 46 segments.
  for (int i = 0; i < 21; ++i) {
    expected.push_back(writeSegment({kFrameRequest}));
    expected.push_back(readSegment(1705));
  }
  EXPECT_EQ(conversation(key_), expected);
}

TEST_F(Aes2501Driver, StitchedImageIs192WideInBothSwipeDirections) {
  for (bool downward : {true, false}) {
    // Different seeds keep the two directions from giving the same image by chance.
    const Aes2501Capture capture = swipeOf(30, 4, downward, downward ? 21 : 22);
    sim_->queue(capture);
    ASSERT_EQ(sensor_->captureImage(), 0);
    int height = 0;
    const std::vector<uint8_t> expected = expectedSwipeImage(
        capture.swipe, Aes2501Simulator::kWidth, Aes2501Simulator::kRows, &height);
    // The first frame gives all 16 rows and each of the 29 later frames adds its 4-row shift: 16 +
    // 116 = 132.
    EXPECT_EQ(height, 16 + 29 * 4);
    EXPECT_EQ(sensor_->imageWidth(), 192);
    EXPECT_EQ(sensor_->imageHeight(), height) << downward;
    EXPECT_EQ(imageOf(*sensor_), expected) << downward;
  }
}

TEST_F(Aes2501Driver, EmptyReaderGivesNoFramesAndEndlessFingerStopsAt150) {
  // With nothing queued, the very first frame is already empty, so the image has no rows.
  ASSERT_EQ(sensor_->captureImage(), 0);
  EXPECT_EQ(sensor_->imageHeight(), 0);
  Aes2501Capture endless = swipeOf(150, 1, false, 3);
  // -1 gives the endless finger of the test's name, so no empty frame ever arrives.
  endless.swipe.fingerStrips = -1;
  sim_->queue(endless);
  ASSERT_EQ(sensor_->captureImage(), 0);
  // The first capture read one packet. The second stopped at the 150-frame cap without an empty
  // frame.
  EXPECT_EQ(sim_->packetsPerCapture(), (std::vector<int>{1, 150}));
  // Shift 1: 16 rows from the first frame plus 1 for each of the other 149.
  EXPECT_EQ(sensor_->imageHeight(), 16 + 149);
}

TEST_F(Aes2501Driver, WrongMarkerOrShortPacketEndsTheCapture) {
  // A spoiled byte at either checked offset fails the capture with -84 instead of yielding an
  // image.
  for (int offset : {1537, 1579}) {
    Aes2501Capture capture = swipeOf(5, 2, false, 1);
    capture.wrongMarkerOffset = offset;
    sim_->queue(capture);
    EXPECT_EQ(sensor_->captureImage(), -84) << offset;
  }
  // A packet one byte short is no frame.
  for (int i = 0; i < 3; ++i) fakeusb::script(key_, {fakeusb::Kind::BulkWrite, 2, {}, {}, {}});
  fakeusb::script(key_, {fakeusb::Kind::BulkRead, 0x81, {}, std::vector<uint8_t>(159, 0), {}});
  fakeusb::script(key_, {fakeusb::Kind::BulkWrite, 2, {}, {}, {}});
  fakeusb::script(key_, {fakeusb::Kind::BulkRead, 0x81, {}, std::vector<uint8_t>(159, 0), {}});
  fakeusb::script(key_, {fakeusb::Kind::BulkWrite, 2, {}, {}, {}});
  // 1704 bytes, one fewer than the 1705 a frame read returns.
  std::vector<uint8_t> shortPacket(1704, 0);
  // Both checked offsets get the values the driver tests, so the length is the only thing wrong
  // with this packet.
  shortPacket[1537] = 0xde;
  shortPacket[1579] = 0x80;
  fakeusb::script(key_, {fakeusb::Kind::BulkRead, 0x81, {}, shortPacket, {}});
  EXPECT_EQ(sensor_->captureImage(), RD_CAP_SHORT_TRANSFER);
  // No unexpected transfers means the driver made exactly the scripted calls and nothing after the
  // short packet.
  EXPECT_EQ(fakeusb::counters(key_).unexpected, 0);
}

TEST_F(Aes2501Driver, RegisterDumpAndHistogramAccessors) {
  // Byte 0 is the header the accessor checks; the rest starts at zero.
  uint8_t dump[126] = {0x80};
  // Register r sits at byte 2*(r - 0x80) + 1. For 0x97 that is 2*23 + 1 = 47.
  dump[2 * (0x97 - 0x80) + 1] = 0x5a;
  EXPECT_EQ(RdSensorAES2501::registerValue(dump, 0x97), 0x5a);
  EXPECT_EQ(RdSensorAES2501::registerValue(dump, 0x80), 0);
  // Registers below 0x80 or at 0xa0 and above are rejected with -22.
  EXPECT_EQ(RdSensorAES2501::registerValue(dump, 0x7f), -22);
  EXPECT_EQ(RdSensorAES2501::registerValue(dump, 0xa0), -22);
  dump[0] = 0x81;
  // Any header other than 0x80 makes every lookup fail with -84.
  EXPECT_EQ(RdSensorAES2501::registerValue(dump, 0x97), -84);

  // The header byte must be 0xde. Bin i is little-endian at bytes 1+2i and 2+2i, so 16 bins fill
  // 33 bytes.
  uint8_t block[33] = {0xde};
  block[1] = 0xff;           // bin 0
  block[1 + 2 * 14] = 0x02;  // bin 14 = 0x0102
  block[2 + 2 * 14] = 0x01;
  block[1 + 2 * 15] = 0x03;  // bin 15 = 3
  // Summing from bin 0 takes bins 0 to 15: 255 + 258 + 3 = 516. A start of 16 is out of range
  // (-22), and a wrong header gives -84.
  EXPECT_EQ(RdSensorAES2501::histogramSum(block, 0), 0xff + 0x102 + 3);
  EXPECT_EQ(RdSensorAES2501::histogramSum(block, 14), 0x102 + 3);
  EXPECT_EQ(RdSensorAES2501::histogramSum(block, 15), 3);
  EXPECT_EQ(RdSensorAES2501::histogramSum(block, 16), -22);
  block[0] = 0xdd;
  EXPECT_EQ(RdSensorAES2501::histogramSum(block, 0), -84);

  // One pending dump, so the call sends only the dump request and reads 126 bytes, with no
  // calibration around it.
  sim_->setPendingDumps(1);
  uint8_t read[126] = {};
  EXPECT_EQ(sensor_->readRegisterDump(read), 0);
  EXPECT_EQ(read[0], 0x80);
  EXPECT_EQ(read[95], 'k');
  EXPECT_EQ(conversation(key_), (Segments{writeSegment({kDumpRequest}), readSegment(126)}));
}

TEST_F(Aes2501Driver, CaptureLoopCountsAWrongMarkerAsNoFinger) {
  // Three swipes are queued. The middle one is spoiled at a checked offset and should yield no
  // events at all.
  const Aes2501Capture first = swipeOf(12, 5, false, 31);
  Aes2501Capture spoiled = swipeOf(12, 5, false, 32);
  spoiled.wrongMarkerOffset = 1579;
  const Aes2501Capture third = swipeOf(12, 5, true, 33);
  sim_->queue(first);
  sim_->queue(spoiled);
  sim_->queue(third);
  // One pending dump makes the calibration at capture start run with a single repeat, matching
  // calibration(1).
  sim_->setPendingDumps(1);
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(
      Recorder::instance().waitFor([](const std::vector<Event>& e) { return e.size() >= 6; }));
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(eventCodes(events),
            (std::vector<int>{RD_FINGER_DOWN, 0, RD_FINGER_UP, RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  int height = 0;
  EXPECT_EQ(events[1].pixels, expectedSwipeImage(first.swipe, 192, 16, &height));
  EXPECT_EQ(events[1].width, 192);
  EXPECT_EQ(events[1].height, height);
  EXPECT_EQ(events[1].resX, 500);
  EXPECT_EQ(events[1].resY, 500);
  // height is overwritten here; only the pixels of the third swipe are compared.
  EXPECT_EQ(events[4].pixels, expectedSwipeImage(third.swipe, 192, 16, &height));
  // Calibration ran once, under usbMutex, before the first capture.
  const Segments said = conversation(key_);
  const Segments calibrated = calibration(1);
  ASSERT_GT(said.size(), calibrated.size());
  // The capture start follows the calibration's last write without a read.
  const size_t last = calibrated.size() - 1;
  EXPECT_EQ(Segments(said.begin(), said.begin() + last),
            Segments(calibrated.begin(), calibrated.begin() + last));
  EXPECT_EQ(said[last], calibrated[last] + writeSegment({kCaptureStart}).substr(1));
  // Every recorded transfer, calibration and capture alike, was made with usbMutexHeld at 1.
  for (const fakeusb::Record& r : fakeusb::transcript(key_)) EXPECT_EQ(r.usbMutexHeld, 1);
}

TEST_F(Aes2501Driver, FailedCalibrationClearsAliveWithoutClosingStep) {
  // The talk stops after the start program and a 0-byte read. The driver drops alive and presence,
  // stopCapture still returns OK, and no finger or image event is sent.
  sim_->failCalibration(true);
  ASSERT_EQ(sensor_->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(waitUntil([&] { return !sensor_->alive(); }));
  EXPECT_FALSE(sensor_->isPresent());
  EXPECT_EQ(sensor_->stopCapture(), RD_CAP_OK);
  EXPECT_EQ(conversation(key_), (Segments{writeSegment({kCalibrationStart}), readSegment(0)}));
  EXPECT_TRUE(Recorder::instance().events().empty());
}

}  // namespace
}  // namespace plugintest
