// RdSensorURU2000: the URU2000 reader (05ba:0002), on the DPMS driver's
// constructor, start, stop and resampling. No table and no challenge: a
// register set-up, then 8-byte status packets that report the finger state
// and announce images of 230 x 248 packed 4-bit pixels, delivered unpacked,
// inverted and corrected to 310 x 400 at 500 dpi. Finger presence comes from
// the reader's own status packets.
#pragma once

#include "dpms/sensor_dpms.h"

class RdSensorURU2000 : public RdSensorDPMS {
 public:
  RdSensorURU2000(usb_dev_handle* handle, const char* id, const char* info, int model = 0);

  int run() override;

  // Unpacks the 4-bit pixels after the header of raw in place (inverted),
  // then resamples them into the image buffer.
  void prepareImage(uint8_t* raw);
  static void unpackPixels(uint8_t* pixels, int packedBytes);

 private:
  bool setUpReader();
  // Reads and delivers one announced image; false when the reader failed.
  bool readImage(bool fingerDown);
};
