// The URU2000 driver: register set-up and status loop.
#include "uru2000/sensor_uru2000.h"

#include <cstring>

#include "uru2000/uru2000_protocol.h"

// Adds no state of its own; endpoints and buffers come from the DPMS base.
RdSensorURU2000::RdSensorURU2000(usb_dev_handle* handle, const char* id, const char* info,
                                 int model)
    : RdSensorDPMS(handle, id, info, model) {}

// Each packed byte holds two pixels, low nibble first. The byte is inverted and each nibble is
// scaled by 17 so that 0 to 15 spans 0 to 255. For example, 0x3A inverts to 0xC5, giving pixels 85
// and 204. Byte k writes indices 2k and 2k+1, which are never below k, so bytes still unread stay
// intact. The buffer must hold 2 x packedBytes.
void RdSensorURU2000::unpackPixels(uint8_t* pixels, int packedBytes) {
  // Backwards, so that no packed byte is overwritten before it is read.
  for (int k = packedBytes - 1; k >= 0; --k) {
    const uint8_t inverted = static_cast<uint8_t>(~pixels[k]);
    pixels[2 * k] = static_cast<uint8_t>((inverted & 0x0F) * 17);
    pixels[2 * k + 1] = static_cast<uint8_t>((inverted >> 4) * 17);
  }
}

// After unpacking, the 230 x 248 pixels fill twice the packed span inside raw. Raw therefore needs
// room for the header plus kRawWidth x kRawHeight bytes, not just what was read.
void RdSensorURU2000::prepareImage(uint8_t* raw) {
  uint8_t* pixels = raw + uru2000::kHeaderBytes;
  unpackPixels(pixels, uru2000::kPackedBytes);
  resampleImage(pixels, uru2000::kRawWidth, uru2000::kRawHeight, uru2000::kImageWidth,
                uru2000::kImageHeight, uru2000::kResampleParameters, 1.0f);
}

// The && chain stops at the first failed transfer and returns false, so later registers are left
// untouched. Every value read into value or block is discarded. The loop reads register 0x0B and
// writes 0x25 to it three times.
bool RdSensorURU2000::setUpReader() {
  uint8_t value = 0;
  uint8_t block[5];
  const uint8_t b87 = 0x87;
  const uint8_t b25 = 0x25;
  const uint8_t zeros[] = {0x00, 0x00, 0x00};
  const uint8_t level[] = {0x00, 0x3C};
  const uint8_t window[] = {0x00, 0x1F};
  const uint8_t timing[] = {0x0D, 0x41, 0x00, 0x99, 0x87};
  const uint8_t b62 = 0x62;
  const uint8_t b01 = 0x01;
  const uint8_t b07 = 0x07;
  const int t = uru2000::kTimeoutMs;
  bool ok = readRegister(0x14, &value) >= 0 && readRegister(0x0A, &value) >= 0 &&
            writeBlock(0x14, &b87, 1, t) >= 0 && readRegister(0x14, &value) >= 0;
  for (int i = 0; ok && i < 3; ++i) {
    ok = readRegister(0x0B, &value) >= 0 && writeBlock(0x0B, &b25, 1, t) >= 0;
  }
  return ok && readRegister(0x0D, &value) >= 0 && writeBlock(0x04, zeros, 3, t) >= 0 &&
         writeBlock(0x20, level, 2, t) >= 0 && readBlock(0x20, block, 2, t) >= 0 &&
         writeBlock(0x1E, window, 2, t) >= 0 && writeBlock(0x10, timing, 5, t) >= 0 &&
         readBlock(0x10, block, 5, t) >= 0 && readRegister(0x0D, &value) >= 0 &&
         writeBlock(0x0D, &b62, 1, t) >= 0 && writeBlock(0x0F, &b01, 1, t) >= 0 &&
         writeBlock(0x0F, &b07, 1, t) >= 0 && readRegister(0x0F, &value) >= 0 &&
         readRegister(0x0F, &value) >= 0;
}

bool RdSensorURU2000::readImage(bool fingerDown) {
  const uint8_t zeros[] = {0x00, 0x00, 0x00};
  // The write to register 0x04 repeats the set-up write, and its result is ignored.
  writeBlock(0x04, zeros, 3, uru2000::kTimeoutMs);
  const int got = usb_bulk_read(usbHandle(), bulkEndpoint_, reinterpret_cast<char*>(raw_),
                                uru2000::kImageReadBytes, uru2000::kTimeoutMs);
  // Only -110 (time-out) among the errors is tolerated; any other negative count reports the
  // reader as failed.
  if (got < 0 && got != -110) return false;
  // Only a whole image is a fingerprint: a time-out or a short read leaves
  // part of the buffer unwritten, and that part is not delivered.
  if (got != uru2000::kImageReadBytes) return true;
  prepareImage(raw_);
  // Without a finger-down status, the image is wrapped in a down and an up notification, so
  // listeners still see a touch around each image.
  if (!fingerDown) notifyFinger(RD_FINGER_DOWN);
  notifyImage(uru2000::kImageWidth, uru2000::kImageHeight, image_, uru2000::kResolutionDpi,
              uru2000::kResolutionDpi);
  if (!fingerDown) notifyFinger(RD_FINGER_UP);
  return true;
}

// If set-up fails, the reader is marked lost before any status is read. Afterwards each pass reads
// one status packet and the loop ends on the first transfer error.
int RdSensorURU2000::run() {
  if (!setUpReader()) {
    markReaderLost();
    return 0;
  }
  bool fingerDown = false;
  uint8_t status[uru2000::kStatusBytes];
  uint8_t value = 0;
  uint8_t block[4];
  while (running()) {
    const int got = usb_interrupt_read(usbHandle(), interruptEndpoint_,
                                       reinterpret_cast<char*>(status), sizeof status,
                                       uru2000::kStatusTimeoutMs);
    // -110 and -116 are treated as an empty wait. These passes skip the register reads and the
    // sleep, because the read itself waited up to 100 ms.
    if (got == -110 || got == -116) continue;  // no status within the time-out
    if (got < 0) {
      markReaderLost();
      break;
    }
    // A packet shorter than two bytes reports nothing.
    const uint8_t kind = got >= 2 ? status[0] : 0;
    if (kind == uru2000::kStatusFinger) {
      const bool present = status[1] == 1;
      if (present && !fingerDown) notifyFinger(RD_FINGER_DOWN);
      if (!present && fingerDown) notifyFinger(RD_FINGER_UP);
      fingerDown = present;
    }
    // Register 0x0F is read on every pass that got a packet, and its result is ignored.
    readRegister(0x0F, &value);
    if (kind == uru2000::kStatusImage && !readImage(fingerDown)) {
      markReaderLost();
      break;
    }
    // Register 0x0A is read on every pass. Block 0x2E is read only when no image was announced. A
    // failure in either ends the loop as a lost reader.
    if (readRegister(0x0A, &value) < 0 ||
        (kind != uru2000::kStatusImage && readBlock(0x2E, block, 4, uru2000::kTimeoutMs) < 0)) {
      markReaderLost();
      break;
    }
    sleepMs(uru2000::kLoopSleepMs);
  }
  return 0;
}
