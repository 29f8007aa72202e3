// Register writes, frame unpacking, stitching and the AES capture loop.
#include "aes/aes_sensor_base.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "finger_detector.h"
#include "usb_mutex.h"

// imageWidth_ starts at the frame width and imageHeight_ stays 0 until a capture sets them. With
// imageBufferBytes 0 the buffer gets the swipe layout: maxFrames packed frames of framePixels / 2
// bytes, then maxFrames unpacked frames. For a 128 x 8 frame and 350 frames that is 350 * 1024 * 3
// / 2 = 537600 bytes, of which the first 179200 are packed. calloc zeroes the whole buffer.
RdSensorAESBase::RdSensorAESBase(usb_dev_handle* handle, const char* id, const char* info,
                                 const AesSensorProfile& profile)
    : RdSensorDriver(handle, id, info),
      profile_(profile),
      framePixels_(profile.frameWidth * profile.frameRows) {
  bufferSize_ = profile_.imageBufferBytes > 0 ? static_cast<size_t>(profile_.imageBufferBytes)
                                              : static_cast<size_t>(profile_.maxFrames) *
                                                    static_cast<size_t>(framePixels_) * 3 / 2;
  imageBuffer_ = static_cast<uint8_t*>(std::calloc(bufferSize_, 1));
  if (imageBuffer_ == nullptr) throw std::bad_alloc();
  imageWidth_ = profile_.frameWidth;
}

// The capture is stopped while imageBuffer_ is still allocated. Any virtual call made here reaches
// only the base versions.
RdSensorAESBase::~RdSensorAESBase() {
  stopCapture();
  std::free(imageBuffer_);
}

// Returns 0 only when exactly length bytes arrived. A partial read gives RD_CAP_SHORT_TRANSFER
// even though some data landed in buffer.
int RdSensorAESBase::readBulk(unsigned char* buffer, int length) {
  const int result = usb_bulk_read(usbHandle(), kFrameEndpoint, reinterpret_cast<char*>(buffer),
                                   length, kTimeoutMs);
  if (result < 0) return result;
  return result < length ? RD_CAP_SHORT_TRANSFER : 0;
}

// Pairs with register 0 split the list into runs. Each run goes out in writes of at most 16 pairs.
// For 20 nonzero pairs, a separator and 3 more pairs, the writes carry 16, 4 and 3 pairs.
int RdSensorAESBase::writeRegisters(const uint8_t* pairs, int count) {
  int i = 0;
  while (i < count) {
    // Leading or repeated separators are skipped one pair at a time.
    if (pairs[2 * i] == 0) {
      ++i;
      continue;
    }
    int batch = 0;
    while (i + batch < count && batch < kMaxBatchPairs && pairs[2 * (i + batch)] != 0) ++batch;
    char buffer[2 * kMaxBatchPairs];
    std::memcpy(buffer, pairs + 2 * i, static_cast<size_t>(2 * batch));
    const int result =
        usb_bulk_write(usbHandle(), kRegisterEndpoint, buffer, 2 * batch, kTimeoutMs);
    if (result < 0) return result;
    if (result < 2 * batch) return RD_CAP_SHORT_TRANSFER;
    i += batch;
    if (i < count && pairs[2 * i] == 0) ++i;
  }
  return 0;
}

// One write of 2 * count bytes, so no pair is filtered out. A count of 0 or less sends nothing and
// returns 0.
int RdSensorAESBase::writeRegisterBlock(const uint8_t* pairs, int count) {
  if (count <= 0) return 0;
  const int bytes = 2 * count;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
  // On allocation failure nothing is written.
  if (buffer == nullptr) return RD_CAP_OUT_OF_MEMORY;
  std::memcpy(buffer, pairs, static_cast<size_t>(bytes));
  const int result = usb_bulk_write(usbHandle(), kRegisterEndpoint, buffer, bytes, kTimeoutMs);
  std::free(buffer);
  if (result < 0) return result;
  return result < bytes ? RD_CAP_SHORT_TRANSFER : 0;
}

