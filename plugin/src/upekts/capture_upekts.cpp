// The UpekTS family: 0483:2016, ids "UpTS" and the device number.
#include "upekts/capture_upekts.h"

#include "upekts/sensor_upekts.h"

namespace {

constexpr UsbIds kUpekTsIds[] = {{RdSensorUpekTS::kVendor, RdSensorUpekTS::kProduct}};
constexpr int kUpekTsEndpoints = 0;  // fixed endpoint numbers

}  // namespace

const CaptureFamily RdCaptureUpekTS::kFamily = {"UpTS",
                                                kUpekTsIds,
                                                1,
                                                kUpekTsEndpoints,
                                                &describeByDeviceNumber,
                                                &createDriverOf<RdSensorUpekTS>};

RdCaptureUpekTS::RdCaptureUpekTS() : RdCaptureObject(kFamily) {}
