// The Hlv family: 1491:0020 (model 0) and 1491:0088 (model 1), ids "Hlvn"
// and the device number as four hexadecimal digits.
#include "hlv/capture_hlv.h"

#include <cstdio>
#include <new>

#include "hlv/hlv_protocol.h"
#include "hlv/sensor_hlv.h"

namespace {

constexpr UsbIds kHlvIds[] = {{hlv::kVendor, hlv::kProductModel0},
                              {hlv::kVendor, hlv::kProductModel1}};
constexpr int kHlvEndpoints = 2;  // commands out, replies in

void describeHlv(const char* name, const struct usb_device* device, char* id, char* info) {
  std::snprintf(id, RdSensorDriver::kIdCapacity, "%s%04X", name, device->devnum);
  std::snprintf(info, RdSensorDriver::kInfoCapacity, "%d", device->devnum);
}

RdSensorDriver* createHlvDriver(usb_dev_handle* handle, const char* id, const char* info) {
  const int model = usb_device(handle)->descriptor.idProduct == hlv::kProductModel1 ? 1 : 0;
  try {
    return new RdSensorHlv(handle, id, info, model);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the half-made driver closed the handle
  }
}

}  // namespace

const CaptureFamily RdCaptureHlv::kFamily = {
    "Hlvn", kHlvIds, 2, kHlvEndpoints, &describeHlv, &createHlvDriver};

RdCaptureHlv::RdCaptureHlv() : RdCaptureObject(kFamily) {}
