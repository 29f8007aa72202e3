// RdSensorDPMS: the DPMS readers (05ba:0007, 05ba:000a, 045e:00bb, 045e:00bc,
// 045e:00bd, 045e:00ca; models 1 to 6). At start the driver uploads a device
// data table and answers the reader's 16-byte challenge with AES-128; then
// the reader signals each touch with an interrupt packet and sends one frame
// of 384 x 289 pixels, which the driver turns, inverts and corrects onto a
// 355 x 390 image at 500 dpi. Each touch is reported as finger down, the
// image and finger up at once; a cycle lasts at least 250 ms.
#pragma once

#include <cstdint>

#include "sensor_driver.h"

class RdSensorDPMS : public RdSensorDriver {
 public:
  // info is the reader's serial-number string. model 1 to 6 (0: URU2000).
  RdSensorDPMS(usb_dev_handle* handle, const char* id, const char* info, int model);
  ~RdSensorDPMS() override;

  // True when the device offers the interface this model uses with its two
  // endpoints (touch packets, then frames).
  static bool hasModelInterface(const struct usb_device* device, int model);
  // The model 1 to 6 of a DPMS product id, 0 for any other.
  static int modelOf(uint16_t vendor, uint16_t product);

  int setSensorOption(unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int getSensorOption(unsigned char*) override { return RD_CAP_NOT_SUPPORTED; }

  int run() override;

  // The start-up steps and image path, also usable on their own.
  void uploadTables();
  // Encrypts challenge with the reader key (one AES-128 block).
  static void answerChallenge(const uint8_t* challenge, uint8_t* answer);
  static void turnImage(uint8_t* image, int width, int height);
  // Turns the frame's pixels (after its header) and resamples them into the
  // image buffer.
  void prepareImage(uint8_t* frame);
  void resampleImage(const uint8_t* source, int sw, int sh, int dw, int dh, const float p[8],
                     float scale);

  int model() const { return model_; }
  const uint8_t* image() const { return image_; }

 protected:
  // The touch loop of run() replaces the common acquire-and-report loop.
  Acquisition acquire() override { return Acquisition(); }

  int readRegister(int reg, uint8_t* value);
  int writeRegister(int reg, uint8_t value);
  int readBlock(int address, uint8_t* bytes, int count, int timeoutMs);
  int writeBlock(int address, const uint8_t* bytes, int count, int timeoutMs);
  void sleepMs(int ms) const;

  uint8_t* raw_;    // one frame: header + pixels
  uint8_t* image_;  // the delivered image
  int bulkEndpoint_ = 0;
  int interruptEndpoint_ = 0;

 private:
  void startReader();
  void rampLevel(const uint8_t* levels, int count, int sleepAfterMs);
  // One touch: arm, read the frame, report, pace. False when the loop ends
  // (alive is cleared where the reader failed).
  bool readTouch(class FingerDetector* detector);
  void closeReader();

  int model_;
};
