// The AES4000 family: 08ff:5500 and 08ff:5501, ids "Au40" "00" and the
// device number.
#include "aes4000/capture_aes4000.h"

#include "aes/aes_reader_id.h"
#include "aes4000/sensor_aes4000.h"

namespace {

constexpr UsbIds kAes4000Ids[] = {{aes4000::kVendor, aes4000::kProducts[0]},
                                  {aes4000::kVendor, aes4000::kProducts[1]}};
constexpr int kAes4000Endpoints = 2;  // register writes out, image in

void describeAes4000(const char* name, const struct usb_device* device, char* id, char* info) {
  describeAesReader(name, "00", device, id, info);
}

}  // namespace

const CaptureFamily RdCaptureAES4000::kFamily = {
    "Au40", kAes4000Ids, 2, kAes4000Endpoints, &describeAes4000, &createDriverOf<RdSensorAES4000>};

RdCaptureAES4000::RdCaptureAES4000() : RdCaptureObject(kFamily) {}
