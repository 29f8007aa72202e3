// RdSensorBioI: the BioI area reader (113f:1004). 64-byte command blocks go
// to the first endpoint of interface 0, 3-byte status replies come from the
// second and raw 440 x 360 frames from the third. The reader is set up inside
// startCapture on the caller's thread; the capture loop then reads frames
// continuously and decides presence at three sensitivities (a finger is
// noticed at factor 5, imaged only from a frame passing factor 10 and counts
// as lifted only when a frame fails factor 2). Images are 288 x 352 at
// 500 dpi. The reader has no information text and no option.
#pragma once

#include <cstdint>

#include "bioi/bioi_commands.h"
#include "bioi/bioi_image.h"
#include "finger_detector.h"
#include "sensor_driver.h"

class RdSensorBioI : public RdSensorDriver {
 public:
  static constexpr uint16_t kVendor = 0x113f;
  static constexpr uint16_t kProduct = 0x1004;
  static constexpr int kEndpoints = 3;
  static constexpr int kResolution = 500;
  static constexpr int kNoticeFactor = 5;
  static constexpr int kImageFactor = 10;
  static constexpr int kLiftFactor = 2;
  // Reply reads that time out or come back empty before the set-up gives up.
  static constexpr int kReplyAttempts = 5;

  // info is not kept: the reader has no information text.
  RdSensorBioI(usb_dev_handle* handle, const char* id, const char* info);
  ~RdSensorBioI() override;

  int getSensorInfo(const char** text) override;
  int setSensorOption(unsigned char value) override;
  int getSensorOption(unsigned char* value) override;

  // Converts the raw frame buffer into the image buffer.
  bool convertImage();
  uint8_t* rawFrame() { return raw_; }
  const uint8_t* image() const { return image_; }
  int commandEndpoint() const { return commandEndpoint_; }
  int replyEndpoint() const { return replyEndpoint_; }
  int imageEndpoint() const { return imageEndpoint_; }

  int run() override;

 protected:
  int prepareCapture() override;
  Acquisition acquire() override { return Acquisition(); }  // run() reads frames itself

 private:
  // Writes one block whole; false otherwise.
  bool writeBlock(const uint8_t* block);
  // Writes block with the latest reply copied in at offset.
  bool writeWithReply(const uint8_t* block, int offset);
  // Reads the 3-byte reply, repeating (paced, bounded) after time-outs and
  // empty replies.
  bool readReply();
  // One frame through the three-state detector.
  void examineFrame(FingerDetector* detector, int* state);

  uint8_t* raw_;
  uint8_t* image_;
  BioIImageConverter converter_;
  int commandEndpoint_ = 0;
  int replyEndpoint_ = 0;
  int imageEndpoint_ = 0;
  uint8_t reply_[bioi::kReplyBytes] = {};
};
