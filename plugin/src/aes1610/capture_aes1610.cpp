// The AES1610 family: 08ff:1600, ids "Au16" "10" and the device number.
#include "aes1610/capture_aes1610.h"

#include <cstdio>

#include "aes1610/sensor_aes1610.h"

namespace {

constexpr UsbIds kAes1610Ids[] = {{aes1610::kVendor, aes1610::kProduct}};
constexpr int kAes1610Endpoints = 2;  // register writes out, frames in
constexpr int kAesIdLength = 10;

void describeAes1610(const char* name, const struct usb_device* device, char* id, char* info) {
  char number[5];  // at most 4 characters of the device number
  std::snprintf(number, sizeof number, "%d", device->devnum);
  std::snprintf(id, kAesIdLength + 1, "%s10%s", name, number);
  std::snprintf(info, RdSensorDriver::kInfoCapacity, "%d", device->devnum);
}

}  // namespace

const CaptureFamily RdCaptureAES1610::kFamily = {
    "Au16", kAes1610Ids, 1, kAes1610Endpoints, &describeAes1610, &createDriverOf<RdSensorAES1610>};

RdCaptureAES1610::RdCaptureAES1610() : RdCaptureObject(kFamily) {}
