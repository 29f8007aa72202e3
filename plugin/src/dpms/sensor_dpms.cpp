// The DPMS driver: start-up handshake, touch loop and image path.
#include "dpms/sensor_dpms.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "cipher/aes.h"
#include "dpms/dpms_image.h"
#include "dpms/dpms_protocol.h"
#include "dpms/dpms_reader_data.h"
#include "finger_detector.h"
#include "stopwatch.h"

namespace {

// Picks interface 2 of the first configuration for model 3, interface 0 otherwise, and takes that
// interface's first alternate setting. It returns null when any level is missing or the setting
// has fewer than two endpoints, because the driver reads touches from endpoint 0 and frames from
// endpoint 1.
const usb_interface_descriptor* modelInterface(const struct usb_device* device, int model) {
  if (device == nullptr || device->config == nullptr || device->descriptor.bNumConfigurations < 1) {
    return nullptr;
  }
  const usb_config_descriptor& config = device->config[0];
  const int index = model == 3 ? dpms::kInterfaceIndexModel3 : 0;
  if (config.interface == nullptr || config.bNumInterfaces <= index) return nullptr;
  const usb_interface& interface = config.interface[index];
  if (interface.altsetting == nullptr || interface.num_altsetting < 1) return nullptr;
  const usb_interface_descriptor* alt = &interface.altsetting[0];
  if (alt->bNumEndpoints < 2 || alt->endpoint == nullptr) return nullptr;
  return alt;
}

// Overwrites key material so that it does not linger on the stack.
void wipe(uint8_t* bytes, int count) {
  // Writing through a volatile pointer keeps the compiler from dropping the stores as dead, since
  // the buffer is not read again.
  volatile uint8_t* p = bytes;
  for (int i = 0; i < count; ++i) p[i] = 0;
}

}  // namespace

RdSensorDPMS::RdSensorDPMS(usb_dev_handle* handle, const char* id, const char* info, int model)
    : RdSensorDriver(handle, id, info),
      raw_(static_cast<uint8_t*>(std::malloc(dpms::kFrameBytes))),
      image_(static_cast<uint8_t*>(std::malloc(dpms::kImageBytes))),
      model_(model) {
  // free on a null pointer does nothing, so both buffers can be freed whichever allocation failed.
  if (raw_ == nullptr || image_ == nullptr) {
    std::free(raw_);
    std::free(image_);
    throw std::bad_alloc();  // the base closes the handle
  }
  // createDpmsDriver checks hasModelInterface before constructing, so this lookup should succeed.
  // If it does not, the interface number and endpoints are left unset.
  const usb_interface_descriptor* alt = modelInterface(usb_device(handle), model);
  if (alt != nullptr) {
    setInterfaceNumber(alt->bInterfaceNumber);
    interruptEndpoint_ = alt->endpoint[0].bEndpointAddress;
    bulkEndpoint_ = alt->endpoint[1].bEndpointAddress;
  }
}

RdSensorDPMS::~RdSensorDPMS() {
  stopCapture();  // the loop uses the buffers
  std::free(raw_);
  std::free(image_);
}

bool RdSensorDPMS::hasModelInterface(const struct usb_device* device, int model) {
  return modelInterface(device, model) != nullptr;
}

int RdSensorDPMS::modelOf(uint16_t vendor, uint16_t product) {
  for (int i = 0; i < dpms::kModelCount; ++i) {
    // Model numbers are 1-based positions in kModels, with 0 meaning unknown. Example: vendor B
    // product 0x00bb sits at index 2, so it is model 3, the one using interface index 2.
    if (dpms::kModels[i].vendor == vendor && dpms::kModels[i].product == product) return i + 1;
  }
  return 0;
}

int RdSensorDPMS::readRegister(int reg, uint8_t* value) {
  // The register number travels in the request value and one byte moves. The libusb result is
  // returned: the bytes moved, or a negative error.
  return usb_control_msg(usbHandle(), dpms::kRequestTypeIn, dpms::kRequestRegister, reg, 0,
                         reinterpret_cast<char*>(value), 1, dpms::kTimeoutMs);
}

