// The UpekTC family: 0483:2015, ids "UpTC" and the device number.
#include "upektc/capture_upektc.h"

#include <cstdio>

#include "upektc/sensor_upektc.h"

namespace {

constexpr UsbIds kUpekTcIds[] = {{RdSensorUpekTC::kVendor, RdSensorUpekTC::kProduct}};
constexpr int kUpekTcEndpoints = 0;  // fixed endpoint numbers
constexpr int kUpekIdLength = 10;

void describeUpekTc(const char* name, const struct usb_device* device, char* id, char* info) {
  std::snprintf(id, kUpekIdLength + 1, "%s%d", name, device->devnum);
  std::snprintf(info, RdSensorDriver::kInfoCapacity, "%d", device->devnum);
}

}  // namespace

const CaptureFamily RdCaptureUpekTC::kFamily = {
    "UpTC", kUpekTcIds, 1, kUpekTcEndpoints, &describeUpekTc, &createDriverOf<RdSensorUpekTC>};

RdCaptureUpekTC::RdCaptureUpekTC() : RdCaptureObject(kFamily) {}
