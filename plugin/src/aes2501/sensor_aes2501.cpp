// The AES2501 calibration and capture: frames are requested one at a time
// until one shows an empty histogram, then stitched.
#include "aes2501/sensor_aes2501.h"

#include <cstring>

namespace {

// The profile has set-up enabled, and a buffer size of 0 selects the swipe layout.
constexpr AesSensorProfile kAes2501Profile = {aes2501::kFrameWidth,
                                              aes2501::kFrameRows,
                                              aes2501::kMaxFrames,
                                              true,
                                              aes2501::kDetectorFactor,
                                              aes2501::kResolution,
                                              0};

}  // namespace

RdSensorAES2501::RdSensorAES2501(usb_dev_handle* handle, const char* id, const char* info)
    : RdSensorAESBase(handle, id, info, kAes2501Profile) {}

// Stopping here, while the object is still an RdSensorAES2501, lets virtual calls made by
// stopCapture reach this class's overrides.
RdSensorAES2501::~RdSensorAES2501() { stopCapture(); }

int RdSensorAES2501::readRegisterDump(uint8_t* dump) {
  const int result = writeProgram(aes2501::kDumpRequestProgram);
  if (result < 0) return result;
  return readBulk(dump, aes2501::kDumpBytes);
}

// The values sit at the odd offsets after the marker: the first register at byte 1, the next at
// byte 3. With 0x80 as the first register, 0x82 is read from byte 5.
int RdSensorAES2501::registerValue(const uint8_t* dump, int reg) {
  if (dump[0] != aes2501::kDumpMarker) return aes2501::kWrongMarker;
  if (reg < aes2501::kFirstDumpRegister || reg > aes2501::kLastDumpRegister) {
    return aes2501::kOutOfRange;
  }
  return dump[2 * (reg - aes2501::kFirstDumpRegister) + 1];
}

// Bin b is the little-endian word at bytes 1 + 2b and 2 + 2b. firstBin 14 sums bins 14 and 15 from
// bytes 29 to 32.
int RdSensorAES2501::histogramSum(const uint8_t* block, int firstBin) {
  if (block[0] != aes2501::kHistogramMarker) return aes2501::kWrongMarker;
  if (firstBin < 0 || firstBin >= aes2501::kHistogramBins) return aes2501::kOutOfRange;
  int sum = 0;
  for (int bin = firstBin; bin < aes2501::kHistogramBins; ++bin) {
    const uint8_t* value = block + 1 + 2 * bin;
    sum += value[0] | (value[1] << 8);
  }
  return sum;
}

int RdSensorAES2501::initSensor() {
  // The packet buffer is idle during calibration; its start takes the replies.
  uint8_t* reply = packet_;
  int result = writeProgram(aes2501::kCalibrationStartProgram);
  if (result < 0) return result;
  result = readBulk(reply, aes2501::kCalibrationReplyBytes);
  if (result < 0) return result;
  result = writeProgram(aes2501::kCalibrationStepProgram);
  if (result < 0) return result;
  result = readRegisterDump(reply);
  if (result < 0) return result;
  // The repeat program runs while the dump still shows calibration pending, at most
  // kMaxCalibrationRepeats times. If it is still pending after that, calibration goes on to the
  // end programs anyway.
  for (int repeat = 0; repeat < aes2501::kMaxCalibrationRepeats &&
                       reply[aes2501::kDumpCalibrationOffset] == aes2501::kCalibrationPending;
       ++repeat) {
    result = writeProgram(aes2501::kCalibrationRepeatProgram);
    if (result < 0) return result;
    result = readRegisterDump(reply);
    if (result < 0) return result;
  }
  result = writeProgram(aes2501::kCalibrationEndProgram);
  if (result < 0) return result;
  return writeProgram(aes2501::kCalibrationFinalProgram);
}

// A short read or a missing dump or histogram marker stops the capture before anything is copied
// into the image buffer.
int RdSensorAES2501::readFramePacket() {
  const int result = readBulk(packet_, aes2501::kPacketBytes);
  if (result < 0) return result;
  if (packet_[aes2501::kPacketDumpOffset] != aes2501::kDumpMarker ||
      packet_[aes2501::kPacketHistogramOffset] != aes2501::kHistogramMarker) {
    return aes2501::kWrongMarker;
  }
  return 0;
}

int RdSensorAES2501::captureImage() {
  int result = writeProgram(aes2501::kCaptureStartProgram);
  if (result < 0) return result;
  // The replies to both start steps are read into packet_ and then discarded.
  result = readBulk(packet_, aes2501::kCaptureReplyBytes);
  if (result < 0) return result;
  result = writeProgram(aes2501::kCaptureSecondStepProgram);
  if (result < 0) return result;
  result = readBulk(packet_, aes2501::kCaptureReplyBytes);
  if (result < 0) return result;

  int frames = 0;
  while (frames < maxFrames()) {
    result = writeProgram(aes2501::kFrameRequestProgram);
    if (result < 0) return result;
    // The packet is read whole and checked before its frame is copied out,
    // so a short or broken packet never lands in the image buffer.
    result = readFramePacket();
    if (result < 0) return result;
    // Only the low four bits select the first bin, so firstBin is 0..15. readFramePacket has
    // already checked the marker, so histogramSum here never returns a negative code.
    const int firstBin = packet_[aes2501::kPacketFirstBinOffset] & 0x0f;
    // The frame whose histogram sum is 0 ends the capture and is not stored. If the first frame is
    // empty, zero frames are stitched into an image of height 0.
    if (histogramSum(packet_ + aes2501::kPacketHistogramOffset, firstBin) == 0) break;
    std::memcpy(packedFrame(frames), packet_ + aes2501::kPacketFrameOffset,
                static_cast<size_t>(packedFrameBytes()));
    ++frames;
  }
  assembleSwipe(frames);
  return 0;
}
