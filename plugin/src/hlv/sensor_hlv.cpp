// The Hlv driver: probe and start-up, then the image-request loop.
#include "hlv/sensor_hlv.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "finger_detector.h"
#include "hlv/hlv_protocol.h"
#include "usb_mutex.h"

namespace {

// Result of a transfer that timed out; the callers treat it as "try again" rather than as a
// failure.
constexpr int kTimeout = -110;

// Returns the first alternate setting of the first interface of the first configuration, or null
// when any of these levels is missing; the endpoints then stay 0.
const usb_interface_descriptor* firstSetting(const struct usb_device* device) {
  if (device == nullptr || device->config == nullptr || device->descriptor.bNumConfigurations < 1) {
    return nullptr;
  }
  const usb_config_descriptor& config = device->config[0];
  if (config.interface == nullptr || config.bNumInterfaces < 1) return nullptr;
  const usb_interface& interface = config.interface[0];
  if (interface.altsetting == nullptr || interface.num_altsetting < 1) return nullptr;
  return &interface.altsetting[0];
}

}  // namespace

// extra_ is declared before image_, so it is set when the buffer is sized: 153600 bytes for model
// 0, 163840 for model 1.
RdSensorHlv::RdSensorHlv(usb_dev_handle* handle, const char* id, const char* info, int model)
    : RdSensorDriver(handle, id, info),
      model_(model),
      extra_(model == 1 ? hlv::kModel1PrefixBytes : 0),
      image_(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(extra_ + hlv::kImageBytes)))) {
  if (image_ == nullptr) throw std::bad_alloc();  // the base closes the handle
  const usb_interface_descriptor* alt = firstSetting(usb_device(handle));
  // Endpoint 0 is taken as OUT and endpoint 1 as IN; a 512-byte IN packet selects the longer probe
  // reply and the extra start-up commands.
  if (alt != nullptr && alt->endpoint != nullptr && alt->bNumEndpoints >= 2) {
    outEndpoint_ = alt->endpoint[0].bEndpointAddress;
    inEndpoint_ = alt->endpoint[1].bEndpointAddress;
    bigPackets_ = alt->endpoint[1].wMaxPacketSize == hlv::kBigPacketBytes;
  }
}

RdSensorHlv::~RdSensorHlv() {
  stopCapture();  // the loop uses the buffer
  std::free(image_);
}

int RdSensorHlv::setSensorOption(unsigned char value) {
  // Atomic because another thread may set it while the loop runs; it takes effect on the next
  // image request.
  requestOption_.store(value);
  return RD_CAP_OK;
}

int RdSensorHlv::getSensorOption(unsigned char* value) {
  if (value == nullptr) return RD_CAP_FAILED;
  *value = requestOption_.load();
  return RD_CAP_OK;
}

int RdSensorHlv::flipRowsInvert(uint8_t* image, int width, int rows) {
  // Rows are swapped in pairs, and a middle row of an odd count stays put; inversion is a separate
  // pass over all pixels.
  for (int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = image + static_cast<size_t>(top) * width;
    uint8_t* b = image + static_cast<size_t>(bottom) * width;
    for (int x = 0; x < width; ++x) {
      const uint8_t t = a[x];
      a[x] = b[x];
      b[x] = t;
    }
  }
  const int count = width * rows;
  for (int i = 0; i < count; ++i) image[i] = static_cast<uint8_t>(255 - image[i]);
  return count;
}

void RdSensorHlv::mirrorRowsInvert(uint8_t* image, int width, int rows) {
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = image + static_cast<size_t>(y) * width;
    // The l != r test inverts a middle pixel only once; with width 3, pixels 0 and 2 swap and
    // pixel 1 is inverted alone.
    for (int l = 0, r = width - 1; l <= r; ++l, --r) {
      const uint8_t t = row[l];
      row[l] = static_cast<uint8_t>(255 - row[r]);
      if (l != r) row[r] = static_cast<uint8_t>(255 - t);
    }
  }
}

void RdSensorHlv::rotate180Invert(uint8_t* image, int width, int height) {
  const int count = width * height;
  // Reversing the whole byte sequence is the same as turning the image by 180 degrees.
  for (int i = 0, j = count - 1; i <= j; ++i, --j) {
    const uint8_t t = image[i];
    image[i] = static_cast<uint8_t>(255 - image[j]);
    if (i != j) image[j] = static_cast<uint8_t>(255 - t);
  }
}

int RdSensorHlv::writeCommand(const uint8_t* bytes, int count) {
  // The second byte is copied only for two-byte commands.
  char data[2] = {static_cast<char>(bytes[0]), count > 1 ? static_cast<char>(bytes[1]) : '\0'};
  return usb_bulk_write(usbHandle(), outEndpoint_, data, count, hlv::kWriteTimeoutMs);
}

