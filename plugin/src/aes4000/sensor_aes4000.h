// RdSensorAES4000: the AES4000 area reader (08ff:5500, 08ff:5501). The
// finger rests on a 96 x 96 sensor; one register program starts an
// acquisition and the reader answers with the whole image in one packet of
// six bands. No set-up and no stitching; images are reported at 250 dpi.
#pragma once

#include "aes/aes_sensor_base.h"
#include "aes4000/aes4000_protocol.h"

class RdSensorAES4000 : public RdSensorAESBase {
 public:
  RdSensorAES4000(usb_dev_handle* handle, const char* id, const char* info);
  ~RdSensorAES4000() override;

  // 0, -5 for a short packet, or a negative libusb result (-110 when the
  // reader stays silent through every retry or capture is being stopped).
  int captureImage() override;
  // An area reader has nothing to stitch: both return 0.
  int bestOffset(const uint8_t* anchor, const uint8_t* frame, uint32_t* error) const override;
  int stitchFrames(const uint8_t* packed, uint8_t* out, int count, bool reverse,
                   uint32_t* totalError) const override;

  // Unpacks rows x width pixels (column after column, two rows a byte) into
  // out, row by row.
  static void unpackBand(const uint8_t* data, int width, int rows, uint8_t* out);

 private:
  // Reads the image packet, repeating timed-out reads a bounded number of
  // times and not at all once the capture loop is being stopped.
  int readImagePacket();
  bool captureStopping() const { return !notOnCaptureThread() && !running(); }

  uint8_t packet_[aes4000::kPacketBytes] = {};
};
