// The UpekTC family: 0483:2015, ids "UpTC" and the device number.
#include "upektc/capture_upektc.h"

#include "upektc/sensor_upektc.h"

namespace {

constexpr UsbIds kUpekTcIds[] = {{RdSensorUpekTC::kVendor, RdSensorUpekTC::kProduct}};
constexpr int kUpekTcEndpoints = 0;  // fixed endpoint numbers

}  // namespace

// The third field, 1, is the number of entries in kUpekTcIds and must change with that array. The
// fourth, 0, goes with the driver's fixed endpoint constants.
const CaptureFamily RdCaptureUpekTC::kFamily = {"UpTC",
                                                kUpekTcIds,
                                                1,
                                                kUpekTcEndpoints,
                                                &describeByDeviceNumber,
                                                &createDriverOf<RdSensorUpekTC>};

// All family data reaches the base as kFamily; this class adds no state of its own.
RdCaptureUpekTC::RdCaptureUpekTC() : RdCaptureObject(kFamily) {}
