// Sensor ids and information texts of the AES readers.
#include "aes/aes_reader_id.h"

#include <cstdio>

#include "sensor_driver.h"

namespace {
constexpr int kAesIdLength = 10;
}  // namespace

void describeAesReader(const char* name, const char* modelDigits, const struct usb_device* device,
                       char* id, char* info) {
  char number[5];  // at most 4 characters of the device number
  std::snprintf(number, sizeof number, "%d", device->devnum);
  std::snprintf(id, kAesIdLength + 1, "%s%s%s", name, modelDigits, number);
  std::snprintf(info, RdSensorDriver::kInfoCapacity, "%d", device->devnum);
}