int RdSensorDPMS::writeRegister(int reg, uint8_t value) {
  return usb_control_msg(usbHandle(), dpms::kRequestTypeOut, dpms::kRequestRegister, reg, 0,
                         reinterpret_cast<char*>(&value), 1, dpms::kTimeoutMs);
}

int RdSensorDPMS::readBlock(int address, uint8_t* bytes, int count, int timeoutMs) {
  return usb_control_msg(usbHandle(), dpms::kRequestTypeIn, dpms::kRequestBlock, address, 0,
                         reinterpret_cast<char*>(bytes), count, timeoutMs);
}

int RdSensorDPMS::writeBlock(int address, const uint8_t* bytes, int count, int timeoutMs) {
  // usb_control_msg takes a non-const buffer; it only reads it here.
  uint8_t copy[dpms::kTableChunkBytes];
  // Payloads up to one table chunk go through a local copy. Longer ones, such as model 1's
  // 1536-byte table, are passed directly with const cast away.
  const bool small = count <= static_cast<int>(sizeof copy);
  if (small) std::memcpy(copy, bytes, static_cast<size_t>(count));
  char* data = small ? reinterpret_cast<char*>(copy)
                     : reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
  return usb_control_msg(usbHandle(), dpms::kRequestTypeOut, dpms::kRequestBlock, address, 0, data,
                         count, timeoutMs);
}

void RdSensorDPMS::sleepMs(int ms) const {
  // usleep takes microseconds; a delay of zero or less returns at once.
  if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
}

void RdSensorDPMS::uploadTables() {
  // Model 1 gets table B as one block at its own address.
  if (model_ == 1) {
    writeBlock(dpms::kBlockTableModel1, dpms::kDataTableB, dpms::kTableBBytes, dpms::kTimeoutMs);
    return;
  }
  // Other models get table A in 256-byte chunks at consecutive addresses from kBlockTableFirst.
  // Since 1904 = 7 * 256 + 112, that is eight writes, the last of 112 bytes at offset 1792.
  for (int offset = 0; offset < dpms::kTableABytes; offset += dpms::kTableChunkBytes) {
    const int rest = dpms::kTableABytes - offset;
    const int count = rest < dpms::kTableChunkBytes ? rest : dpms::kTableChunkBytes;
    writeBlock(dpms::kBlockTableFirst + offset, dpms::kDataTableA + offset, count,
               dpms::kTableChunkTimeoutMs);
  }
}

// The answer is the 16-byte challenge encrypted as one AES-128 block under the reader key. The key
// is wiped once the schedule has been expanded from it.
void RdSensorDPMS::answerChallenge(const uint8_t* challenge, uint8_t* answer) {
  uint8_t key[dpms::kReaderKeyBytes];
  dpms::readerKey(key);
  AES aes;
  aes.Configure(128, 128);
  aes.PrepareEncryption(key);
  wipe(key, dpms::kReaderKeyBytes);
  aes.EncryptOneBlock(challenge, answer);
}

void RdSensorDPMS::turnImage(uint8_t* image, int width, int height) {
  dpms::turnImage(image, width, height);
}

void RdSensorDPMS::resampleImage(const uint8_t* source, int sw, int sh, int dw, int dh,
                                 const float p[8], float scale) {
  dpms::resampleImage(source, sw, sh, image_, dw, dh, p, scale);
}

void RdSensorDPMS::prepareImage(uint8_t* frame) {
  // The 64-byte header is skipped, the 384 x 289 pixels are turned inside raw_, and the result is
  // resampled into image_ at 355 x 390. With scale 1, output pixel (0, 0) maps to x = -63.76,
  // which lies outside the source, so it stays 255.
  uint8_t* pixels = frame + dpms::kFrameHeaderBytes;
  turnImage(pixels, dpms::kFrameWidth, dpms::kFrameHeight);
  resampleImage(pixels, dpms::kFrameWidth, dpms::kFrameHeight, dpms::kImageWidth,
                dpms::kImageHeight, dpms::kResampleParameters, 1.0f);
}

void RdSensorDPMS::rampLevel(const uint8_t* levels, int count, int sleepAfterMs) {
  for (int i = 0; i < count; ++i) {
    writeRegister(dpms::kRegisterLevel, levels[i]);
    sleepMs(sleepAfterMs);
  }
}

