// RdCaptureDPMS: the capture object of the DPMS readers and the URU2000
// reader ("DPMS"), whose sensor ids come from the readers' serial numbers.
#pragma once

#include "capture/capture_object.h"

class RdCaptureDPMS : public RdCaptureObject {
 public:
  RdCaptureDPMS();
  static const CaptureFamily kFamily;

  // "DPMS" and the six characters before the serial number's last one;
  // false when the serial has fewer than seven characters.
  static bool sensorIdFromSerial(const char* serial, char* id);

 protected:
  usb_dev_handle* openReader(struct usb_device* device, char* id, char* info) override;
};
