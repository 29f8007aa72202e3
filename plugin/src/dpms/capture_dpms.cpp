// The DPMS family: seven USB ids, ids from the serial number, the URU2000
// reader (05ba:0002) on its own driver.
#include "dpms/capture_dpms.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "dpms/dpms_protocol.h"
#include "dpms/sensor_dpms.h"
#include "uru2000/sensor_uru2000.h"

namespace {

constexpr UsbIds kDpmsIds[] = {
    {dpms::kVendorA, dpms::kProductUru2000},
    {dpms::kVendorA, 0x0007}, {dpms::kVendorA, 0x000a}, {dpms::kVendorB, 0x00bb},
    {dpms::kVendorB, 0x00bc}, {dpms::kVendorB, 0x00bd}, {dpms::kVendorB, 0x00ca},
};
constexpr int kSerialIdCharacters = 6;

// Ids are made by openReader, which needs the opened device.
void describeNothing(const char*, const struct usb_device*, char* id, char* info) {
  id[0] = '\0';
  info[0] = '\0';
}

RdSensorDriver* createDpmsDriver(usb_dev_handle* handle, const char* id, const char* info) {
  const struct usb_device* device = usb_device(handle);
  const bool uru2000 = device->descriptor.idVendor == dpms::kVendorA &&
                       device->descriptor.idProduct == dpms::kProductUru2000;
  const int model = uru2000 ? 0
                            : RdSensorDPMS::modelOf(device->descriptor.idVendor,
                                                    device->descriptor.idProduct);
  if ((!uru2000 && model == 0) || !RdSensorDPMS::hasModelInterface(device, model)) {
    usb_close(handle);
    return nullptr;
  }
  try {
    if (uru2000) return new RdSensorURU2000(handle, id, info, 0);
    return new RdSensorDPMS(handle, id, info, model);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the half-made driver closed the handle
  }
}

}  // namespace

const CaptureFamily RdCaptureDPMS::kFamily = {
    "DPMS", kDpmsIds, static_cast<int>(sizeof kDpmsIds / sizeof kDpmsIds[0]), 0, &describeNothing,
    &createDpmsDriver};

RdCaptureDPMS::RdCaptureDPMS() : RdCaptureObject(kFamily) {}

bool RdCaptureDPMS::sensorIdFromSerial(const char* serial, char* id) {
  const size_t length = std::strlen(serial);
  if (length < kSerialIdCharacters + 1) return false;
  std::snprintf(id, RdSensorDriver::kIdCapacity, "%s%.*s", kFamily.name, kSerialIdCharacters,
                serial + length - 1 - kSerialIdCharacters);
  return true;
}

usb_dev_handle* RdCaptureDPMS::openReader(struct usb_device* device, char* id, char* info) {
  usb_dev_handle* handle = usb_open(device);
  if (handle == nullptr) return nullptr;
  char serial[RdSensorDriver::kInfoCapacity] = {};
  // A reader whose serial cannot be read, or is too short to give an id, is
  // skipped: the id could not tell it from another reader.
  if (usb_get_string_simple(handle, device->descriptor.iSerialNumber, serial, sizeof serial) < 0 ||
      !sensorIdFromSerial(serial, id) || isIdListed(id)) {
    usb_close(handle);
    return nullptr;
  }
  std::memcpy(info, serial, sizeof serial);
  // The readers work whatever this answers.
  usb_set_configuration(handle, device->config[0].bConfigurationValue);
  return handle;
}
