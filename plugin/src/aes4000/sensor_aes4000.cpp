// The AES4000 acquisition: one register program, one image packet.
#include "aes4000/sensor_aes4000.h"

#include <cerrno>
#include <cstring>

namespace {

// The whole image is one packed frame whose frame rows are the band rows and whose frame count is
// the number of bands. There is no set-up, and the buffer is exactly the image size.
constexpr AesSensorProfile kAes4000Profile = {
    aes4000::kImageWidth,     aes4000::kBandRows,   aes4000::kBands,     false,
    aes4000::kDetectorFactor, aes4000::kResolution, aes4000::kImageBytes};

constexpr int kTimedOut = -ETIMEDOUT;

}  // namespace

RdSensorAES4000::RdSensorAES4000(usb_dev_handle* handle, const char* id, const char* info)
    : RdSensorAESBase(handle, id, info, kAes4000Profile) {
  // assembleSwipe never runs for this reader, so the fixed image size is set once here.
  setImageSize(aes4000::kImageWidth, aes4000::kImageHeight);
}

// Stopping here, while the object is still an RdSensorAES4000, lets virtual calls made by
// stopCapture reach this class's overrides.
RdSensorAES4000::~RdSensorAES4000() { stopCapture(); }

int RdSensorAES4000::bestOffset(const uint8_t*, const uint8_t*, uint32_t*) const { return 0; }

int RdSensorAES4000::stitchFrames(const uint8_t*, uint8_t*, int, bool, uint32_t*) const {
  return 0;
}

void RdSensorAES4000::unpackBand(const uint8_t* data, int width, int rows, uint8_t* out) {
  unpackPixels(data, width, rows, out);
}

int RdSensorAES4000::readImagePacket() {
  // Starting at the timeout code makes the loop run at least once. Only timeouts are retried, for
  // at most kMaxTimeoutRetries + 1 reads, and any other result ends the loop.
  int result = kTimedOut;
  for (int attempt = 0; attempt <= aes4000::kMaxTimeoutRetries && result == kTimedOut; ++attempt) {
    // Once capture is stopping, no retry is made and the timeout code is returned.
    if (attempt > 0 && captureStopping()) break;
    result = usb_bulk_read(usbHandle(), kFrameEndpoint, reinterpret_cast<char*>(packet_),
                           aes4000::kPacketBytes, aes4000::kReadTimeoutMs);
  }
  if (result < 0) return result;
  return result < aes4000::kPacketBytes ? RD_CAP_SHORT_TRANSFER : 0;
}

int RdSensorAES4000::captureImage() {
  // The program's byte size halved is its pair count, so writeRegisters treats any register-0 pair
  // as a separator.
  const int written = writeRegisters(aes4000::kAcquireProgram,
                                     static_cast<int>(sizeof aes4000::kAcquireProgram / 2));
  if (written < 0) return written;
  uint8_t* image = imageBuffer();
  // The image is cleared before the read, so a failed read leaves zeros rather than the previous
  // image.
  std::memset(image, 0, aes4000::kImageBytes);
  const int result = readImagePacket();
  if (result < 0) return result;
  for (int band = 0; band < aes4000::kBands; ++band) {
    // Each band's data starts kBandHeaderBytes into its kBandStride slice of the packet. Its rows
    // are stacked below the previous band's rows in the image.
    unpackBand(packet_ + band * aes4000::kBandStride + aes4000::kBandHeaderBytes,
               aes4000::kImageWidth, aes4000::kBandRows,
               image + band * aes4000::kBandRows * aes4000::kImageWidth);
  }
  // The sensor delivers the image upside down and reversed, ridges bright.
  flipVertical(image, aes4000::kImageWidth, aes4000::kImageHeight);
  // Flipping and then mirroring turns the image by half a turn. Inverting after that makes ridges
  // dark.
  mirrorHorizontal(image, aes4000::kImageWidth, aes4000::kImageHeight);
  invertImage(image, aes4000::kImageWidth, aes4000::kImageHeight);
  return 0;
}
