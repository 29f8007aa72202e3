// The BioI set-up sequence and frame loop.
#include "bioi/sensor_bioi.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "finger_detector.h"

namespace {

constexpr int kCommandTimeoutMs = 2000;
constexpr int kReplyTimeoutMs = 2000;
constexpr int kFrameTimeoutMs = 300;
constexpr int kTimeout = -110;
constexpr int kNoDevice = -19;
// Pause of 0.2 s between the first set-up pass and the pass with raised bytes in prepareCapture.
constexpr useconds_t kSettleMicroseconds = 200000;
// Between repeated reply reads and after a failed frame read, so that a
// reader answering errors does not keep a core busy.
constexpr useconds_t kRetryPauseMicroseconds = 10000;
// After each examined frame the loop pauses this many times kRetryPauseMicroseconds, 50 ms in all,
// and stops pausing as soon as running() turns false.
constexpr int kPaceSleeps = 5;

// The addresses of the first kEndpoints endpoints of interface 0, alternate
// setting 0, of the first configuration (0 where the device lists none).
void readEndpoints(usb_dev_handle* handle, int* addresses) {
  // Any missing level of the descriptor tree returns early and leaves addresses untouched, so the
  // caller's zeros stay for endpoints the device does not list.
  struct usb_device* device = handle != nullptr ? usb_device(handle) : nullptr;
  if (device == nullptr || device->config == nullptr) return;
  const usb_config_descriptor& config = device->config[0];
  if (config.bNumInterfaces < 1 || config.interface == nullptr) return;
  const usb_interface& interface = config.interface[0];
  if (interface.num_altsetting < 1 || interface.altsetting == nullptr) return;
  const usb_interface_descriptor& alt = interface.altsetting[0];
  // Stops at kEndpoints, at the count the alternate setting declares or at a null endpoint array,
  // so a short list fills only its first entries.
  for (int i = 0; i < RdSensorBioI::kEndpoints && i < alt.bNumEndpoints && alt.endpoint != nullptr;
       ++i) {
    addresses[i] = alt.endpoint[i].bEndpointAddress;
  }
}

// Checks at compile time that each of the six first blocks holds kRaisedFrom at the index
// kRaisedByte gives for it, the byte that prepareCapture's second pass replaces with kRaisedTo.
constexpr bool raisedBytesHold() {
  const uint8_t* blocks[] = {bioi::kBlock1, bioi::kBlock2, bioi::kBlock3,
                             bioi::kBlock4, bioi::kBlock5, bioi::kBlock6};
  for (int i = 0; i < 6; ++i) {
    if (blocks[i][bioi::kRaisedByte[i]] != bioi::kRaisedFrom) return false;
  }
  return true;
}
static_assert(raisedBytesHold(), "C10 to C15 raise a 0x1C byte of C1 to C6");

}  // namespace

// Both buffers start zeroed; if either allocation fails both are freed and bad_alloc is thrown,
// which createDriverOf turns into a null driver. Endpoint addresses come from the descriptors in
// the order command, reply, image.
RdSensorBioI::RdSensorBioI(usb_dev_handle* handle, const char* id, const char* /*info*/)
    : RdSensorDriver(handle, id, nullptr),
      raw_(static_cast<uint8_t*>(std::calloc(BioIImageConverter::kFrameBytes, 1))),
      image_(static_cast<uint8_t*>(std::calloc(BioIImageConverter::kImageBytes, 1))) {
  if (raw_ == nullptr || image_ == nullptr) {
    std::free(raw_);
    std::free(image_);
    throw std::bad_alloc();
  }
  int addresses[kEndpoints] = {};
  readEndpoints(handle, addresses);
  commandEndpoint_ = addresses[0];
  replyEndpoint_ = addresses[1];
  imageEndpoint_ = addresses[2];
}

// Capture is stopped before the buffers are freed because run() reads into raw_ and converts into
// image_.
RdSensorBioI::~RdSensorBioI() {
  stopCapture();
  std::free(raw_);
  std::free(image_);
}

int RdSensorBioI::getSensorInfo(const char** /*text*/) { return RD_CAP_NOT_SUPPORTED; }
int RdSensorBioI::setSensorOption(unsigned char /*value*/) { return RD_CAP_NOT_SUPPORTED; }
int RdSensorBioI::getSensorOption(unsigned char* /*value*/) { return RD_CAP_NOT_SUPPORTED; }

// The block is copied because usb_bulk_write takes a non-const char pointer; only a write of
// exactly kBlockBytes counts as success.
bool RdSensorBioI::writeBlock(const uint8_t* block) {
  char out[bioi::kBlockBytes];
  std::memcpy(out, block, sizeof out);
  return usb_bulk_write(usbHandle(), commandEndpoint_, out, bioi::kBlockBytes, kCommandTimeoutMs) ==
         bioi::kBlockBytes;
}

