// RdSensorAES2501: the AES2501 swipe reader (08ff:2580). The finger slides
// over a strip 192 pixels wide; the reader is calibrated once when capture
// starts, then sends frames of 16 rows, each with a grey-level histogram,
// until a frame shows no ridges (or 150 frames are read). The frames are
// stitched into one 500 dpi image.
#pragma once

#include <cstddef>

#include "aes/aes_sensor_base.h"
#include "aes2501/aes2501_protocol.h"

class RdSensorAES2501 : public RdSensorAESBase {
 public:
  RdSensorAES2501(usb_dev_handle* handle, const char* id, const char* info);
  ~RdSensorAES2501() override;

  int captureImage() override;
  // Calibrates the reader: 0 or the first failed transfer's code.
  int initSensor() override;

  // Sends the dump request and reads the register dump (kDumpBytes).
  int readRegisterDump(uint8_t* dump);
  // The value of register (0x80 to 0x9f) in a register dump; -84 for a
  // dump without its marker, -22 for a register out of range.
  static int registerValue(const uint8_t* dump, int reg);
  // The sum of bins firstBin to 15 of a histogram block (marker, then 16
  // little-endian bins); -84 without the marker, -22 for firstBin > 15.
  static int histogramSum(const uint8_t* block, int firstBin);

 private:
  template <size_t Bytes>
  int writeProgram(const uint8_t (&program)[Bytes]) {
    return writeRegisters(program, aes2501::pairCount(static_cast<int>(Bytes)));
  }
  // Reads one frame packet into packet_ and checks both markers.
  int readFramePacket();

  uint8_t packet_[aes2501::kPacketBytes] = {};
};
