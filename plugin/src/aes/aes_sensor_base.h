// RdSensorAESBase: what the AES readers share. The host writes (register,
// value) byte pairs in bulk transfers and reads frames of 4-bit pixels; the
// swipe readers' narrow frames are stitched into one image by finding how
// far each frame moved against the one before. Holds the frame geometry, the
// register writes, frame unpacking and stitching, the image flips, the image
// buffer and the AES capture loop (set-up and acquisition under usbMutex).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sensor_driver.h"

// Geometry and capture-loop values of one AES reader model.
struct AesSensorProfile {
  int frameWidth;      // pixels per frame row
  int frameRows;       // rows per frame (even)
  int maxFrames;       // most frames one capture collects
  bool hasSetUp;       // initSensor() runs before the loop
  int detectorFactor;  // FingerDetector row and column factor
  int resolution;      // dots per inch, x and y
  // Bytes of the image buffer; 0 for the swipe layout (maxFrames packed
  // frames, then maxFrames unpacked frames).
  int imageBufferBytes;
};

class RdSensorAESBase : public RdSensorDriver {
 public:
  static constexpr int kRegisterEndpoint = 0x02;
  static constexpr int kFrameEndpoint = 0x81;
  static constexpr int kTimeoutMs = 4000;
  static constexpr int kMaxBatchPairs = 16;
  static constexpr int kGreyStep = 36;  // grey level of one 3-bit step
  static constexpr int kMinFingerHeight = 50;

  // The image buffer holds maxFrames packed frames followed by the stitching
  // area of maxFrames unpacked frames. Throws std::bad_alloc when it cannot
  // be allocated; the handle is then already closed.
  RdSensorAESBase(usb_dev_handle* handle, const char* id, const char* info,
                  const AesSensorProfile& profile);
  ~RdSensorAESBase() override;

  // Acquires one image into the image buffer: 0 or a negative code.
  virtual int captureImage() = 0;
  // Reads length bytes: 0, a negative libusb result, or -5 when short.
  virtual int readBulk(unsigned char* buffer, int length);
  virtual int initSensor() { return 0; }
  virtual int shutdownSensor() { return 0; }

  // Rows by which frame lies below anchor (both unpacked frames); *error is
  // the mean absolute difference of the overlap times 15. Ties keep the
  // smaller shift.
  virtual int bestOffset(const uint8_t* anchor, const uint8_t* frame, uint32_t* error) const;
  // Unpacks count packed frames into out (count unpacked frames of room;
  // reverse fills the slots from the end) and stitches them down from slot
  // 0. Returns the image height; the image is the first height rows of out.
  virtual int stitchFrames(const uint8_t* packed, uint8_t* out, int count, bool reverse,
                           uint32_t* totalError) const;
  virtual void flipVertical(uint8_t* image, int width, int rows) const;
  virtual void mirrorHorizontal(uint8_t* image, int width, int rows) const;
  virtual void invertImage(uint8_t* image, int width, int rows) const;

  // Sends pairs (count two-byte records) to the register endpoint in batches
  // of at most 16 pairs; a pair with register 0 separates batches and is not
  // sent. 0, the negative libusb result, or -5 for a short write.
  int writeRegisters(const uint8_t* pairs, int count);
  // Sends all pairs in one write, register-0 pairs included.
  int writeRegisterBlock(const uint8_t* pairs, int count);
  // Unpacks one packed frame (column after column; byte k of a column holds
  // rows 2k in bits 0-2 and 2k + 1 in bits 4-6) into frameRows rows.
  void unpackFrame(const uint8_t* packed, uint8_t* out) const;
  // Unpacks rows x width pixels of that format into out, row by row.
  static void unpackPixels(const uint8_t* packed, int width, int rows, uint8_t* out);

  int frameWidth() const { return profile_.frameWidth; }
  int frameRows() const { return profile_.frameRows; }
  int framePixels() const { return framePixels_; }
  int maxFrames() const { return profile_.maxFrames; }
  int packedFrameBytes() const { return framePixels_ / 2; }
  const uint8_t* image() const { return imageBuffer_; }
  int imageWidth() const { return imageWidth_; }
  int imageHeight() const { return imageHeight_; }

 protected:
  // Stitches the frames packed at the start of the image buffer both ways,
  // keeps the direction with the smaller error (the forward one only when
  // strictly smaller, then half-turned), moves the image to the start of the
  // buffer and inverts it. Sets the image height and width.
  void assembleSwipe(int frames);
  uint8_t* imageBuffer() { return imageBuffer_; }
  size_t bufferSize() const { return bufferSize_; }
  void setImageSize(int width, int height) {
    imageWidth_ = width;
    imageHeight_ = height;
  }
  uint8_t* packedFrame(int index) {
    return imageBuffer_ + static_cast<size_t>(index) * packedFrameBytes();
  }

  int setUpCapture() override;
  Acquisition acquire() override;

 private:
  const AesSensorProfile profile_;
  const int framePixels_;
  uint8_t* imageBuffer_ = nullptr;
  size_t bufferSize_ = 0;
  int imageHeight_ = 0;
  int imageWidth_ = 0;
};
