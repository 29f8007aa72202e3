// The AES1610 capture: start program, strips of two frames until the reader
// sees no finger for a while, final program, swipe assembly.
#include "aes1610/sensor_aes1610.h"

#include <cstring>

namespace {

// The profile has set-up enabled, and a buffer size of 0 selects the swipe layout.
constexpr AesSensorProfile kAes1610Profile = {aes1610::kFrameWidth,
                                              aes1610::kFrameRows,
                                              aes1610::kMaxFrames,
                                              true,
                                              aes1610::kDetectorFactor,
                                              aes1610::kResolution,
                                              0};

}  // namespace

RdSensorAES1610::RdSensorAES1610(usb_dev_handle* handle, const char* id, const char* info)
    : RdSensorAESBase(handle, id, info, kAes1610Profile) {}

// Stopping here, while the object is still an RdSensorAES1610, lets virtual calls made by
// stopCapture reach this class's overrides. The base destructor's call cannot reach them.
RdSensorAES1610::~RdSensorAES1610() { stopCapture(); }

int RdSensorAES1610::writeProgram(const uint8_t* program, int bytes) {
  // The byte length of the program is turned into a pair count for writeRegisters, so register-0
  // pairs act as batch separators.
  return writeRegisters(program, aes1610::pairCount(bytes));
}

int RdSensorAES1610::initSensor() {
  return writeProgram(aes1610::kInitProgram, sizeof aes1610::kInitProgram);
}

int RdSensorAES1610::shutdownSensor() {
  return writeProgram(aes1610::kShutdownProgram, sizeof aes1610::kShutdownProgram);
}

int RdSensorAES1610::readFramePair(int* frames, bool* lastPacketEmpty) {
  for (int i = 0; i < 2; ++i) {
    // The packet is read whole and its frame copied out, so the bytes
    // around the frame never land in the image buffer.
    const int result = readBulk(packet_, aes1610::kPacketBytes);
    if (result < 0) return result;
    std::memcpy(packedFrame(*frames), packet_ + aes1610::kPacketFrameOffset,
                static_cast<size_t>(packedFrameBytes()));
    ++*frames;
  }
  // packet_ now holds the second packet, so only its finger bytes decide whether the strip is
  // empty.
  int sum = 0;
  for (int k = 0; k < aes1610::kPacketFingerSumBytes; ++k) {
    sum += packet_[aes1610::kPacketFingerSumOffset + k];
  }
  *lastPacketEmpty = sum == 0;
  return 0;
}

int RdSensorAES1610::captureImage() {
  int result = writeProgram(aes1610::kStartProgram, sizeof aes1610::kStartProgram);
  if (result < 0) return result;
  int frames = 0;
  bool empty = false;
  // The empty flag of this first pair is not used by the stop rule.
  result = readFramePair(&frames, &empty);
  if (result < 0) return result;
  int emptyStrips = 0;
  // Each strip adds two frames. Stopping two short of maxFrames leaves room for the final pair, so
  // with 350 frames the loop ends by 348 and the final read brings the count to at most 350.
  while (frames < maxFrames() - 2) {
    result = writeProgram(aes1610::kStripProgram, sizeof aes1610::kStripProgram);
    if (result < 0) return result;
    result = readFramePair(&frames, &empty);
    if (result < 0) return result;
    // kEmptyStripsToStop counts consecutive empty strips. Any packet with finger data resets the
    // count.
    if (!empty) {
      emptyStrips = 0;
    } else if (++emptyStrips >= aes1610::kEmptyStripsToStop) {
      break;
    }
  }
  result = writeProgram(aes1610::kFinalProgram, sizeof aes1610::kFinalProgram);
  if (result < 0) return result;
  result = readFramePair(&frames, &empty);
  if (result < 0) return result;
  assembleSwipe(frames);
  return 0;
}
