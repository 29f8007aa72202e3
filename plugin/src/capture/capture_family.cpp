// Matching devices against a family description.
#include "capture/capture_family.h"

#include <cstdio>

// Linear search over the first idCount pairs; an idCount of 0 matches no device.
bool familyMatches(const CaptureFamily& family, const struct usb_device* device) {
  for (int i = 0; i < family.idCount; ++i) {
    if (device->descriptor.idVendor == family.ids[i].vendor &&
        device->descriptor.idProduct == family.ids[i].product) {
      return true;
    }
  }
  return false;
}

// Rejects a null array or a zero count at each level; a family needing no endpoints accepts a null
// endpoint array.
bool hasUsableInterface(const CaptureFamily& family, const struct usb_device* device) {
  if (device->config == nullptr || device->descriptor.bNumConfigurations < 1) return false;
  const usb_config_descriptor& config = device->config[0];
  if (config.interface == nullptr || config.bNumInterfaces < 1) return false;
  const usb_interface& interface = config.interface[0];
  if (interface.altsetting == nullptr || interface.num_altsetting < 1) return false;
  const usb_interface_descriptor& alt = interface.altsetting[0];
  if (alt.bNumEndpoints < family.requiredEndpoints) return false;
  return family.requiredEndpoints == 0 || alt.endpoint != nullptr;
}

void describeByDeviceNumber(const char* name, const struct usb_device* device, char* id,
                            char* info) {
  constexpr int kIdLength = 10;
  constexpr int kInfoCapacity = 50;
  // Size 11 keeps at most 10 characters: name BIOI and device 123 give BIOI123.
  std::snprintf(id, kIdLength + 1, "%s%d", name, device->devnum);
  std::snprintf(info, kInfoCapacity, "%d", device->devnum);
}
