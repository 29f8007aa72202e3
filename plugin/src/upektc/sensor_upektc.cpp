// The UpekTC start-up sequence and image loop.
#include "upektc/sensor_upektc.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "usb_mutex.h"

namespace {

constexpr int kTimeoutMs = 2000;
constexpr int kNoDevice = -19;
constexpr uint8_t kAnsweredClassBit = 0x80;
constexpr uint8_t kImageClass = 0x0E;

}  // namespace

RdSensorUpekTC::RdSensorUpekTC(usb_dev_handle* handle, const char* id, const char* info)
    : RdSensorDriver(handle, id, info), image_(static_cast<uint8_t*>(std::calloc(kImageBytes, 1))) {
  // calloc zero-fills the buffer. A failed allocation throws, so a driver never exists without its
  // image buffer.
  if (image_ == nullptr) throw std::bad_alloc();
}

RdSensorUpekTC::~RdSensorUpekTC() {
  // Stopping here, before image_ is freed, keeps the capture thread from writing into a freed
  // buffer. The base destructor's own stop then finds capture already stopped.
  stopCapture();
  std::free(image_);
}

int RdSensorUpekTC::replyLengthOf(const uint8_t* block) {
  // The image class is tested first. 0x0E has bit 7 clear yet asks for 59904 bytes; a class byte
  // such as 0x81 asks for 64; any other byte with bit 7 clear asks for no reply.
  if (block[0] == kImageClass) return kImageBytes;
  return (block[0] & kAnsweredClassBit) != 0 ? kReplyBytes : 0;
}

int RdSensorUpekTC::sendCommand(const uint8_t* block, int replyLength, uint8_t* destination) {
  uint8_t out[upektc::kBlockBytes];
  std::memcpy(out, block, sizeof out);
  const int written = usb_bulk_write(usbHandle(), kCommandEndpoint, reinterpret_cast<char*>(out),
                                     upektc::kBlockBytes, kTimeoutMs);
  // Every transfer's result is kept, failed or not, so acquire can count -19 answers from the
  // latest transfer.
  lastUsbResult_ = written;
  if (written != upektc::kBlockBytes) return RD_CAP_FAILED;
  if (replyLength <= 0) return 0;
  std::vector<char> reply(static_cast<size_t>(replyLength));
  const int read =
      usb_bulk_read(usbHandle(), kReplyEndpoint, reply.data(), replyLength, kTimeoutMs);
  lastUsbResult_ = read;
  // A short read leaves destination untouched and returns its short count, which captureImage
  // treats as a failure.
  if (read == replyLength && destination != nullptr) {
    std::memcpy(destination, reply.data(), static_cast<size_t>(replyLength));
  }
  return read;
}

int RdSensorUpekTC::initDevice() {
  usb_claim_interface(usbHandle(), interfaceNumber());  // already claimed: ignored
  for (int step = 0; step < upektc::kStartupStepCount; ++step) {
    // kStartupSteps holds indexes into kStartupBlocks, so the same block can be sent at several
    // steps of the sequence.
    const uint8_t* block = upektc::kStartupBlocks[upektc::kStartupSteps[step]];
    const int result = sendCommand(block, replyLengthOf(block), nullptr);
    if (result < 0) return result;
  }
  return 0;
}

int RdSensorUpekTC::captureImage() {
  return sendCommand(upektc::kImageCommand, kImageBytes, image_) == kImageBytes ? 0 : RD_CAP_FAILED;
}

int RdSensorUpekTC::setUpCapture() {
  lostTransfers_ = 0;
  // usbMutex is held across the whole start-up sequence, so no other holder of that lock transfers
  // between its steps.
  std::lock_guard<UsbMutex> lock(usbMutex);
  return initDevice();
}

RdSensorDriver::Acquisition RdSensorUpekTC::acquire() {
  int result;
  {
    std::lock_guard<UsbMutex> lock(usbMutex);
    result = captureImage();
  }
  Acquisition acquisition;
  // A failed or partial transfer counts as an image without a finger.
  acquisition.fingerPresent =
      result == 0 && detector_.detect(image_, kDetectorFactor, kDetectorFactor);
  acquisition.width = kWidth;
  acquisition.height = kHeight;
  acquisition.pixels = image_;
  acquisition.resX = kResolution;
  acquisition.resY = kResolution;
  // An unplugged reader answers every transfer with -19: after a few, the
  // reader is given up so that its removal is reported.
  lostTransfers_ = lastUsbResult_ == kNoDevice ? lostTransfers_ + 1 : 0;
  acquisition.readerLost = lostTransfers_ >= kLostTransfersToGiveUp;
  return acquisition;
}