// The start-up handshake; the readers' answers are not examined.
void RdSensorDPMS::startReader() {
  uint8_t value = 0;
  uint8_t status[dpms::kChallengeBytes];
  readRegister(dpms::kRegisterMode, &value);
  readBlock(dpms::kBlockStatus, status, sizeof status, dpms::kTimeoutMs);
  // Mode 0x81 is written before the table upload and 0x01 after it; closeReader writes 0x81 again.
  writeRegister(dpms::kRegisterMode, 0x81);
  uploadTables();
  writeRegister(dpms::kRegisterMode, 0x01);
  sleepMs(400);
  readBlock(dpms::kBlockStatus, status, sizeof status, dpms::kTimeoutMs);
  readBlock(dpms::kBlockStatus, status, sizeof status, dpms::kTimeoutMs);
  sleepMs(10);

  // The challenge is zero-filled, so a short read still gives answerChallenge 16 defined bytes.
  uint8_t challenge[dpms::kChallengeBytes] = {};
  readBlock(dpms::kBlockChallenge, challenge, sizeof challenge, dpms::kTimeoutMs);
  sleepMs(10);
  uint8_t answer[dpms::kChallengeBytes];
  answerChallenge(challenge, answer);
  writeBlock(dpms::kBlockAnswer, answer, sizeof answer, dpms::kTimeoutMs);
  sleepMs(10);

  writeRegister(dpms::kRegisterMode, 0x00);
  sleepMs(10);
  readRegister(dpms::kRegisterMode, &value);
  sleepMs(10);
  if (dpms::rampsLevel(model_)) {
    uint8_t levels[11];
    // The levels are k * 255 / 10 for k = 0..10, which gives 0, 25, 51 up to 255, written 5 ms
    // apart.
    for (int k = 0; k <= 10; ++k) levels[k] = static_cast<uint8_t>(k * 255 / 10);
    rampLevel(levels, 11, 5);
  }
  writeRegister(dpms::kRegisterCapture, 0x80);
  sleepMs(10);
  const uint8_t window[] = {0x00, 0x29, 0x00, 0x00, 0x00};
  writeBlock(dpms::kBlockWindow, window, sizeof window, dpms::kTimeoutMs);
  sleepMs(10);
  // Idle then wait is the same pair readTouch writes after each frame, and it leaves the reader
  // waiting for a touch.
  writeRegister(dpms::kRegisterCapture, dpms::kCaptureIdle);
  sleepMs(10);
  writeRegister(dpms::kRegisterCapture, dpms::kCaptureWait);
  sleepMs(10);
}

void RdSensorDPMS::closeReader() {
  if (dpms::rampsLevel(model_)) {
    // The level steps down by 51 from full to zero, 10 ms apart.
    const uint8_t down[] = {255, 204, 153, 102, 51, 0};
    rampLevel(down, 6, 10);
  }
  writeRegister(dpms::kRegisterMode, 0x81);
}