// One probe round trip per attempt, usbMutex held only during it, so that a
// silent scanner neither blocks the bus scans nor keeps the loop for ever.
RdSensorHlv::Outcome RdSensorHlv::probe() {
  uint8_t reply[hlv::kBigPacketBytes];
  const int replyBytes = bigPackets_ ? hlv::kBigPacketBytes : hlv::kSmallPacketBytes;
  for (int attempt = 0; attempt < hlv::kProbeAttempts; ++attempt) {
    if (!running()) return Outcome::Stopped;
    std::lock_guard<UsbMutex> lock(usbMutex);
    const int wrote = writeCommand(&hlv::kCommandProbe, 1);
    // A write time-out is not fatal, and the read is tried anyway. Any reply counts as success;
    // ten read time-outs of 1 s each give up.
    if (wrote < 0 && wrote != kTimeout) return Outcome::Failed;
    const int got = usb_bulk_read(usbHandle(), inEndpoint_, reinterpret_cast<char*>(reply),
                                  replyBytes, hlv::kReplyTimeoutMs);
    if (got >= 0) return Outcome::Done;
    if (got != kTimeout) return Outcome::Failed;
  }
  return Outcome::Failed;
}

RdSensorHlv::Outcome RdSensorHlv::startScanner() {
  const Outcome probed = probe();
  // Scanners without 512-byte packets need no further start-up; Stopped and Failed pass straight
  // through.
  if (probed != Outcome::Done || !bigPackets_) return probed;
  std::lock_guard<UsbMutex> lock(usbMutex);
  uint8_t reply[hlv::kBigPacketBytes];
  // The replies to 'l' and 'P' are read and discarded, and time-outs are tolerated.
  for (uint8_t command : {hlv::kCommandL, hlv::kCommandP}) {
    const int wrote = writeCommand(&command, 1);
    if (wrote < 0 && wrote != kTimeout) return Outcome::Failed;
    const int got = usb_bulk_read(usbHandle(), inEndpoint_, reinterpret_cast<char*>(reply),
                                  sizeof reply, hlv::kReplyTimeoutMs);
    if (got < 0 && got != kTimeout) return Outcome::Failed;
  }
  const int wrote = writeCommand(&hlv::kCommandFullFrame, 1);
  if (wrote < 0 && wrote != kTimeout) return Outcome::Failed;
  // The full frame is read and not used.
  const int whole = extra_ + hlv::kImageBytes;
  int received = 0;
  // The image buffer is used as scratch, and it is retried after time-outs for as long as capture
  // runs.
  while (received < whole) {
    if (!running()) return Outcome::Stopped;
    const int got = usb_bulk_read(usbHandle(), inEndpoint_,
                                  reinterpret_cast<char*>(image_ + received), whole - received,
                                  hlv::kImageTimeoutMs);
    if (got == kTimeout) continue;
    if (got < 0) return Outcome::Failed;
    received += got;
  }
  return Outcome::Done;
}

RdSensorHlv::Outcome RdSensorHlv::readReply(int* received) {
  // A reply is complete with its leading bytes and all pixels; stopping
  // earlier would leave the rest to be read as the start of the next one.
  const int whole = extra_ + hlv::kImageBytes;
  *received = 0;
  while (*received < whole) {
    if (!running()) return Outcome::Stopped;
    const int got = usb_bulk_read(usbHandle(), inEndpoint_,
                                  reinterpret_cast<char*>(image_ + *received), whole - *received,
                                  hlv::kImageTimeoutMs);
    // A time-out before any byte means the scanner had no frame: Done with 0, and run asks again.
    // A time-out mid-reply keeps waiting for the rest.
    if (got == kTimeout) {
      if (*received == 0) return Outcome::Done;
      continue;
    }
    if (got < 0) return Outcome::Failed;
    *received += got;
  }
  return Outcome::Done;
}

int RdSensorHlv::run() {
  FingerDetector detector(hlv::kImageWidth, hlv::kImageHeight);
  Outcome outcome = startScanner();
  int state = 0;  // 0 no finger, 1 finger seen, 2 image delivered
  while (outcome == Outcome::Done && running()) {
    int received = 0;
    {
      std::lock_guard<UsbMutex> lock(usbMutex);
      const uint8_t request[2] = {hlv::kCommandImage, requestOption_.load()};
      const int wrote = writeCommand(request, 2);
      // continue goes back to the loop test, and the lock is released as the block ends; there is
      // no pacing on this path.
      if (wrote == kTimeout) continue;  // sent again at once
      if (wrote < 0) {
        outcome = Outcome::Failed;
        break;
      }
      outcome = readReply(&received);
    }
    if (outcome != Outcome::Done) break;
    // An empty reply skips detection and pacing.
    if (received == 0) continue;
    uint8_t* pixels = image_ + extra_;
    const bool finger = detector.detect(pixels, hlv::kDetectorFactor, hlv::kDetectorFactor);
    // The first frame with a finger reports it down, the second delivers the image, and state 2
    // ignores further finger frames until lifting. A finger lifted after one frame gets down and
    // up with no image.
    if (finger && state == 0) {
      notifyFinger(RD_FINGER_DOWN);
      state = 1;
    } else if (finger && state == 1) {
      // Turned in place; the next reply overwrites the buffer.
      flipRowsInvert(pixels, hlv::kImageWidth, hlv::kImageHeight);
      notifyImage(hlv::kImageWidth, hlv::kImageHeight, pixels, hlv::kResolutionDpi,
                  hlv::kResolutionDpi);
      state = 2;
    } else if (!finger && state != 0) {
      notifyFinger(RD_FINGER_UP);
      state = 0;
    }
    // pace returning false ends the loop without marking a failure.
    if (!pace()) break;
  }
  // Only a failed transfer or probe marks the reader lost; being stopped does not.
  if (outcome == Outcome::Failed) markReaderLost();
  return 0;
}
