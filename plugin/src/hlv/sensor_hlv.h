// RdSensorHlv: the Hlv scanners (1491:0020 model 0, 1491:0088 model 1).
// Each image request ('j' and the option byte) is answered with one reply of
// 320 x 480 pixels (after 10240 leading bytes on model 1). A finger is
// reported on the first frame that shows it, its image (flipped top to
// bottom and inverted) from the next frame, and its lifting on the first
// frame without it. Transfers hold usbMutex.
#pragma once

#include <atomic>
#include <cstdint>

#include "hlv/hlv_protocol.h"
#include "sensor_driver.h"

class FingerDetector;

class RdSensorHlv : public RdSensorDriver {
 public:
  RdSensorHlv(usb_dev_handle* handle, const char* id, const char* info, int model);
  ~RdSensorHlv() override;

  // The option byte, sent with every image request (180 at first).
  int setSensorOption(unsigned char value) override;
  int getSensorOption(unsigned char* value) override;

  int run() override;

  // Swaps rows top to bottom and inverts every pixel; returns width * rows.
  static int flipRowsInvert(uint8_t* image, int width, int rows);
  // Reverses every row and inverts every pixel.
  static void mirrorRowsInvert(uint8_t* image, int width, int rows);
  // Turns by 180 degrees and inverts every pixel.
  static void rotate180Invert(uint8_t* image, int width, int height);
  void prepareImage(uint8_t* image) { flipRowsInvert(image, hlv::kImageWidth, hlv::kImageHeight); }

  bool bigPackets() const { return bigPackets_; }
  int extraBytes() const { return extra_; }

 protected:
  // The request loop of run() replaces the common acquire-and-report loop.
  Acquisition acquire() override { return Acquisition(); }

 private:
  enum class Outcome { Done, Stopped, Failed };
  Outcome startScanner();
  Outcome probe();
  // Writes one command (time-outs are the caller's to judge).
  int writeCommand(const uint8_t* bytes, int count);
  // Reads one whole image reply into the buffer; *received tells how much
  // arrived (0 when the scanner sent nothing before a time-out).
  Outcome readReply(int* received);

  int model_;
  int extra_;
  bool bigPackets_ = false;
  int outEndpoint_ = 0;
  int inEndpoint_ = 0;
  std::atomic<uint8_t> requestOption_{hlv::kDefaultOption};
  uint8_t* image_;
};