void RdSensorAESBase::unpackFrame(const uint8_t* packed, uint8_t* out) const {
  unpackPixels(packed, profile_.frameWidth, profile_.frameRows, out);
}

// Column c's bytes start at c * rows / 2. Each byte yields two vertically adjacent pixels, each
// scaled by 36 from a 3-bit value to 0..252. Byte 0x53 gives 3 * 36 = 108 for row 2k and 5 * 36 =
// 180 for row 2k + 1. Bits 3 and 7 are ignored.
void RdSensorAESBase::unpackPixels(const uint8_t* packed, int width, int rows, uint8_t* out) {
  const int pairsPerColumn = rows / 2;
  for (int column = 0; column < width; ++column) {
    const uint8_t* source = packed + column * pairsPerColumn;
    for (int k = 0; k < pairsPerColumn; ++k) {
      out[(2 * k) * width + column] = static_cast<uint8_t>(kGreyStep * (source[k] & 0x07));
      out[(2 * k + 1) * width + column] =
          static_cast<uint8_t>(kGreyStep * ((source[k] >> 4) & 0x07));
    }
  }
}

// Each shift s compares the last frameRows - s rows of anchor with the first rows of frame. The
// sum of absolute differences is scaled to 15 times the per-pixel mean, so overlaps of different
// sizes compare fairly. With width 128, s = 7 compares 128 pixels: a sum of 256 gives 256 * 15 /
// 128 = 30. Shift 0 compares the whole frame.
int RdSensorAESBase::bestOffset(const uint8_t* anchor, const uint8_t* frame,
                                uint32_t* error) const {
  const int width = profile_.frameWidth;
  // This start value is above any reachable score, so shift 0 is always taken first.
  uint32_t smallest = 255u * static_cast<uint32_t>(framePixels_);
  int best = 0;
  for (int s = 0; s < profile_.frameRows; ++s) {
    const int n = (profile_.frameRows - s) * width;
    const uint8_t* shifted = anchor + s * width;
    uint32_t d = 0;
    for (int k = 0; k < n; ++k) d += static_cast<uint32_t>(std::abs(shifted[k] - frame[k]));
    const uint32_t m = d * 15u / static_cast<uint32_t>(n);
    // Only a strictly smaller score replaces best, so the smaller shift wins ties.
    if (m < smallest) {
      smallest = m;
      best = s;
    }
  }
  if (error != nullptr) *error = smallest;
  return best;
}

int RdSensorAESBase::stitchFrames(const uint8_t* packed, uint8_t* out, int count, bool reverse,
                                  uint32_t* totalError) const {
  if (totalError != nullptr) *totalError = 0;
  if (count <= 0) return 0;
  // With reverse set, packed frame f lands in slot count - 1 - f, so the later frames come first
  // in stitching order.
  for (int f = 0; f < count; ++f) {
    const int slot = reverse ? count - 1 - f : f;
    unpackFrame(packed + static_cast<size_t>(f) * packedFrameBytes(),
                out + static_cast<size_t>(slot) * framePixels_);
  }
  int height = profile_.frameRows;
  uint8_t* anchor = out;
  uint32_t total = 0;
  // Each frame is laid over the image at the anchor after it moves down by the chosen shift, and
  // the height grows by that shift. Shifts of 3 and 2 on 8-row frames give 13 rows. A shift is at
  // most frameRows - 1, so the copy ends before slot i + 1 and frames not yet stitched stay
  // intact. memmove is needed because the copy can overlap slot i itself.
  for (int i = 1; i < count; ++i) {
    const uint8_t* frame = out + static_cast<size_t>(i) * framePixels_;
    uint32_t e = 0;
    const int s = bestOffset(anchor, frame, &e);
    total += e;
    height += s;
    anchor += static_cast<size_t>(s) * profile_.frameWidth;
    std::memmove(anchor, frame, static_cast<size_t>(framePixels_));
  }
  if (totalError != nullptr) *totalError = total;
  return height;
}

