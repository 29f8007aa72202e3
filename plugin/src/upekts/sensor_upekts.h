// RdSensorUpekTS: the UpekTS area reader (0483:2016), spoken to in framed
// messages on bulk endpoints 2 (out) and 0x81 (in). Each capture step opens
// the reader, arms it, polls its status until a final one and fetches a
// 208 x 288 image; presence is decided at factor 30 and the second image of
// a touch is delivered at 500 dpi. The plug-in's entry table creates no
// capture object for this reader, so no such driver is made in a standard
// build.
#pragma once

#include <cstdint>
#include <vector>

#include "finger_detector.h"
#include "sensor_driver.h"
#include "upekts/upekts_protocol.h"

class RdSensorUpekTS : public RdSensorDriver {
 public:
  static constexpr uint16_t kVendor = 0x0483;
  static constexpr uint16_t kProduct = 0x2016;
  static constexpr int kWidth = 208;
  static constexpr int kHeight = 288;
  static constexpr int kImageBytes = kWidth * kHeight;  // 59904
  static constexpr int kResolution = 500;
  static constexpr int kDetectorFactor = 30;
  static constexpr int kOutEndpoint = 2;
  static constexpr int kInEndpoint = 0x81;
  static constexpr uint8_t kFirstSequence = 0xF0;
  // Capture-step results besides 1 (an image) and negative failures.
  static constexpr int kStepNoImage = 3;
  static constexpr int kStepFirstFinal = 100;
  static constexpr int kStepLastFinal = 103;
  // Status-3 results in a row after which the loop gives the reader up.
  static constexpr int kMaxNoImageSteps = 3;
  // Steps in a row that find the reader gone (-19) before the loop gives it
  // up.
  static constexpr int kLostStepsToGiveUp = 3;

  RdSensorUpekTS(usb_dev_handle* handle, const char* id, const char* info);
  ~RdSensorUpekTS() override;

  // 0; -22 for a null payload with a length (or a length past 4095); the
  // write's error; -5 for a short write.
  int writeMessage(uint8_t type, uint8_t flags, const uint8_t* payload, int length);
  int writePlain(uint8_t type, const uint8_t* payload, int length);
  // One whole frame with its CRC checked; false when none arrived.
  bool readMessage(std::vector<uint8_t>* frame);
  // 2 for a command reply (kind: its sequence flags, subcode), 1 for another
  // message (kind: its type), -1 when no valid message arrived. Type-8
  // messages are answered and skipped. Every out argument may be null.
  int receiveMessage(int* kind, int* subcode, std::vector<uint8_t>* data);
  int sendCommand(uint8_t subcode, const uint8_t* data, int count);
  // 0 for a reply to the last command with this subcode, else -1.
  int expectReply(int subcode, std::vector<uint8_t>* data);
  int checkReady();
  int openReader();
  // 1: an image; 3: no image; 100 to 103: final statuses; negative: failure.
  int captureStep(bool begin);

  uint8_t sequence() const { return sequence_; }
  const uint8_t* image() const { return image_.empty() ? nullptr : image_.data(); }
  int imageLength() const { return static_cast<int>(image_.size()); }

  int run() override;

 protected:
  Acquisition acquire() override { return Acquisition(); }  // run() drives the steps itself

 private:
  // Polls until a final status; fetches the image when it is ready.
  int pollUntilFinal();
  int fetchImage();

  std::vector<uint8_t> image_;
  uint8_t sequence_ = kFirstSequence;
};