bool RdSensorDPMS::readTouch(FingerDetector* detector) {
  const uint8_t arm = dpms::kCaptureArm;
  // Arming the capture register starts a frame. Any failed control write marks the reader lost.
  if (writeBlock(dpms::kRegisterCapture, &arm, 1, dpms::kCaptureTimeoutMs) < 0) {
    markReaderLost();
    return false;
  }
  int got = 0;
  for (;;) {
    got = usb_bulk_read(usbHandle(), bulkEndpoint_, reinterpret_cast<char*>(raw_),
                        dpms::kFrameBytes, dpms::kFrameTimeoutMs);
    // -110 is a time-out; like an empty read, it keeps the loop waiting until data comes or
    // running() turns false.
    if (got < 0 && got != -110) {
      markReaderLost();
      return false;
    }
    if (got > 0) break;
    if (!running()) return false;
  }
  const uint8_t read = dpms::kCaptureRead;
  const uint8_t done = dpms::kCaptureDone;
  if (writeBlock(dpms::kRegisterCapture, &read, 1, dpms::kCaptureTimeoutMs) < 0 ||
      writeBlock(dpms::kRegisterCapture, &done, 1, dpms::kCaptureTimeoutMs) < 0) {
    markReaderLost();
    return false;
  }
  Stopwatch start{};
  Stopwatch end{};
  // Timing starts after the frame is acknowledged, so detection, image work and notifications all
  // count toward the cycle.
  stopwatchMark(&start);
  // A short frame would leave the previous frame's tail in the buffer: it is
  // dropped like a frame without a finger.
  const bool whole = got == dpms::kFrameBytes;
  if (whole && detector->detect(raw_ + dpms::kFrameHeaderBytes, dpms::kDetectorFactor,
                                dpms::kDetectorFactor)) {
    prepareImage(raw_);
    if (dpms::rampsLevel(model_)) {
      const uint8_t flash[] = {255, 127, 0};
      rampLevel(flash, 3, 10);
      uint8_t up[7];
      // This ramp gives levels 0, 42, 85, 127, 170, 212, 255 after the 255, 127, 0 flash.
      for (int k = 0; k <= 6; ++k) up[k] = static_cast<uint8_t>(k * 255 / 6);
      rampLevel(up, 7, 5);
    }
    // Finger down, the image and finger up are sent back to back for each accepted frame.
    notifyFinger(RD_FINGER_DOWN);
    notifyImage(dpms::kImageWidth, dpms::kImageHeight, image_, dpms::kResolutionDpi,
                dpms::kResolutionDpi);
    notifyFinger(RD_FINGER_UP);
  }
  stopwatchMark(&end);
  // The monotonic clock never steps back; the clamp keeps any odd reading
  // from sleeping longer than one cycle.
  const int32_t elapsed = stopwatchElapsedMs(&start, &end);
  // This pads each cycle to at least 250 ms; for example, 90 ms of work leaves a 160 ms sleep.
  if (elapsed >= 0 && elapsed < dpms::kCycleMs) sleepMs(dpms::kCycleMs - elapsed);
  const uint8_t idle = dpms::kCaptureIdle;
  const uint8_t wait = dpms::kCaptureWait;
  // This sets the capture register to idle and then to wait, the same state startReader leaves,
  // ready for the next touch.
  if (writeBlock(dpms::kRegisterCapture, &idle, 1, dpms::kCaptureTimeoutMs) < 0 ||
      writeBlock(dpms::kRegisterCapture, &wait, 1, dpms::kCaptureTimeoutMs) < 0) {
    markReaderLost();
    return false;
  }
  return true;
}

int RdSensorDPMS::run() {
  // The detector is sized to the frame's pixel area, and readTouch passes it the frame without the
  // header.
  FingerDetector detector(dpms::kFrameWidth, dpms::kFrameHeight);
  startReader();
  // A touch starts a frame read only after the reader has been quiet (a
  // time-out, an empty read or another packet) since the last one.
  bool rearmed = false;
  for (;;) {
    // raw_ also serves as the touch packet buffer. readTouch overwrites it with the frame only
    // after the packet has been examined.
    const int got = usb_interrupt_read(usbHandle(), interruptEndpoint_,
                                       reinterpret_cast<char*>(raw_), dpms::kTouchPacketBytes,
                                       dpms::kTouchTimeoutMs);
    // running() is checked after each read, so a stop is noticed at the latest when the 200 ms
    // touch read returns.
    if (!running()) break;
    if (got < 0 && got != -110) {
      markReaderLost();
      break;
    }
    // A touch packet has at least two bytes, the first two both 1. Any other packet, an empty read
    // or a time-out counts as quiet.
    const bool touch = got >= 2 && raw_[0] == 1 && raw_[1] == 1;
    if (!touch) {
      rearmed = true;
      continue;
    }
    // rearmed starts false, so a touch reported before the first quiet read is ignored, as is
    // every touch until a quiet read follows the last frame.
    if (!rearmed) continue;
    // A false return means the reader was lost or capture stopped, and either one ends the loop.
    if (!readTouch(&detector)) break;
    rearmed = false;
  }
  // Every exit from the loop reaches closeReader, including the exit for a lost reader.
  closeReader();
  return 0;
}