// When the row buffer cannot be allocated, the image is left unflipped and nothing is reported.
void RdSensorAESBase::flipVertical(uint8_t* image, int width, int rows) const {
  uint8_t* row = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width)));
  if (row == nullptr) return;
  for (int i = 0; i < rows / 2; ++i) {
    uint8_t* top = image + static_cast<size_t>(i) * width;
    uint8_t* bottom = image + static_cast<size_t>(rows - 1 - i) * width;
    std::memcpy(row, top, static_cast<size_t>(width));
    std::memcpy(top, bottom, static_cast<size_t>(width));
    std::memcpy(bottom, row, static_cast<size_t>(width));
  }
  std::free(row);
}

void RdSensorAESBase::mirrorHorizontal(uint8_t* image, int width, int rows) const {
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = image + static_cast<size_t>(y) * width;
    // When the width is odd, the middle pixel stays in place.
    for (int x = 0; x < width / 2; ++x) {
      const uint8_t t = row[x];
      row[x] = row[width - 1 - x];
      row[width - 1 - x] = t;
    }
  }
}

void RdSensorAESBase::invertImage(uint8_t* image, int width, int rows) const {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(rows);
  for (size_t i = 0; i < n; ++i) image[i] = static_cast<uint8_t>(255 - image[i]);
}

// The stitching area starts where the packed frames end, at maxFrames * framePixels / 2 bytes.
// Each stitchFrames call overwrites it and returns a new height.
void RdSensorAESBase::assembleSwipe(int frames) {
  if (frames > profile_.maxFrames) frames = profile_.maxFrames;
  const int width = profile_.frameWidth;
  uint8_t* output =
      imageBuffer_ + static_cast<size_t>(width) * profile_.frameRows * profile_.maxFrames / 2;
  uint32_t forwardError = 0;
  uint32_t reverseError = 0;
  int height = stitchFrames(imageBuffer_, output, frames, false, &forwardError);
  height = stitchFrames(imageBuffer_, output, frames, true, &reverseError);
  // A tie keeps the reverse result.
  const bool forward = reverseError > forwardError;
  // The reverse pass overwrote the area, so the forward stitch is run again to rebuild its image.
  if (forward) height = stitchFrames(imageBuffer_, output, frames, false, &forwardError);
  // This copies the image down over the packed frames; memmove covers the case where the two
  // regions overlap.
  std::memmove(imageBuffer_, output, static_cast<size_t>(height) * width);
  if (forward) {
    flipVertical(imageBuffer_, width, height);
    mirrorHorizontal(imageBuffer_, width, height);
  }
  invertImage(imageBuffer_, width, height);
  imageHeight_ = height;
  imageWidth_ = width;
}

int RdSensorAESBase::setUpCapture() {
  // A profile without set-up skips initSensor and the lock entirely.
  if (!profile_.hasSetUp) return 0;
  std::lock_guard<UsbMutex> lock(usbMutex);
  return initSensor();
}

// usbMutex is held only for captureImage. Finger detection runs after the lock is released.
RdSensorDriver::Acquisition RdSensorAESBase::acquire() {
  int result;
  {
    std::lock_guard<UsbMutex> lock(usbMutex);
    result = captureImage();
  }
  Acquisition a;
  a.width = imageWidth_;
  a.height = imageHeight_;
  a.pixels = imageBuffer_;
  a.resX = profile_.resolution;
  a.resY = profile_.resolution;
  // Finger detection runs only after a successful capture taller than 50 rows. An empty swipe of
  // height 0 never reaches the detector.
  if (result >= 0 && imageHeight_ > kMinFingerHeight) {
    FingerDetector detector(imageWidth_, imageHeight_);
    a.fingerPresent =
        detector.detect(imageBuffer_, profile_.detectorFactor, profile_.detectorFactor);
  }
  return a;
}
