// The AES1610 family: 08ff:1600, ids "Au16" "10" and the device number.
#include "aes1610/capture_aes1610.h"

#include "aes/aes_reader_id.h"
#include "aes1610/sensor_aes1610.h"

namespace {

constexpr UsbIds kAes1610Ids[] = {{aes1610::kVendor, aes1610::kProduct}};
constexpr int kAes1610Endpoints = 2;  // register writes out, frames in

void describeAes1610(const char* name, const struct usb_device* device, char* id, char* info) {
  describeAesReader(name, "10", device, id, info);
}

}  // namespace

const CaptureFamily RdCaptureAES1610::kFamily = {
    "Au16", kAes1610Ids, 1, kAes1610Endpoints, &describeAes1610, &createDriverOf<RdSensorAES1610>};

RdCaptureAES1610::RdCaptureAES1610() : RdCaptureObject(kFamily) {}
