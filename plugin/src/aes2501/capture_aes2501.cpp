// The AES2501 family: 08ff:2580, ids "Au25" "01" and the device number.
#include "aes2501/capture_aes2501.h"

#include "aes/aes_reader_id.h"
#include "aes2501/sensor_aes2501.h"

namespace {

constexpr UsbIds kAes2501Ids[] = {{aes2501::kVendor, aes2501::kProduct}};
constexpr int kAes2501Endpoints = 2;  // register writes out, frames in

void describeAes2501(const char* name, const struct usb_device* device, char* id, char* info) {
  describeAesReader(name, "01", device, id, info);
}

}  // namespace

const CaptureFamily RdCaptureAES2501::kFamily = {
    "Au25", kAes2501Ids, 1, kAes2501Endpoints, &describeAes2501, &createDriverOf<RdSensorAES2501>};

RdCaptureAES2501::RdCaptureAES2501() : RdCaptureObject(kFamily) {}
