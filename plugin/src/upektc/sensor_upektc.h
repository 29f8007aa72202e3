// RdSensorUpekTC: the UpekTC area reader (0483:2015). 64-byte command blocks
// go to bulk endpoint 3; commands of a class with bit 7 set are answered by
// 64 bytes on bulk endpoint 0x82 and the image command by one 208 x 288
// image. Each capture runs the 53-step start-up sequence, then asks for
// images one at a time and delivers the first image of each touch, unchanged,
// at 508 dpi.
#pragma once

#include <cstdint>

#include "finger_detector.h"
#include "sensor_driver.h"
#include "upektc/upektc_commands.h"

class RdSensorUpekTC : public RdSensorDriver {
 public:
  static constexpr uint16_t kVendor = 0x0483;
  static constexpr uint16_t kProduct = 0x2015;
  static constexpr int kWidth = 208;
  static constexpr int kHeight = 288;
  static constexpr int kImageBytes = kWidth * kHeight;  // 59904
  static constexpr int kResolution = 508;
  static constexpr int kDetectorFactor = 20;
  static constexpr int kCommandEndpoint = 3;
  static constexpr int kReplyEndpoint = 0x82;
  static constexpr int kReplyBytes = 64;
  // Image transfers that find the reader gone before the loop gives it up.
  static constexpr int kLostTransfersToGiveUp = 3;

  RdSensorUpekTC(usb_dev_handle* handle, const char* id, const char* info);
  ~RdSensorUpekTC() override;

  // Writes one block; reads replyLength bytes into destination (when given
  // and they all arrived). -1 when the block did not go out whole, 0 without
  // a reply, else the read's result (count or negative error).
  int sendCommand(const uint8_t* block, int replyLength, uint8_t* destination);
  // The start-up sequence: 0, or the first negative step result.
  int initDevice();
  // 0 when a whole image arrived in the image buffer, else -1.
  int captureImage();
  // The reply length a block asks for, from its class byte.
  static int replyLengthOf(const uint8_t* block);

  const uint8_t* image() const { return image_; }

 protected:
  int setUpCapture() override;
  Acquisition acquire() override;

 private:
  uint8_t* image_;
  FingerDetector detector_{kWidth, kHeight};
  int lastUsbResult_ = 0;  // of sendCommand's last transfer
  int lostTransfers_ = 0;
};