// Overlays reply_ from the latest readReply at offset; offset plus kReplyBytes must stay within
// kBlockBytes.
bool RdSensorBioI::writeWithReply(const uint8_t* block, int offset) {
  uint8_t out[bioi::kBlockBytes];
  std::memcpy(out, block, sizeof out);
  std::memcpy(out + offset, reply_, bioi::kReplyBytes);
  return writeBlock(out);
}

bool RdSensorBioI::readReply() {
  for (int attempt = 0; attempt < kReplyAttempts; ++attempt) {
    // Zeroed first, so a reply shorter than kReplyBytes leaves zeros in its tail.
    char in[bioi::kReplyBytes] = {};
    const int result =
        usb_bulk_read(usbHandle(), replyEndpoint_, in, bioi::kReplyBytes, kReplyTimeoutMs);
    if (result > 0) {
      std::memcpy(reply_, in, sizeof reply_);
      return true;
    }
    // Only a time-out or an empty read is retried; any other error ends at once. With 5 attempts
    // of 2 s each the wait stays near 10 s.
    if (result != kTimeout && result != 0) return false;
    usleep(kRetryPauseMicroseconds);
  }
  return false;
}

// Two passes of one shape: blocks 1 to 6, a reply, blocks 7 and 8 carrying that reply, then a
// closing block (9, later 18). The first failed write or read returns RD_CAP_FAILED and nothing
// more is sent.
int RdSensorBioI::prepareCapture() {
  const uint8_t* const first[] = {bioi::kBlock1, bioi::kBlock2, bioi::kBlock3,
                                  bioi::kBlock4, bioi::kBlock5, bioi::kBlock6};
  for (const uint8_t* block : first) {
    if (!writeBlock(block)) return RD_CAP_FAILED;
  }
  if (!readReply() || !writeWithReply(bioi::kBlock7, bioi::kReplyOffsetC7) ||
      !writeWithReply(bioi::kBlock8, bioi::kReplyOffsetC8) || !writeBlock(bioi::kBlock9)) {
    return RD_CAP_FAILED;
  }
  usleep(kSettleMicroseconds);
  // first keeps block order, so kRaisedByte[i] names a byte of block i + 1; the change goes into a
  // copy and the shared blocks stay as they are.
  for (int i = 0; i < 6; ++i) {
    uint8_t raised[bioi::kBlockBytes];
    std::memcpy(raised, first[i], sizeof raised);
    raised[bioi::kRaisedByte[i]] = bioi::kRaisedTo;
    if (!writeBlock(raised)) return RD_CAP_FAILED;
  }
  if (!readReply() || !writeWithReply(bioi::kBlock7, bioi::kReplyOffsetC7) ||
      !writeWithReply(bioi::kBlock8, bioi::kReplyOffsetC8) || !writeBlock(bioi::kBlock18)) {
    return RD_CAP_FAILED;
  }
  return 0;
}

bool RdSensorBioI::convertImage() {
  converter_.convert(raw_, image_);
  return true;
}

// State 0 means no finger, 1 noticed but not imaged, 2 imaged; at most one image is delivered per
// touch, and the frame that moves 1 to 2 is also checked for a lift.
void RdSensorBioI::examineFrame(FingerDetector* detector, int* state) {
  if (*state == 0) {
    if (detector->detect(raw_, kNoticeFactor, kNoticeFactor)) {
      notifyFinger(RD_FINGER_DOWN);
      *state = 1;
    }
    return;
  }
  if (*state == 1 && detector->detect(raw_, kImageFactor, kImageFactor)) {
    convertImage();
    notifyImage(BioIImageConverter::kImageWidth, BioIImageConverter::kImageHeight, image_,
                 kResolution, kResolution);
    *state = 2;
  }
  // States 1 and 2: the finger is lifted only when even factor 2 fails.
  if (!detector->detect(raw_, kLiftFactor, kLiftFactor)) {
    notifyFinger(RD_FINGER_UP);
    *state = 0;
  }
}

// Block 18 is written again after every time-out or non-negative read, before the frame is judged;
// short reads are skipped, pausing 10 ms only after errors other than a time-out. A stop is
// checked after each read.
int RdSensorBioI::run() {
  FingerDetector detector(BioIImageConverter::kFrameWidth, BioIImageConverter::kFrameHeight);
  BioIImageConverter::prepareTables();
  int state = 0;
  for (;;) {
    const int result = usb_bulk_read(usbHandle(), imageEndpoint_, reinterpret_cast<char*>(raw_),
                                     BioIImageConverter::kFrameBytes, kFrameTimeoutMs);
    if (result == kNoDevice) {
      markReaderLost();  // no stop block: the reader is gone
      break;
    }
    if (!running()) {
      if (alive()) writeBlock(bioi::kStop);
      break;
    }
    if (result == kTimeout || result >= 0) writeBlock(bioi::kBlock18);
    if (result != BioIImageConverter::kFrameBytes) {
      if (result < 0 && result != kTimeout) usleep(kRetryPauseMicroseconds);
      continue;
    }
    examineFrame(&detector, &state);
    for (int i = 0; i < kPaceSleeps && running(); ++i) usleep(kRetryPauseMicroseconds);
  }
  return 0;
}
