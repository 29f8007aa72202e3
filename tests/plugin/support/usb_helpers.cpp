// Opening simulated devices the way the capture objects do.
#include "support/usb_helpers.h"

#include <mutex>

#include "usb_mutex.h"

namespace plugintest {

usb_dev_handle* openDevice(uint16_t vendor, uint16_t product) {
  usbInitOnce();
  std::lock_guard<UsbMutex> lock(usbMutex);
  usb_find_busses();
  usb_find_devices();
  for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
      if (dev->descriptor.idVendor == vendor && dev->descriptor.idProduct == product) {
        return usb_open(dev);
      }
    }
  }
  return nullptr;
}

}  // namespace plugintest
