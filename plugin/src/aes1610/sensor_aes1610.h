// RdSensorAES1610: the AES1610 swipe reader (08ff:1600). The finger slides
// over a strip 128 pixels wide; the reader sends frames of 8 rows until the
// strip has stayed empty for 50 strips (or 350 frames are read), and the
// frames are stitched into one 500 dpi image.
#pragma once

#include "aes/aes_sensor_base.h"
#include "aes1610/aes1610_protocol.h"

class RdSensorAES1610 : public RdSensorAESBase {
 public:
  RdSensorAES1610(usb_dev_handle* handle, const char* id, const char* info);
  ~RdSensorAES1610() override;

  int captureImage() override;
  int initSensor() override;
  int shutdownSensor() override;

 protected:
  void afterFailedSetUp() override { shutdownSensor(); }
  void finishCapture() override { shutdownSensor(); }

 private:
  // Reads two packets and appends their frames; *lastPacketEmpty tells
  // whether the second packet's finger bytes sum to 0.
  int readFramePair(int* frames, bool* lastPacketEmpty);
  int writeProgram(const uint8_t* program, int bytes);

  uint8_t packet_[aes1610::kPacketBytes] = {};
};
