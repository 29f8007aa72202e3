// The BioI family: 113f:1004, ids "BIOI" and the device number as four
// upper-case hexadecimal digits; no information text.
#include "bioi/capture_bioi.h"

#include <cstdio>

#include "bioi/sensor_bioi.h"

namespace {

constexpr UsbIds kBioIIds[] = {{RdSensorBioI::kVendor, RdSensorBioI::kProduct}};

void describeBioI(const char* name, const struct usb_device* device, char* id, char* info) {
  std::snprintf(id, RdSensorDriver::kIdCapacity, "%s%04X", name, device->devnum);
  info[0] = '\0';
}

}  // namespace

const CaptureFamily RdCaptureBioI::kFamily = {
    "BIOI", kBioIIds, 1, RdSensorBioI::kEndpoints, &describeBioI, &createDriverOf<RdSensorBioI>};

RdCaptureBioI::RdCaptureBioI() : RdCaptureObject(kFamily) {}
